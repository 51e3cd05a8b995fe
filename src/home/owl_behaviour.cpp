// The owl's timers and state machine, the particle effects' schedule, the question sound
// and the offer's time-out. Everything advances by dt, and only on the home scene.
#include "home/owl_behaviour.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "audio/audio_engine.h"
#include "engine/engine.h"
#include "engine/input_state.h"
#include "fx/vortex_fx.h"
#include "shared/state.h"

namespace {

OwlState the_owl;

constexpr float kBlinkSeconds = 0.1f;       // eyes open again once more has accumulated
constexpr float kSleepStageSeconds = 1.0f;  // drowsy and waking stages
constexpr float kLaughSeconds = 15.5f;
constexpr float kOfferSeconds = 20.0f;     // an offer nobody takes ends after this
constexpr float kPupilFollowLimit = 4.0f;  // longer offsets are set to kPupilReach
constexpr float kPupilReach = 5.0f;
constexpr float kScreenUnits = 512.0f;
// Every motion driven by bt repeats after pi seconds of it (sin of 2, 4 and 8 bt); the laugh's
// bounce does not, and runs from bt = 0 for 15.5 s at most.
constexpr float kBtWindBack = 1024 * 3.14159265358979f;

float draw_question_interval() { return rand_intvf(900, 1800, 1); }
float draw_blink_interval() { return rand_intvf(1.5f, 6, 10); }
float draw_look_ahead_start() { return rand_intvf(5, 15, 10); }
float draw_look_ahead_length() { return rand_intvf(3, 8, 10); }

// The time a newly taken pose lasts; sleeping is left through the waking stage instead.
float draw_pose_interval(int pose) {
  switch (pose) {
    case 1: return rand_intvf(10, 20, 10);
    case 2: return rand_intvf(30, 60, 10);
    default: return rand_intvf(20, 60, 10);
  }
}

// One of the two poses other than the current one, each with equal chance.
int draw_other_pose(int current) {
  int pose = current;
  while (pose == current) pose = std::rand() % 3;
  return pose;
}

void start_laugh(OwlState& s) {
  s.laugh_asked = false;
  if (enable_sfx) AudioEngine.spawn_static(0, "laugh.wav", false);
  s.laugh = true;
  s.lte = 0;
  s.bt = 0;
}

}  // namespace

OwlState& owl_state() { return the_owl; }

void reset_owl_state() { the_owl = OwlState{}; }

void draw_random_starts(OwlState& s) {
  if (s.random_starts_drawn) return;
  s.next_sq = draw_question_interval();
  s.next_ce = draw_blink_interval();
  s.next_st = draw_look_ahead_start();
  s.next_std = draw_look_ahead_length();
  s.next_swap = draw_pose_interval(0);
  s.random_starts_drawn = true;
}

float slow_motion_grid_s = 0;

float slow_motion_clock(float bt, bool laughing) {
  if (laughing || !(slow_motion_grid_s > 0)) return bt;
  // A grid instant that single precision puts a hair below its multiple still counts as it;
  // between two instants the value is one and the same, so those frames draw it alike.
  const float steps = std::floor(bt / slow_motion_grid_s + 1e-3f);
  return steps * slow_motion_grid_s;
}

float breath_stretch(float bt, bool laughing) { return 3 * std::sin(2 * slow_motion_clock(bt, laughing)); }

float on_breath_grid(float stretch) { return kBreathStep * std::round(stretch / kBreathStep); }

float advance_breath(OwlState& s, float dt) {
  s.bt += dt;
  // Wound back by whole periods outside a laugh, so that single precision still resolves a
  // frame's time after days of running (the breathing would stutter, then stop, otherwise).
  if (!s.laugh && s.bt > kBtWindBack) s.bt -= kBtWindBack;
  const float stretch = breath_stretch(s.bt, s.laugh);
  if (s.laugh) {
    s.shown_breath = stretch;
    s.breath_shown = false;
  } else if (!s.breath_shown || std::fabs(stretch - s.shown_breath) >= kBreathStep) {
    // A step too small to see would still redraw the whole owl: the shown stretch waits until
    // the breath has moved a visible step from it.
    s.shown_breath = on_breath_grid(stretch);
    s.breath_shown = true;
  }
  return s.shown_breath;
}

