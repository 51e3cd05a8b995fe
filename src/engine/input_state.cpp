// Definitions of the frame loop's input state.
#include "engine/input_state.h"

#include <cstring>

#include "platform/clock.h"

float touch_coord_x = 0;
float touch_coord_y = 0;
bool single_touch = false;
std::uint8_t key_state[256] = {};
float global_time = 0;

void reset_keys_state() { std::memset(key_state, 0, sizeof key_state); }

void reset_input_state() {
  touch_coord_x = 0;
  touch_coord_y = 0;
  single_touch = false;
  reset_keys_state();
  global_time = 0;
}

namespace {
std::uint64_t last_activity_ns = 0;
}

void note_user_activity() { last_activity_ns = monotonic_ns(); }
std::uint64_t last_user_activity_ns() { return last_activity_ns; }
