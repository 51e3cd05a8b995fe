// Texture loading on a real context: sizes as stored, upright pictures, the start-up table,
// and a visible placeholder (with one line on stderr) for every unusable file.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "engine/engine.h"
#include "engine/texture.h"
#include "raw_texture/raw_texture_writer.h"
#include "shared/state.h"
#include "support/gl_test_env.h"
#include "support/temp_dir.h"

namespace {

// Size and pixels are passed separately, so a test can write a header that disagrees with the
// bytes after it. A failed ASSERT here returns from this helper only; the calling test carries on.
void write_raw(const std::filesystem::path& path, std::int32_t w, std::int32_t h,
               const std::vector<std::uint8_t>& pixels) {
  ASSERT_TRUE(write_raw_texture_file(path, w, h, pixels)) << path;
}

struct Level0 {
  GLint width = 0, height = 0;
};

// Leaves the texture bound, so later queries on GL_TEXTURE_2D in a test read this one.
Level0 level0_of(GLuint texture) {
  Level0 size;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &size.height);
  return size;
}

// Needs the size that level0_of reports, since glGetTexImage writes the whole level whatever the
// length of the buffer. Pack alignment 1 keeps the rows free of gaps at any width, and it stays
// set afterwards.
std::vector<std::uint8_t> image_of(GLuint texture, const Level0& size) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size.width) * size.height * 4);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// The bytes run 1, 14, 27, 40 and so on, modulo 256. As 13 is odd, no value repeats within 256
// bytes, so the 60 bytes of a 3 x 5 picture all differ and a shifted or swapped row shows.
std::vector<std::uint8_t> numbered_pixels(int count) {
  std::vector<std::uint8_t> p;
  for (int i = 0; i < count * 4; ++i) p.push_back(static_cast<std::uint8_t>(i * 13 + 1));
  return p;
}

// The odd width gives rows of 12 bytes, which an alignment of 8 would pad. In the last case the
// header still says 3 x 5 while 71 bytes follow it, and only the first 60 may reach the texture.
TEST(TextureLoading, UploadsAsStoredWithoutPaddingAndIgnoresTrailingBytes) {
  ScopedTempDir dir;
  struct Case {
    const char* name;
    int w, h, trailing;
  };
  for (const Case& c : {Case{"one", 1, 1, 0}, Case{"three_by_five", 3, 5, 0}, Case{"with_tail", 3, 5, 11}}) {
    const std::vector<std::uint8_t> pixels = numbered_pixels(c.w * c.h);
    std::vector<std::uint8_t> bytes = pixels;
    bytes.insert(bytes.end(), static_cast<std::size_t>(c.trailing), 0xEE);
    write_raw(dir.file(c.name), c.w, c.h, bytes);
    GLuint texture = 0;
    EXPECT_TRUE(LoadTexture(c.name, texture, false)) << c.name;
    const Level0 size = level0_of(texture);
    EXPECT_EQ(size.width, c.w) << c.name;
    EXPECT_EQ(size.height, c.h) << c.name;
    EXPECT_EQ(image_of(texture, size), pixels) << c.name;
    glDeleteTextures(1, &texture);
  }
}

// Checks the row order by drawing, not by reading the texture back: the first row in the file has
// to appear in the lower half of the screen.
TEST(TextureLoading, BottomRowFirstShowsUpright) {
  ScopedTempDir dir;
  write_raw(dir.file("upright"), 1, 2, {255, 0, 0, 255, 0, 0, 255, 255});  // red bottom, blue top
  GLuint texture = 0;
  ASSERT_TRUE(LoadTexture("upright", texture, false));
  glColor4f(1, 1, 1, 1);
  begin_test_frame();
  glBindTexture(GL_TEXTURE_2D, texture);
  RenderOnViewport();
  glFinish();
  // Linear filtering with repeat wrapping blends everywhere but at the texel centres, a
  // quarter of the way in from each edge.
  EXPECT_TRUE(near_colour(read_screen_pixel(256, 128), 255, 0, 0, 4));
  EXPECT_TRUE(near_colour(read_screen_pixel(256, 384), 0, 0, 255, 4));
  end_test_frame();
  glDeleteTextures(1, &texture);
}

// A width x 6 picture, clear but for the texels of `visible` (x, y pairs), each numbered.
std::vector<std::uint8_t> clear_picture_showing(int width, std::initializer_list<std::pair<int, int>> visible) {
  // Starting from zero makes every texel fully transparent; only those listed get an alpha of 255.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * 6 * 4, 0);
  for (const auto& [x, y] : visible) {
    std::uint8_t* texel = &pixels[(y * width + x) * 4];
    // Red carries the position, for example 64 for texel (6, 4), so a rectangle cut one texel off
    // does not match.
    texel[0] = static_cast<std::uint8_t>(10 * x + y);
    texel[1] = 200;
    texel[2] = 30;
    texel[3] = 255;
  }
  return pixels;
}

