// The home scene's calm, which lets the frame pacing slow down: anything lively ends it, the
// slow motions (the z's of sleep, a due event's cloud and badge bobbing) do not.
#include "home/home_calm.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "calendar/calendar.h"
#include "home/owl_behaviour.h"
#include "home/render.h"
#include "platform/local_time.h"
#include "shared/navigation.h"
#include "support/calendar_time.h"

namespace {

// The screen, the owl and the calendar are shared program state that outlives a case, so the tests
// reset it before each one. Without that, a lively flag left by one case would decide the next.
void everything_quiet() { reset_program_state(); }

TEST(HomeCalm, OnlyAQuietHomeSceneIsCalm) {
  everything_quiet();
  EXPECT_TRUE(home_scene_calm());
  const std::vector<std::pair<std::string, std::function<void()>>> lively = {
      {"another screen", [] { show_screen(Screen::kEventList); }},
      {"a question offer", [] { owl_state().question_offered = true; }},
      {"a laugh asked for", [] { owl_react(OwlReaction::kLaugh); }},
      {"a laugh", [] { owl_state().laugh = true; }},
  };
  // One change on a fresh reset, so a failure names the single cause that did not end the calm.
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
      {"a due event found by the scan: badge and cloud",
       [] {
         // Twenty minutes before the event, inside the 30-minute notice, so the scan must return
         // exactly one notice. The owl's flag is then set by hand.
         const std::tm now = local_tm(17, 12, 2026, 10, 0, 4);
         pin_local_time(&now);
         Event due;
         due.type = kTypeAppointment;
         due.date = {17, 12, 2026};
         due.time = {10, 20};
         calendar().set_events({due});
         ASSERT_EQ(calendar().scan(now, 0).size(), 1u);
         owl_state().something_due = true;
       }},
  };
  for (const auto& [what, make_slow] : slow) {
    everything_quiet();
    make_slow();
    EXPECT_TRUE(home_scene_calm()) << what;
  }
  // Leaves neither the due event nor the pinned clock to later tests.
  everything_quiet();
}

TEST(HomeCalm, OnlyTheCalmOwlAsleepWithItsZsIsAsleep) {
  // Holds anim at 2 and varies only the stage and the offer, so each expectation tests one
  // condition.
  auto asleep_in = [](int stage, bool offer) {
    everything_quiet();
    owl_state().anim = 2;
    owl_state().sleep_state = stage;
    owl_state().question_offered = offer;
    return home_scene_asleep();
  };
  EXPECT_TRUE(asleep_in(2, false));
  for (int stage : {0, 1, 3}) EXPECT_FALSE(asleep_in(stage, false)) << "stage " << stage << " blinks";
  EXPECT_FALSE(asleep_in(2, true)) << "an offer is lively";
  // After a reset the scene is calm but the owl is awake: being calm is not enough to count as
  // asleep.
  everything_quiet();
  EXPECT_FALSE(home_scene_asleep());
}

}  // namespace
