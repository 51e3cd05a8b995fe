// The owl's behaviour: its timers (question offers, blinking, looking ahead, pose changes),
// the sleep sequence, the laugh and the override by a due event or question offer, plus the
// question sound and the offer's time-out. Plain functions of one state struct, no drawing;
// the scene (render.cpp) calls them in its frame order and draws what they decide.
#pragma once

#include "engine/vector3f.h"
#include "platform/pointer.h"

// Everything the home scene keeps from frame to frame. Times are seconds of home-scene time.
struct OwlState {
  // The owl's pose: 0 first standing pose (pupils follow the pointer), 1 second standing
  // pose, 2 sleeping posture. Indexes owl[] and owl_ce[].
  int anim = 0;
  bool random_starts_drawn = false;  // next_sq .. next_swap hold their first random values

  float sqt = 0;      // time since the last question offer
  float next_sq = 0;  // interval of the question timer
  float cet = 0;      // time since the last blink began
  float next_ce = 0;  // interval until the next blink
  bool close_eyes = false;
  float cst = 0;        // how long the eyes have been closed
  float ste = 0;        // clock of the look-ahead cycle
  float next_st = 0;    // from the start of the cycle to the start of looking ahead
  float next_std = 0;   // duration of looking ahead
  float swap_te = 0;    // pose timer
  float next_swap = 0;  // interval until the next pose change
  int sleep_state = 0;  // 0, 1 drowsy; 2 asleep; 3 waking
  float te = 0;         // clock of the current sleep stage
  bool laugh = false;
  float lte = 0;          // time since the laugh began
  bool play_sfx = false;  // the question sound was handled for the current offer
  float sqte = 0;         // age of the current question offer

  float bt = 0;                   // base animation clock of every sinusoidal motion
  float shown_breath = 0;         // the breathing stretch the owl is drawn with
  bool breath_shown = false;      // shown_breath is a calm one (no laugh), on the breath grid
  bool question_offered = false;  // a question offer is under way
  bool laugh_asked = false;       // the quiz asked the owl to laugh: it starts at the next frame
  bool something_due = false;     // the calendar owes a notice: the owl turns to the user

  // The desktop pointer at the last frame; its moving counts as the user's activity.
  DesktopPoint last_desktop_pointer;
  bool desktop_pointer_known = false;
};

// The one instance the home scene uses.
OwlState& owl_state();
// A fresh owl: the state as at start-up. Shared flags are left alone.
void reset_owl_state();

// Draws the five random starts on the first call, in the order next_sq, next_ce, next_st,
// next_std, next_swap; later calls do nothing.
void draw_random_starts(OwlState& s);

// The breathing stretch 3 sin(2 bt), bt taken on the slow motions' grid.
float breath_stretch(float bt, bool laughing);
// The drawn breath keeps to a grid of this step (screen units; under a third of a pixel in a
// 300-pixel window), -3 to 3: a calm owl is redrawn only when its breathing shows, and each of
// its 13 pictures recurs, so the scene can keep them.
constexpr float kBreathStep = 0.5f;
// The grid value nearest to a stretch.
float on_breath_grid(float stretch);
// Advances bt by dt and returns the stretch to draw: once breath_stretch is kBreathStep or more
// from the stretch drawn last (at once on the first frame after start or a laugh), its grid
// value, else the stretch drawn last; during a laugh breath_stretch itself, the bounce shown as
// it goes. Outside a laugh bt is kept below about 3217 s by whole periods of every motion it
// drives.
float advance_breath(OwlState& s, float dt);

// The grid of the slow motions (breathing, the bob of the cloud, the bubble and the badge),
// in seconds of bt; 0 for none. While frames come faster than the calm rate only because the
// user is active, the frame loop sets it to the calm period: those motions then move only at
// the calm rate's instants, and the frames in between change nothing but the pupils.
extern float slow_motion_grid_s;
// bt sampled on that grid: the latest grid instant not after it (bt itself without a grid,
// or during a laugh, whose bounce is fast). At a grid instant it is bt, to single precision.
float slow_motion_clock(float bt, bool laughing);

// Displacement of a pupil layer toward the pointer: an offset longer than 4 becomes 5 long.
vector3f clamp_pupil(vector3f offset);
struct PupilOffsets {
  vector3f left, right;
};
// Both pupils' offsets for the pointer in the owl's frame (screen units, 4 right of screen).
PupilOffsets pupil_offsets(const vector3f& pointer_pos, float breath);

// The pointer rule's window: strictly inside 0..512 on both axes.
bool pointer_inside_window(const vector3f& pointer_pos);

// The behaviour update of one frame, in order: question timer, blink, look-ahead cycle,
// pose change, pointer inside, sleep sequence, laugh, override. Decides anim, close_eyes and
// look_ahead; during a laugh adds the bounce to breath.
void update_owl_behaviour(OwlState& s, const vector3f& pointer_pos, bool& look_ahead, float& breath, float dt);

// The steps of the update, each on its own (the update calls them in this order).
void run_question_timer(OwlState& s, float dt);
void run_blink(OwlState& s, float dt);
void run_look_ahead_cycle(OwlState& s, bool& look_ahead, float dt);
void run_pose_change(OwlState& s, float dt);
void apply_pointer_inside(OwlState& s, const vector3f& pointer_pos, bool& look_ahead);
void run_sleep_sequence(OwlState& s, float dt);
void run_laugh(OwlState& s, bool& look_ahead, float& breath, float dt);
void apply_override(OwlState& s, bool& look_ahead);

// Seconds of home-scene time until the owl's picture would change by itself: a timer runs out
// (a blink begins or ends, looking ahead begins or ends, a pose or sleep stage changes, a
// question is offered), or the breath has moved a grid step at one of the next frames, which
// come every `frame_s`; `horizon_s` when nothing does before. 0 while the owl moves every
// frame (a laugh, an offer) or the look drawn (`look_ahead_drawn`) is not the one the
// look-ahead cycle now asks for. With the pointer in the window the owl looks at it, and that
// cycle does not show.
float seconds_to_owl_change(const OwlState& s, bool look_ahead_drawn, bool pointer_inside, float frame_s,
                            float horizon_s);

// Which particle effects play this frame; the others are reset.
struct EffectPlan {
  bool sleep = false;  // the owl is asleep: the sleep effect plays at real time
  bool smoke = false;  // a question offer: the smoke plays five times faster
};
EffectPlan plan_effects(const OwlState& s);
// Renders or resets sleep_fx and smoke_fx by the plan, relative to the owl origin.
void run_effects(const EffectPlan& plan, float dt);
// "question.wav" once per offer, in its first frame, and only with sound effects on.
void run_question_sound(OwlState& s);
// An offer nobody takes ends after 20 s.
void run_question_time_out(OwlState& s, float dt);