// The kept rectangle is the box around the visible texels plus one clear texel on each side. In
// the first case columns 2 to 4 and rows 1 to 3 are visible, so columns 1 to 5 and rows 0 to 4
// stay: 1, 0, 6, 5 with the ends excluded. If that border does not fit inside the picture, nothing
// is cut. In the last case, missing texel (6, 4) would leave only (3, 2) and wrongly cut the
// picture down to 3 x 3.
TEST(TextureLoading, KeepingTheVisiblePartStoresItsRectangleWithAClearBorderOrTheWholePicture) {
  ScopedTempDir dir;
  struct Case {
    const char* name;
    int width;  // 6 rows
    std::initializer_list<std::pair<int, int>> visible;
    int x0, y0, x1, y1;  // the texels kept, x1 and y1 excluded
  };
  const Case cases[] = {
      {"inside", 8, {{2, 1}, {4, 3}}, 1, 0, 6, 5},
      {"one_texel_inside", 8, {{6, 4}}, 5, 3, 8, 6},
      {"on_the_left_edge", 8, {{0, 2}}, 0, 0, 8, 6},  // its border would lie outside: whole
      {"on_the_top_edge", 8, {{3, 5}}, 0, 0, 8, 6},
      {"all_clear", 8, {}, 0, 0, 8, 6},
      // A row whose one visible texel is the last of an odd width is not clear: on the edge.
      {"last_of_an_odd_row", 7, {{3, 2}, {6, 4}}, 0, 0, 7, 6},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> pixels = clear_picture_showing(c.width, c.visible);
    write_raw(dir.file(c.name), c.width, 6, pixels);
    GLuint texture = 0;
    ASSERT_TRUE(LoadTexture(c.name, texture, false, TextureKeeps::kVisiblePart)) << c.name;
    const Level0 size = level0_of(texture);
    ASSERT_EQ(size.width, c.x1 - c.x0) << c.name;
    ASSERT_EQ(size.height, c.y1 - c.y0) << c.name;
    std::vector<std::uint8_t> expected;
    for (int y = c.y0; y < c.y1; ++y)
      expected.insert(expected.end(), &pixels[(y * c.width + c.x0) * 4], &pixels[(y * c.width + c.x1) * 4]);
    EXPECT_EQ(image_of(texture, size), expected) << c.name;
    const float w = static_cast<float>(c.width);
    // The part is given as fractions of the full picture, so the first case expects 1/8, 0, 6/8
    // and 5/6. The comparison is exact, without a tolerance.
    EXPECT_EQ(picture_part_of(texture), (PicturePart{c.x0 / w, c.y0 / 6.0f, c.x1 / w, c.y1 / 6.0f})) << c.name;
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    // In these cases a cut picture is always narrower than its file, so the width alone tells
    // whether one was cut. A cut picture must not repeat, since its edges are no longer those of
    // the full picture.
    EXPECT_EQ(wrap, size.width < c.width ? GL_CLAMP_TO_EDGE : GL_REPEAT) << c.name;
    // Deleted, its name is free again: the graphics library hands it out anew.
    delete_texture(texture);
    // The recorded part has to go together with the name. Otherwise a texture that later receives
    // the same name would be taken for a cut one, which the reload below checks with a whole
    // picture.
    EXPECT_EQ(picture_part_of(texture), PicturePart{}) << c.name;
    ASSERT_TRUE(LoadTexture(c.name, texture, false));
    EXPECT_EQ(level0_of(texture).width, c.width) << c.name;
    EXPECT_EQ(picture_part_of(texture), PicturePart{}) << c.name;
    delete_texture(texture);
  }
}

