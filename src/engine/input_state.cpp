// Definitions of the frame loop's input state.
#include "engine/input_state.h"

#include <cstring>

float touch_coord_x = 0;
float touch_coord_y = 0;
bool single_touch = false;
std::uint8_t key_state[256] = {};
float global_time = 0;

void reset_keys_state() { std::memset(key_state, 0, sizeof key_state); }