vector3f clamp_pupil(vector3f offset) {
  if (offset.length() > kPupilFollowLimit) {
    offset.normalize();
    offset = offset * kPupilReach;
  }
  return offset;
}

PupilOffsets pupil_offsets(const vector3f& pointer_pos, float breath) {
  return {clamp_pupil(pointer_pos - vector3f(237.28f, 392.248f + breath, 0)),
          clamp_pupil(pointer_pos - vector3f(287.52f, 389.804f + breath, 0))};
}

bool pointer_inside_window(const vector3f& p) { return p.x > 0 && p.x < kScreenUnits && p.y > 0 && p.y < kScreenUnits; }

void run_question_timer(OwlState& s, float dt) {
  s.sqt += dt;
  if (s.question_offered) s.sqt = 0;
  // A sleeping owl keeps the offer waiting; it starts in the first frame out of that posture.
  if (s.sqt > s.next_sq && s.anim != 2) {
    s.next_sq = draw_question_interval();
    s.question_offered = true;
    s.sqt = 0;
  }
}

void run_blink(OwlState& s, float dt) {
  s.cet += dt;
  float closed_s = dt;  // of this frame's time, what the eyes spent closed
  if (s.cet > s.next_ce) {
    // The blink began when its interval ran out, within this frame: a frame longer than the
    // blink (a low frame rate, a frame woken just for it) still shows it.
    closed_s = std::min(dt, s.cet - s.next_ce);
    s.next_ce = draw_blink_interval();
    s.close_eyes = true;
    s.cet = 0;
  }
  // Opens eyes closed for any reason; sleep and laughter close them again each frame.
  if (s.close_eyes) {
    s.cst += closed_s;
    if (s.cst > kBlinkSeconds) {
      s.close_eyes = false;
      s.cst = 0;
    }
  }
}

void run_look_ahead_cycle(OwlState& s, bool& look_ahead, float dt) {
  s.ste += dt;
  if (s.ste > s.next_st) {
    look_ahead = true;
    if (s.ste > s.next_st + s.next_std) {
      s.next_st = draw_look_ahead_start();
      s.next_std = draw_look_ahead_length();
      s.ste = 0;
    }
  }
}

void run_pose_change(OwlState& s, float dt) {
  s.swap_te += dt;
  if (s.swap_te <= s.next_swap) return;
  s.swap_te = 0;
  if (s.anim == 2) {
    s.sleep_state = 3;
    s.next_swap = draw_pose_interval(0);
    return;
  }
  s.anim = draw_other_pose(s.anim);
  s.next_swap = draw_pose_interval(s.anim);
}

void apply_pointer_inside(OwlState& s, const vector3f& pointer_pos, bool& look_ahead) {
  if (!pointer_inside_window(pointer_pos)) return;
  look_ahead = false;
  if (s.anim != 2) s.anim = 0;
  else s.sleep_state = 3;
}

void run_sleep_sequence(OwlState& s, float dt) {
  if (s.anim != 2) return;
  if (s.sleep_state == 2) {
    s.close_eyes = true;
    return;
  }
  s.te += dt;
  if (s.te <= kSleepStageSeconds) return;
  s.te = 0;
  ++s.sleep_state;
  if (s.sleep_state > 2) {  // the waking stage is over
    s.sleep_state = 0;
    s.anim = 0;
  }
}

