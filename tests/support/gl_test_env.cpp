// The GL test window and pixel helpers.
#include "support/gl_test_env.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/engine.h"
#include "engine/input_state.h"
#include "support/png_file.h"

// Each call needs a matching end_test_frame(), which pops the screen space pushed here.
void begin_test_frame() {
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  PushScreenSpace();
  glEnable(GL_TEXTURE_2D);
}

void end_test_frame() {
  PopScreenSpace();
  glFinish();
}

Rgba read_window_pixel(int x, int y) {
  unsigned char p[4] = {};
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL counts rows from the bottom, so y is flipped: y = 0 reads GL row 299 and y = 299 reads row
  // 0.
  glReadPixels(x, kTestWindowSize - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2], p[3]};
}

int window_x_of(float sx) { return static_cast<int>(std::floor(sx * kTestWindowSize / 512.0f)); }
// The screen's y grows upwards and the window's downwards, hence 512 - sy: 256 gives row 150, 512
// gives row 0, but 0 gives 300, one past the last row. Floor sends points just outside to -1
// instead of folding them into pixel 0.
int window_y_of(float sy) { return static_cast<int>(std::floor((512.0f - sy) * kTestWindowSize / 512.0f)); }

Rgba read_screen_pixel(float sx, float sy) { return read_window_pixel(window_x_of(sx), window_y_of(sy)); }

// For sx = 100 the pixel is 58 (58.59 floored), so pointer_x becomes 58.5, over the same pixel
// that read_screen_pixel() reads.
void point_at_screen(FrameInput& input, float sx, float sy) {
  // The centre of the window pixel under the point, so the truncation lands on it.
  input.pointer_x = static_cast<float>(window_x_of(sx)) + 0.5f;
  input.pointer_y = static_cast<float>(window_y_of(sy)) + 0.5f;
  input.window_width = kTestWindowSize;
  input.window_height = kTestWindowSize;
}

FrameInput input_at_screen(float sx, float sy, bool click) {
  FrameInput input;
  point_at_screen(input, sx, sy);
  input.click = click;
  return input;
}

bool save_back_buffer_png(const std::string& path) {
  std::vector<unsigned char> pixels(kTestWindowSize * kTestWindowSize * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kTestWindowSize, kTestWindowSize, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  // glReadPixels gives the bottom row first; the PNG starts at the top.
  std::vector<std::uint8_t> top_down;
  top_down.reserve(pixels.size());
  for (int y = kTestWindowSize - 1; y >= 0; --y) {
    // Rows are packed at 900 bytes, so the first one copied, y = 299, starts at byte 269100.
    const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y) * kTestWindowSize * 3;
    top_down.insert(top_down.end(), row, row + kTestWindowSize * 3);
  }
  return write_rgb_png(path, kTestWindowSize, kTestWindowSize, top_down);
}

// Alpha is not compared, and a difference equal to the tolerance still passes.
bool near_colour(const Rgba& c, int r, int g, int b, int tolerance) {
  return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

// The caller owns the returned name, which stays bound; rgba must hold w * h * 4 bytes.
GLuint make_test_texture(int w, int h, const std::vector<std::uint8_t>& rgba) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // The default minifying filter needs mipmaps; with only level 0 uploaded, the texture would be
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return name;
}

GLuint make_solid_texture(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return make_test_texture(1, 1, {r, g, b, a});
}
