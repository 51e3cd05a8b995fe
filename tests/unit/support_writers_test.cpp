// The writers the tools and tests share: raw textures read back by the program's own decoder,
// PNGs read back by cairo, pixel for pixel and in the right orientation.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/texture.h"
#include "raw_texture/raw_texture_writer.h"
#include "support/png_file.h"
#include "support/temp_dir.h"

namespace {

TEST(RawTextureWriter, WhatItWritesTheProgramReadsBackUnchanged) {
  ScopedTempDir dir;
  // 3 x 2, every byte different, so a swapped size or a shifted row shows.
  std::vector<std::uint8_t> rgba(3 * 2 * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(10 + i);
  const std::string path = dir.file("t").string();
  ASSERT_TRUE(write_raw_texture_file(path, 3, 2, rgba));
  std::string why;
  const std::optional<RawImage> image = read_raw_texture_file(path.c_str(), &why);
  ASSERT_TRUE(image) << why;
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->pixels, rgba);
  EXPECT_FALSE(write_raw_texture_file(dir.file("no such folder/t").string(), 3, 2, rgba));
}

TEST(PngFile, ChannelsAndRowsComeBackWhereTheyWere) {
  ScopedTempDir dir;
  // Top row: red, green; bottom row: blue, a grey of three different channels.
  const std::vector<std::uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
  const std::string path = dir.file("p.png").string();
  ASSERT_TRUE(write_rgb_png(path, 2, 2, rgb));
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(png), 2);
  ASSERT_EQ(cairo_image_surface_get_height(png), 2);
  const unsigned char* data = cairo_image_surface_get_data(png);
  const int stride = cairo_image_surface_get_stride(png);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      const std::uint32_t word = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
      const std::uint8_t* want = &rgb[(y * 2 + x) * 3];
      EXPECT_EQ((word >> 16) & 0xff, want[0]) << x << ", " << y;
      EXPECT_EQ((word >> 8) & 0xff, want[1]) << x << ", " << y;
      EXPECT_EQ(word & 0xff, want[2]) << x << ", " << y;
    }
  cairo_surface_destroy(png);
  EXPECT_FALSE(write_rgb_png(dir.file("short.png").string(), 2, 2, {1, 2, 3}));
}

}  // namespace