void run_laugh(OwlState& s, bool& look_ahead, float& breath, float dt) {
  if (s.laugh_asked) start_laugh(s);
  if (!s.laugh) return;
  s.anim = 0;
  look_ahead = true;
  s.close_eyes = true;
  s.lte += dt;
  // The bounce slows down as the laugh goes on.
  breath += 10 * std::sin(30 * s.bt / (1 + 0.025f * s.lte));
  if (s.lte > kLaughSeconds) {
    s.laugh = false;
    s.lte = 0;
  }
}

namespace {

constexpr int kMostFramesLookedAt = 256;

// The first of the next frames (every frame_s) within `within_s` whose breath is a grid step
// from the one shown: the frame loop would show it then.
float seconds_to_breath_step(const OwlState& s, float frame_s, float within_s) {
  if (!(frame_s > 0)) return 0;
  for (int k = 1; k <= kMostFramesLookedAt && k * frame_s < within_s; ++k)
    if (std::fabs(breath_stretch(s.bt + k * frame_s, false) - s.shown_breath) >= kBreathStep) return k * frame_s;
  return within_s;
}

}  // namespace

float seconds_to_owl_change(const OwlState& s, bool look_ahead_drawn, bool pointer_inside, float frame_s,
                            float horizon_s) {
  if (s.laugh || s.laugh_asked || s.question_offered || !s.breath_shown || !s.random_starts_drawn) return 0;
  const bool cycle_looks_ahead = s.ste > s.next_st;
  if (!pointer_inside && look_ahead_drawn != cycle_looks_ahead) return 0;
  float soonest = horizon_s;
  const auto within = [&soonest](float left) { soonest = std::clamp(left, 0.0f, soonest); };
  within(s.close_eyes ? kBlinkSeconds - s.cst : s.next_ce - s.cet);
  if (!pointer_inside) within(cycle_looks_ahead ? s.next_st + s.next_std - s.ste : s.next_st - s.ste);
  within(s.next_swap - s.swap_te);
  if (s.anim != 2) within(s.next_sq - s.sqt);
  if (s.anim == 2 && s.sleep_state != 2) within(kSleepStageSeconds - s.te);
  return seconds_to_breath_step(s, frame_s, soonest);
}

void apply_override(OwlState& s, bool& look_ahead) {
  if (!s.something_due && !s.question_offered) return;
  s.anim = 0;
  look_ahead = true;
  s.laugh = false;
  s.lte = 0;
}

void update_owl_behaviour(OwlState& s, const vector3f& pointer_pos, bool& look_ahead, float& breath, float dt) {
  draw_random_starts(s);
  run_question_timer(s, dt);
  run_blink(s, dt);
  run_look_ahead_cycle(s, look_ahead, dt);
  run_pose_change(s, dt);
  apply_pointer_inside(s, pointer_pos, look_ahead);
  run_sleep_sequence(s, dt);
  run_laugh(s, look_ahead, breath, dt);
  apply_override(s, look_ahead);
}

EffectPlan plan_effects(const OwlState& s) { return {s.anim == 2 && s.sleep_state == 2, s.question_offered}; }

void run_effects(const EffectPlan& plan, float dt) {
  if (plan.sleep) sleep_fx.render(36, 130, 0, 50, dt);
  else sleep_fx.reset();
  if (plan.smoke) smoke_fx.render(-8, 185, 0, 45, 5 * dt);
  else smoke_fx.reset();
}

void run_question_sound(OwlState& s) {
  if (!s.question_offered) {
    s.play_sfx = false;
    return;
  }
  if (s.play_sfx) return;
  if (enable_sfx) AudioEngine.spawn_static(0, "question.wav", false);
  s.play_sfx = true;  // also with sound off: switching it on later plays nothing for this offer
}

void run_question_time_out(OwlState& s, float dt) {
  if (!s.question_offered) {
    s.sqte = 0;
    return;
  }
  s.sqte += dt;
  if (s.sqte > kOfferSeconds) {
    s.question_offered = false;
    s.sqte = 0;
  }
}
