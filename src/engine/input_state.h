// Input and frame-time state of the frame loop, read by every screen and by the buttons.
// The input callbacks (app/input.cpp) feed it; the frame's start and end hand over what
// arrived between frames and clear the one-frame flags.
#pragma once

#include <cstdint>
#include <string>

extern float touch_coord_x;          // pointer as this frame sees it, window pixels, origin top left
extern float touch_coord_y;          // y grows downward
extern bool single_touch;            // this frame's click: a left-button press no frame has taken yet
extern bool touch_held;              // the left button is down now
extern std::uint8_t key_state[256];  // 1 for each character whose key went down since the last frame end
extern float global_time;            // duration of the previous frame in seconds, 0 after a stall
// Seconds since the previous frame began on the boot clock, suspended time and stalls
// included: reminders count real time by it.
extern float reminder_time;

void reset_keys_state();
// The pointer at (0, 0), no click waiting or held, no key, nothing typed, no frame time: as at
// start-up.
void reset_input_state();

// From the input callbacks. A press is located where the last motion left the pointer.
void input_motion(float x, float y);
void input_press();
void input_release();
void input_typed(std::uint8_t byte);

// The start of a frame: a press waiting since before it becomes its click (single_touch),
// with the pointer where the press was made, also if it moved or was released since.
void begin_input_frame();
// The click was acted on in a way nothing else may take it for (the screen changed under
// it and is drawn again at once): it is retired now, and the redrawn screen does not see it.
void consume_click();
// The end of a frame: the click and the typed characters it was offered are retired (taken
// or not), the pointer goes back to where it is now, and a further press that arrived
// before this frame ended waits for the next frame.
void end_input_frame();
// The characters typed since the last frame end (or the last take), in typing order; the
// caller takes them all.
std::string take_typed_text();

// The window's inside size in pixels, as the last reshape reported it (asking the X server
// every frame would cost a round trip each time).
extern int window_width_px;
extern int window_height_px;

// The user's last sign of life: pointer or key input, or the desktop pointer moving. The frame
// pacing draws fewer frames once the home scene has been left alone for a while.
void note_user_activity();
std::uint64_t last_user_activity_ns();  // monotonic clock; 0 before any activity
