// The input that arrives between frames, handed to each frame as one FrameInput. The input
// callbacks (app/input.cpp) feed it; the frame's start takes the frame's input and its end
// retires the click and the typed characters.
#pragma once

#include <cstdint>
#include <string>

#include "engine/frame_input.h"

// The pointer at (0, 0), no click waiting or held, nothing typed: as at start-up.
void reset_input_state();

// From the input callbacks. A press is located where the last motion left the pointer.
void input_motion(float x, float y);
void input_press();
void input_release();
void input_typed(std::uint8_t byte);
// The window's inside size in pixels, as the last reshape reported it.
void input_window_size(int width, int height);

// The start of a frame: a press waiting since before it becomes its click, with the pointer
// where the press was made, also if it moved or was released since; the characters typed so
// far. The frame time and local time are the caller's to fill in.
FrameInput begin_input_frame();
// The end of a frame: the click and the typed characters it was offered are retired (taken
// or not); a further press that arrived before this frame ended waits for the next frame.
void end_input_frame();
// The pointer as it is now (between frames), window pixels; and the window size.
FrameInput current_pointer();
// Grows with every input the callbacks hand over: a frame that noted it can tell whether any
// came since.
std::uint64_t input_serial();
// Whether a click waits for the next frame.
bool click_waiting();

// The user's last sign of life: pointer or key input, or the desktop pointer moving. The frame
// pacing draws fewer frames once the home scene has been left alone for a while.
void note_user_activity();
std::uint64_t last_user_activity_ns();  // monotonic clock; 0 before any activity
