// The home scene's calm: only slow motions are on screen (breathing, blinks, pose changes,
// the sleeping owl's z's, the bob of the thought cloud and the badge).
#include "home/home_calm.h"

#include "audio/audio_engine.h"
#include "fx/vortex_fx.h"
#include "home/owl_behaviour.h"
#include "shared/navigation.h"

bool home_scene_calm() {
  const OwlState& s = owl_state();
  return current_screen() == Screen::kHome && !s.question_offered && !s.laugh_asked && !s.laugh &&
         smoke_fx.particle_count() == 0 && !AudioEngine.playing(0);
}

bool home_scene_asleep() {
  const OwlState& s = owl_state();
  return home_scene_calm() && s.anim == 2 && s.sleep_state == 2;
}
