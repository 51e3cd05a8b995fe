// The home scene's frame: backdrop, tree, the owl with its pupils, hat and thought cloud,
// then the menu, the due-event watcher, the badge and the particle effects, in that order.
// The owl's behaviour is in owl_behaviour.cpp, the menu in home_menu.cpp, the watcher in
// due_event_watcher.cpp; this file owns the frame order and the drawing of the scene.
#include "home/render.h"

#include <GL/freeglut.h>

#include <cmath>
#include <ctime>

#include "calendar/calendar.h"
#include "engine/engine.h"
#include "engine/input_state.h"
#include "fx/vortex_fx.h"
#include "gfx/frame_present.h"
#include "gfx/retained_frame.h"
#include "home/due_event_watcher.h"
#include "home/home_menu.h"
#include "home/owl_behaviour.h"
#include "home/sprite_crop.h"
#include "platform/pointer.h"
#include "shared/state.h"

namespace {

// Everything of steps 5 to 19 is drawn relative to the owl origin, in screen units.
constexpr float kOwlX = 271, kOwlY = 265;
constexpr float kOwlFrame = 500;   // body and pupil layers, square
constexpr float kHatHeight = 490;  // the hat is as wide as the frame

void draw_backdrop() {
  glBindTexture(GL_TEXTURE_2D, background);
  RenderOnViewport();
}

void begin_blending() {
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void end_blending() {
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void draw_tree() { draw_quad_cropped(tree, 0, 512, 0, 512); }

// The desktop pointer relative to the owl origin, moved so that it reads as the pointer's
// screen position plus 4 units in x. Outside the window it keeps pointing the right way.
// The pupils follow the desktop pointer everywhere, so its moving counts as the user's
// activity even where the window receives no events.
void note_desktop_pointer_motion(OwlState& s, const DesktopPoint& location) {
  const DesktopPoint& last = s.last_desktop_pointer;
  if (s.desktop_pointer_known && (location.x != last.x || location.y != last.y)) note_user_activity();
  s.last_desktop_pointer = location;
  s.desktop_pointer_known = true;
}

vector3f map_desktop_pointer(OwlState& s) {
  const DesktopPoint location = desktop_pointer();
  note_desktop_pointer_motion(s, location);
  const int x = static_cast<int>(location.x - location.window_left);
  const int y = static_cast<int>(location.y - location.window_top);
  vector3f pointer_pos = GetOGLPos(x, y) + vector3f(275, 265, 0);
  pointer_pos.z = 0;
  return pointer_pos;
}

void draw_pupil(GLuint texture, const vector3f& offset, float breath) {
  // clang-format off
  glPushMatrix();
    glTranslatef(offset.x, offset.y + breath, 0);
    DrawRectCropped(texture, kOwlFrame, kOwlFrame, 0);
  glPopMatrix();
  // clang-format on
}

// The body in its pose, its eyes open or closed, and the pupil layers only in pose 0 with
// open eyes. Outside a laugh the body's picture recurs (one per pose, eyes and breath step):
// the retained frame keeps it; the pupils are drawn over it.
void draw_owl(const OwlState& s, PupilOffsets eyes, bool look_ahead, float breath) {
  DrawRectCropped(s.close_eyes ? owl_ce[s.anim] : owl[s.anim], kOwlFrame, kOwlFrame, breath);
  if (!s.laugh) mark_cached_layer();
  if (look_ahead) eyes = PupilOffsets{};
  if (!s.close_eyes && s.anim == 0) {
    draw_pupil(eye_l, eyes.left, breath);
    draw_pupil(eye_r, eyes.right, breath);
  }
}

void draw_shape(GLuint texture, float x, float y, float w, float h) {
  // clang-format off
  glPushMatrix();
    glTranslatef(x, y, 0);
    DrawRectCropped(texture, w, h, 0);
  glPopMatrix();
  // clang-format on
}

// The cloud bobs and wobbles; the three circles trail from the head to it, largest first.
void draw_thought_cloud(float bt) {
  const float bob = 3.5f * std::sin(4 * bt);
  const float wobble = 5 * std::sin(8 * bt);
  draw_shape(cloud, 164, 175 + bob, 150 + wobble, 150 - wobble);
  draw_shape(circle, 74, 165 + bob, 30, 30);
  draw_shape(circle, 47.5f, 161 + 3 * std::sin(4 * bt + 1), 15, 15);
  draw_shape(circle, 33, 154 + 2.5f * std::sin(4 * bt + 2), 10, 10);
}

// Everything the scene's picture depends on, taken before anything is drawn: two frames of
// equal keys draw the same picture.
struct SceneKey {
  int window_width, window_height;
  float pointer_x, pointer_y;
  bool click, held, hover_suppressed, sound_on, save_failed;
  int anim;
  bool close_eyes, look_ahead, question_offered, something_due;
  float breath, left_x, left_y, right_x, right_y, slow_bt;
  const void* bubble_event;
  std::size_t due;
  int sec, min, hour, mday, mon, year, wday;
  bool operator==(const SceneKey&) const = default;
};

SceneKey scene_key(const FrameInput& in, const OwlState& s, const PupilOffsets& eyes, bool look_ahead, float breath,
                   float slow_bt, std::size_t due) {
  SceneKey k{};
  k.window_width = in.window_width;
  k.window_height = in.window_height;
  k.pointer_x = in.pointer_x;
  k.pointer_y = in.pointer_y;
  k.click = in.click;
  k.held = in.held;
  k.hover_suppressed = home_hover_suppressed();
  k.sound_on = enable_sfx;
  k.save_failed = calendar().save_failed();
  k.anim = s.anim;
  k.close_eyes = s.close_eyes;
  k.look_ahead = look_ahead;
  k.question_offered = s.question_offered;
  k.something_due = s.something_due;
  k.breath = breath;
  k.left_x = eyes.left.x;
  k.left_y = eyes.left.y;
  k.right_x = eyes.right.x;
  k.right_y = eyes.right.y;
  k.bubble_event = calendar().bubble_event();
  // Only the cloud, the bubble and the badge move with the slow clock.
  const bool bobbing = s.something_due || s.question_offered || due > 0 || k.bubble_event;
  k.slow_bt = bobbing ? slow_bt : 0;
  k.due = due;
  k.sec = in.now.tm_sec;
  k.min = in.now.tm_min;
  k.hour = in.now.tm_hour;
  k.mday = in.now.tm_mday;
  k.mon = in.now.tm_mon;
  k.year = in.now.tm_year;
  k.wday = in.now.tm_wday;
  return k;
}

SceneKey last_key;
unsigned long last_key_frame = ~0ul;  // the retained frame drawn with last_key

bool particles_moving(const OwlState& s) {
  return smoke_fx.particle_count() > 0 || sleep_fx.particle_count() > 0 || plan_effects(s).sleep ||
         plan_effects(s).smoke;
}

// Whether this frame would draw what the last finished frame drew: only then is it dropped.
// Particles move every frame, and a frame that must be whole (exposed, resized) is drawn.
bool picture_unchanged(const SceneKey& key, const OwlState& s) {
  const bool moving_particles = particles_moving(s);
  const bool same = last_key_frame == retained_frames_finished() && key == last_key;
  if (same && !moving_particles && recording_frame() && !whole_frame_pending()) return true;
  // Drawn: the frame about to finish is the one this key describes.
  last_key = key;
  last_key_frame = retained_frames_finished() + 1;
  return false;
}

// Whether nothing but the owl's timers and breath changes the last picture by itself (no
// particles fly, no cloud, bubble or badge bobs, no button is held), and the look it drew.
bool quiet_after_frame = false;
bool look_ahead_drawn = false, pointer_was_inside = false;

bool quiet_after(const FrameInput& in, const OwlState& s, std::size_t due) {
  return !in.held && due == 0 && !s.something_due && !calendar().bubble_event() && !particles_moving(s);
}

}  // namespace

float home_seconds_quiet(float frame_s, float horizon_s) {
  return quiet_after_frame
             ? seconds_to_owl_change(owl_state(), look_ahead_drawn, pointer_was_inside, frame_s, horizon_s)
             : 0;
}

Transition Render(const FrameInput& in) {
  OwlState& s = owl_state();
  const float dt = in.dt;
  // The badge, the bubble and the sound come in the frame of the scan that finds a notice;
  // the owl's turn, the cloud and the resting menu follow from the next frame, as the user
  // has always seen them (s.something_due holds the last frame's finding until the end).
  const std::size_t due = calendar().notices().size();
  Transition next;
  // The owl decides first, so a frame that would draw the same picture is dropped before
  // anything is drawn; the rest of the frame still acts (menu clicks, timers, sounds).
  glPushMatrix();
  glTranslatef(kOwlX, kOwlY, 0);
  const vector3f pointer_pos = map_desktop_pointer(s);
  glPopMatrix();
  float breath = advance_breath(s, dt);
  const PupilOffsets eyes = pupil_offsets(pointer_pos, breath);
  bool look_ahead = false;
  update_owl_behaviour(s, pointer_pos, look_ahead, breath, dt);
  const float slow_bt = slow_motion_clock(s.bt, s.laugh);
  if (picture_unchanged(scene_key(in, s, eyes, look_ahead, breath, slow_bt, due), s)) drop_retained_frame();
  draw_backdrop();
  begin_blending();
  draw_tree();
  mark_static_layers();
  // clang-format off
  glPushMatrix();
    glTranslatef(kOwlX, kOwlY, 0);
    draw_owl(s, eyes, look_ahead, breath);
    if (s.question_offered) DrawRectCropped(hat, kOwlFrame, kHatHeight, breath);
    if (s.something_due || s.question_offered) draw_thought_cloud(slow_bt);
    // The menu, the bubble and the badge.
    const SceneClocks clocks{s.bt, s.laugh, s.lte};
    next = home_menu(in, clocks, s.something_due);
    const Transition bubble = bubble_button(in, clocks);
    if (bubble.leaves()) next = bubble;
    draw_notify_badge(due, slow_bt);
    draw_hover_label(in);
    run_effects(plan_effects(s), dt);
    run_question_sound(s);
    run_question_time_out(s, dt);
  glPopMatrix();
  // clang-format on
  end_blending();
  quiet_after_frame = quiet_after(in, s, due);
  look_ahead_drawn = look_ahead;
  pointer_was_inside = pointer_inside_window(pointer_pos);
  s.something_due = due > 0;
  return next;
}

void leave_home() { owl_state().question_offered = false; }

void owl_react(OwlReaction reaction) {
  if (reaction == OwlReaction::kLaugh) owl_state().laugh_asked = true;
}
