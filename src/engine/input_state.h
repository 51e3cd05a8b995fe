// Input and frame-time state of the frame loop, read by every screen and by the buttons.
// The input callbacks (app/input.cpp) write it; the frame end clears the one-frame flags.
#pragma once

#include <cstdint>

extern float touch_coord_x;        // last pointer x, window pixels, origin top left
extern float touch_coord_y;        // last pointer y, window pixels, y grows downward
extern bool single_touch;          // a left-button press since the last frame end
extern std::uint8_t key_state[256];  // 1 for each character whose key went down since the last frame end
extern float global_time;          // duration of the previous frame in seconds, 0 after a stall

void reset_keys_state();
// The pointer at (0, 0), no click, no key, no frame time: as at start-up.
void reset_input_state();

// The user's last sign of life: pointer or key input, or the desktop pointer moving. The frame
// pacing draws fewer frames once the home scene has been left alone for a while.
void note_user_activity();
std::uint64_t last_user_activity_ns();  // monotonic clock; 0 before any activity
