// What one frame is given: the click it may act on, the pointer, what was typed, how long the
// previous frame took, and the local time. The screens read nothing else of the input.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

struct FrameInput {
  bool click = false;                           // a left-button press no frame has taken yet
  bool held = false;                            // the left button is down now
  float pointer_x = 0, pointer_y = 0;           // window pixels, origin top left (at the click's place)
  int window_width = 300, window_height = 300;  // the window's inside, pixels
  std::string typed;                            // characters typed since the last frame, in order
  float dt = 0;                                 // the previous frame's duration, seconds; 0 after a stall
  float reminder_dt = 0;                        // boot-clock seconds since the last frame or tick
  std::tm now{};                                // local time read at the frame's start

  // The pointer in the 512-unit screen space (truncated toward zero), y up.
  int screen_x() const { return static_cast<int>(pointer_x * 512.0f / static_cast<float>(window_width)); }
  int screen_y() const { return static_cast<int>(512.0f - pointer_y * 512.0f / static_cast<float>(window_height)); }
  // Whether this key's code (Escape 27, Return 13) was typed this frame.
  bool typed_key(char code) const { return typed.find(code) != std::string::npos; }
  // The same input with its click already taken (a screen drawn again after a transition).
  FrameInput without_click() const {
    FrameInput rest = *this;
    rest.click = false;
    rest.typed.clear();
    return rest;
  }
};
