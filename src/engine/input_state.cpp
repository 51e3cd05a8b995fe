// Definitions of the frame loop's input state, and the hand-over of presses and typed
// characters from the callbacks to the frames.
#include "engine/input_state.h"

#include <cstdio>
#include <cstring>

#include "engine/input_queue.h"
#include "platform/clock.h"

float touch_coord_x = 0;
float touch_coord_y = 0;
bool single_touch = false;
bool touch_held = false;
std::uint8_t key_state[256] = {};
float global_time = 0;
float reminder_time = 0;
int window_width_px = 300;
int window_height_px = 300;

void reset_keys_state() { std::memset(key_state, 0, sizeof key_state); }

namespace {
std::uint64_t last_activity_ns = 0;
PressLatch presses;
TypedQueue typed;
PointerPress pointer_now;       // where the last motion left the pointer
bool pointer_at_click = false;  // this frame sees the pointer where its click was made
bool warned_of_drop = false;    // one line for a burst, not one per lost byte

// Between frames the pointer follows motion, and single_touch shows whether a click waits.
void show_waiting_click() { single_touch = presses.click() != nullptr; }

// After a frame that saw the pointer at its click's place: back to where it is now.
void restore_pointer() {
  if (!pointer_at_click) return;
  touch_coord_x = pointer_now.x;
  touch_coord_y = pointer_now.y;
  pointer_at_click = false;
}

void warn_dropped(const char* what) {
  if (warned_of_drop) return;
  warned_of_drop = true;
  std::fprintf(stderr, "pennuzzo: more %s between two frames than can be kept; the rest is dropped\n", what);
}
}  // namespace

void input_motion(float x, float y) {
  pointer_now = {x, y};
  touch_coord_x = x;
  touch_coord_y = y;
}

void input_press() {
  touch_held = true;
  if (!presses.press(pointer_now)) warn_dropped("clicks");
  show_waiting_click();
}

void input_release() { touch_held = false; }

void input_typed(std::uint8_t byte) {
  if (!typed.push(byte)) warn_dropped("typed characters");
}

void begin_input_frame() {
  restore_pointer();
  presses.begin_frame();
  const PointerPress* click = presses.click();
  single_touch = click != nullptr;
  pointer_at_click = click != nullptr;
  if (click) {
    touch_coord_x = click->x;
    touch_coord_y = click->y;
  }
}

void consume_click() {
  presses.end_frame();
  single_touch = false;
}

void end_input_frame() {
  presses.end_frame();
  typed.clear();
  reset_keys_state();
  restore_pointer();
  show_waiting_click();
  warned_of_drop = false;
}

std::string take_typed_text() { return typed.take(); }

void reset_input_state() {
  presses.clear();
  typed.clear();
  pointer_now = {};
  pointer_at_click = false;
  touch_coord_x = 0;
  touch_coord_y = 0;
  single_touch = false;
  touch_held = false;
  reset_keys_state();
  global_time = 0;
}

void note_user_activity() { last_activity_ns = monotonic_ns(); }
std::uint64_t last_user_activity_ns() { return last_activity_ns; }
