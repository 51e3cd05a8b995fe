// The home scene's calm: only slow motions (breathing, blinks, pose changes) are on screen.
#include "home/home_calm.h"

#include "audio/audio_engine.h"
#include "fx/vortex_fx.h"
#include "home/owl_behaviour.h"
#include "shared/state.h"

bool home_scene_calm() {
  const OwlState& s = owl_state();
  const bool asleep_with_effect = s.anim == 2 && s.sleep_state == 2;
  return menu_case_id < 0 && !spawn_question && !spawn_laugh && !s.laugh && n_notify == 0 && !new_notify &&
         !asleep_with_effect && sleep_fx.particle_count() == 0 && smoke_fx.particle_count() == 0 &&
         !AudioEngine.playing(0);
}