// Each file fails for its own reason: "missing" is never written, "short" holds 12 of the 64 bytes
// its header calls for, and "truncated_header" has just three bytes in all.
TEST(TextureLoading, UnusableFilesGetAPlaceholderAndOneLineOnStderr) {
  ScopedTempDir dir;
  write_raw(dir.file("short"), 4, 4, numbered_pixels(3));
  write_raw(dir.file("negative"), -4, 4, numbered_pixels(16));
  write_raw(dir.file("zero"), 0, 0, {});
  // At four bytes a texel this size comes to 2^63 + 2^32 - 4 bytes, beyond a signed 64-bit
  // integer, and in 32 bits it wraps as well. A size check that multiplies first could be misled
  // by the result.
  write_raw(dir.file("overflowing"), 0x7fffffff, 0x40000001, numbered_pixels(4));
  std::ofstream(dir.file("truncated_header")) << "abc";
  for (const char* name : {"missing", "short", "negative", "zero", "overflowing", "truncated_header"}) {
    GLuint texture = 0;
    // GoogleTest allows one stderr capture at a time, so each pass has to fetch its own before the
    // next one starts.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadTexture(name, texture, false)) << name;
    const std::string err = testing::internal::GetCapturedStderr();
    // A failed load still hands out a real texture, so callers can bind it as usual and have to
    // delete it too.
    EXPECT_NE(texture, 0u) << name;
    const Level0 size = level0_of(texture);
    EXPECT_EQ(size.width, 2) << name;
    EXPECT_EQ(size.height, 2) << name;
    EXPECT_EQ(image_of(texture, size)[0], 255) << name << ": magenta corner";
    EXPECT_NE(err.find(std::string("\"") + name + "\""), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    glDeleteTextures(1, &texture);
  }
}

// The file is complete for its header, which leaves the width as the only ground for refusal. The
// limit is asked for at run time because it differs between graphics drivers.
TEST(TextureLoading, PicturesBeyondTheGraphicsLimitGetThePlaceholder) {
  ScopedTempDir dir;
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  ASSERT_GT(max_size, 0);
  write_raw(dir.file("wide"), max_size + 1, 1, std::vector<std::uint8_t>((max_size + 1) * 4, 7));
  GLuint texture = 0;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(LoadTexture("wide", texture, false));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("graphics limit"), std::string::npos);
  EXPECT_EQ(level0_of(texture).width, 2);
  glDeleteTextures(1, &texture);
}

// Relies on the handles still being those of start-up, so a test that swaps one, as the text tests
// do with font, has to put it back.
TEST(StartupTextures, TheTableLoadsEveryPictureInOrderAndShareGuiOne) {
  const char* expected[35] = {"font",
                              "background",
                              "eye_left",
                              "eye_right",
                              "hat",
                              "sleep",
                              "sleep_close_eyes",
                              "stand_01",
                              "stand_01_close_eyes",
                              "stand_02",
                              "stand_02_close_eyes",
                              "tree",
                              "cloud",
                              "circle",
                              "button_uncheck",
                              "button_check",
                              "close",
                              "add",
                              "trash",
                              "check",
                              "arrow_up",
                              "arrow_down",
                              "ic1",
                              "ic2",
                              "ic3",
                              "ic4",
                              "ic5",
                              "ic6",
                              "ic7",
                              "ic8",
                              "ic9",
                              "GUI_01",
                              "GUI_02",
                              "GUI_03",
                              "notify"};
  // Matches the file names above index by index. Table order is not array order: "sleep" goes to
  // owl[2] and is loaded before "stand_01" in owl[0].
  const GLuint* handles[35] = {&font,           &background,     &eye_l,           &eye_r,         &hat,
                               &owl[2],         &owl_ce[2],      &owl[0],          &owl_ce[0],     &owl[1],
                               &owl_ce[1],      &tree,           &cloud,           &circle,        &button[0],
                               &button[1],      &button_close,   &button_add,      &button_trash,  &button_check,
                               &button_arrow_u, &button_arrow_d, &icns[0],         &icns[1],       &icns[2],
                               &icns[3],        &icns[4],        &icns[5],         &icns[6],       &icns[7],
                               &icns[8],        &list_backdrop,  &editor_backdrop, &quiz_backdrop, &notify_circle};
  // Zero is never a generated texture name, so the first handle must be set, and strictly rising
  // names also rule out two entries sharing a texture.
  GLuint previous = 0;
  for (int i = 0; i < 35; ++i) {
    EXPECT_STREQ(kTextureTable[i].file, expected[i]);
    EXPECT_EQ(kTextureTable[i].handle, handles[i]) << expected[i];
    // init() ran with the built runtime files: every handle holds a real picture, and
    // names were generated in load order.
    const Level0 size = level0_of(*handles[i]);
    // The placeholder is 2 x 2, four texels in all, so a larger area means that the file itself
    // was loaded.
    EXPECT_GT(size.width * size.height, 4) << expected[i] << " is the placeholder";
    EXPECT_GT(*handles[i], previous) << expected[i];
    previous = *handles[i];
  }
  // The font has to clamp in both directions: with repeat wrapping, filtering at one edge of the
  // atlas would mix in texels from the opposite edge. The background keeps repeating.
  GLint wrap_s = 0, wrap_t = 0;
  glBindTexture(GL_TEXTURE_2D, font);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap_s);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap_t);
  EXPECT_EQ(wrap_s, GL_CLAMP);
  EXPECT_EQ(wrap_t, GL_CLAMP);
  glBindTexture(GL_TEXTURE_2D, background);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap_s);
  EXPECT_EQ(wrap_s, GL_REPEAT);
}

}  // namespace
