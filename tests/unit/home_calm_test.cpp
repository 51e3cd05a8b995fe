// The home scene's calm, which lets the frame pacing slow down: anything lively ends it, the
// slow motions (the z's of sleep, a due event's cloud and badge bobbing) do not.
#include "home/home_calm.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "home/owl_behaviour.h"
#include "shared/navigation.h"
#include "shared/state.h"

namespace {

void everything_quiet() { reset_program_state(); }

TEST(HomeCalm, OnlyAQuietHomeSceneIsCalm) {
  everything_quiet();
  EXPECT_TRUE(home_scene_calm());
  const std::vector<std::pair<std::string, std::function<void()>>> lively = {
      {"another screen", [] { open_event_list(); }},
      {"a question offer", [] { spawn_question = true; }},
      {"a laugh asked for", [] { spawn_laugh = true; }},
      {"a laugh", [] { owl_state().laugh = true; }},
  };
  for (const auto& [what, make_lively] : lively) {
    everything_quiet();
    make_lively();
    EXPECT_FALSE(home_scene_calm()) << what;
  }
  const std::vector<std::pair<std::string, std::function<void()>>> slow = {
      {"drowsy", [] { owl_state().anim = 2; }},
      {"asleep with the z's",
       [] {
         owl_state().anim = 2;
         owl_state().sleep_state = 2;
       }},
      {"a due event counted and found: badge and cloud",
       [] {
         n_notify = 1;
         new_notify = true;
       }},
  };
  for (const auto& [what, make_slow] : slow) {
    everything_quiet();
    make_slow();
    EXPECT_TRUE(home_scene_calm()) << what;
  }
  everything_quiet();
}

}  // namespace
