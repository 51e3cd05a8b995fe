// The hand-over of presses and typed characters from the callbacks to the frames.
#include "engine/input_state.h"

#include <cstdio>

#include "engine/input_queue.h"
#include "platform/clock.h"

namespace {

// Holds one file-wide record that the callbacks write and the frames read. Each frame must be
// bracketed: its start marks the oldest press as seen and empties the typed queue into the frame's
// input, and its end retires that press. Presses arriving between the two wait their turn.
struct InputState {
  std::uint64_t last_activity_ns = 0;
  PressLatch presses;
  TypedQueue typed;
  PointerPress pointer_now;  // where the last motion left the pointer
  bool held = false;         // the left button is down
  int window_width = 300, window_height = 300;
  bool warned_of_drop = false;  // one line for a burst, not one per lost byte
  std::uint64_t serial = 0;     // counts every callback's input
};
InputState input;

void warn_dropped(const char* what) {
  if (input.warned_of_drop) return;
  // Clicks and characters share this flag, which the frame's end clears, so the first loss
  // silences the other kind too.
  input.warned_of_drop = true;
  std::fprintf(stderr, "pennuzzo: more %s between two frames than can be kept; the rest is dropped\n", what);
}

}  // namespace

void input_motion(float x, float y) {
  input.pointer_now = {x, y};
  ++input.serial;
}

void input_press() {
  ++input.serial;
  input.held = true;
  if (!input.presses.press(input.pointer_now)) warn_dropped("clicks");
}

void input_release() {
  ++input.serial;
  input.held = false;
}

void input_typed(std::uint8_t byte) {
  ++input.serial;
  if (!input.typed.push(byte)) warn_dropped("typed characters");
}

void input_window_size(int width, int height) {
  ++input.serial;
  // Kept at 1 or more because FrameInput divides by the window size to reach screen units.
  input.window_width = width > 0 ? width : 1;
  input.window_height = height > 0 ? height : 1;
}

FrameInput current_pointer() {
  FrameInput frame;
  frame.pointer_x = input.pointer_now.x;
  frame.pointer_y = input.pointer_now.y;
  frame.held = input.held;
  frame.window_width = input.window_width;
  frame.window_height = input.window_height;
  return frame;
}

FrameInput begin_input_frame() {
  // Without this mark the frame's end would retire nothing, and the next frame would get the same
  // click again.
  input.presses.begin_frame();
  FrameInput frame = current_pointer();
  const PointerPress* click = input.presses.click();
  frame.click = click != nullptr;
  if (click) {
    frame.pointer_x = click->x;
    frame.pointer_y = click->y;
  }
  frame.typed = input.typed.take();
  return frame;
}

void end_input_frame() {
  input.presses.end_frame();
  input.warned_of_drop = false;
}

std::uint64_t input_serial() { return input.serial; }

bool click_waiting() { return input.presses.click() != nullptr; }

void reset_input_state() {
  // The activity time outlives the reset; the serial does not and counts from 0 again.
  const std::uint64_t activity = input.last_activity_ns;
  input = InputState{};
  input.last_activity_ns = activity;
}

void note_user_activity() { input.last_activity_ns = monotonic_ns(); }
std::uint64_t last_user_activity_ns() { return input.last_activity_ns; }
