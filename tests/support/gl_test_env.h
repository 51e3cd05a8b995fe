// A real 300 x 300 GLUT window (under Xvfb in tests) with the program's start-up done, and
// helpers that drive one frame of a screen and read pixels back from the back buffer
// (Mesa's software renderer reads the front buffer as black).
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/frame_input.h"

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
};

constexpr int kTestWindowSize = 300;

// The web entries' settings of every GL test, set before the first frame (the program reads
// them once per run). Shell metacharacters: if a shell ever saw the search address it would
// run the touch.
inline constexpr const char* kTestSearchUrl = "https://search.example/?q=gufo;touch${IFS}/tmp/pennuzzo-shell-ran";
inline constexpr const char* kTestSearchName = "Cercatutto";
inline constexpr const char* kTestDeveloperUrl = "https://dev.example/pennuzzo";

// Clears and sets up the frame's matrices exactly as the frame routine does.
void begin_test_frame();
// Pops the frame's matrices and finishes drawing (no swap: the back buffer stays readable).
void end_test_frame();

// Pixel at window pixel (x, y), origin top left, read from the back buffer.
Rgba read_window_pixel(int x, int y);
// Pixel under screen point (sx, sy) of the 512-unit space (origin bottom left).
Rgba read_screen_pixel(float sx, float sy);
// Window pixel (origin top left) of a screen point.
int window_x_of(float sx);
int window_y_of(float sy);
// Places the pointer of a frame's input on a screen point, in the test window.
void point_at_screen(FrameInput& input, float sx, float sy);
// A frame's input with the pointer on a screen point, clicking or not.
FrameInput input_at_screen(float sx, float sy, bool click = false);

// Saves the back buffer as a PNG for looking at.
bool save_back_buffer_png(const std::string& path);

// True within +-tolerance per channel.
bool near_colour(const Rgba& c, int r, int g, int b, int tolerance = 1);

// A texture of w x h RGBA pixels (bottom row first), nearest filtering so cells stay crisp.
GLuint make_test_texture(int w, int h, const std::vector<std::uint8_t>& rgba);
// A 1 x 1 texture of one colour.
GLuint make_solid_texture(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);
