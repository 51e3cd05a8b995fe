// svg2raw: rasterises an SVG picture into the program's raw texture format
// (little-endian width and height, then straight-alpha RGBA rows, bottom row first).
// Usage: svg2raw input.svg output [width height | --scale N]   (N times the SVG's own size)
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "raw_texture/raw_texture_writer.h"

namespace {

// Cairo stores premultiplied native-endian ARGB; the program wants straight RGBA.
void unpremultiply(std::uint32_t pixel, unsigned char rgba[4]) {
  const unsigned a = pixel >> 24;
  const unsigned r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
  // A fully transparent pixel holds no colour to recover, and dividing by its alpha would be a
  // division by zero.
  if (a == 0) {
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
    return;
  }
  // Adding a / 2 rounds the integer division to nearest: r = 64 with a = 128 gives 16384 / 128 =
  // 128. The cap holds a channel larger than its alpha at 255.
  rgba[0] = static_cast<unsigned char>(std::min(255u, (r * 255 + a / 2) / a));
  rgba[1] = static_cast<unsigned char>(std::min(255u, (g * 255 + a / 2) / a));
  rgba[2] = static_cast<unsigned char>(std::min(255u, (b * 255 + a / 2) / a));
  rgba[3] = static_cast<unsigned char>(a);
}

}  // namespace

// Exits with 2 for wrong arguments, 1 when reading, sizing, rendering or writing fails, and 0 on
// success.
int main(int argc, char** argv) {
  // The count is tested first, so argv[3] is only read when it exists.
  const bool scaled = argc == 5 && !std::strcmp(argv[3], "--scale");
  // atof gives 0 for text that is not a number, which the check below turns into the usage
  // message.
  const double scale = scaled ? std::atof(argv[4]) : 1.0;
  if ((argc != 3 && argc != 5) || scale <= 0) {
    std::fprintf(stderr, "usage: svg2raw input.svg output [width height | --scale N]\n");
    return 2;
  }
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_file(argv[1], &error);
  if (!handle) {
    std::fprintf(stderr, "svg2raw: %s: %s\n", argv[1], error ? error->message : "cannot read");
    return 1;
  }
  double svg_w = 0, svg_h = 0;
  // This runs even when width and height are given, so an SVG without a usable size of its own is
  // refused in every mode.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &svg_w, &svg_h)) {
    std::fprintf(stderr, "svg2raw: %s: the SVG must give its width and height\n", argv[1]);
    return 1;
  }
  const bool sized = argc == 5 && !scaled;
  // The scaled size is rounded to whole pixels: 24.3 at scale 2 gives 49. An argument atoi cannot
  // read becomes 0 and is refused below.
  const int width = sized ? std::atoi(argv[3]) : static_cast<int>(std::lround(svg_w * scale));
  const int height = sized ? std::atoi(argv[4]) : static_cast<int>(std::lround(svg_h * scale));
  if (width <= 0 || height <= 0) {
    std::fprintf(stderr, "svg2raw: %s: bad size %d x %d\n", argv[1], width, height);
    return 1;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  // The viewport spans the whole surface, so the drawing is fitted to the output size instead of
  // its own.
  const RsvgRectangle viewport = {0, 0, static_cast<double>(width), static_cast<double>(height)};
  if (!rsvg_handle_render_document(handle, cr, &viewport, &error)) {
    std::fprintf(stderr, "svg2raw: %s: %s\n", argv[1], error ? error->message : "cannot render");
    return 1;
  }
  // Cairo requires a flush before the pixels are read directly, so that pending drawing has
  // reached memory.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // The stride is in bytes and may exceed width * 4, so source rows are found through it while
  // output rows stay tightly packed.
  const int stride = cairo_image_surface_get_stride(surface);

  std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
  unsigned char* row = rgba.data();
  for (int y = height - 1; y >= 0; --y, row += static_cast<size_t>(width) * 4) {  // bottom row first
    const auto* src = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) unpremultiply(src[x], &row[static_cast<size_t>(x) * 4]);
  }
  const bool ok = write_raw_texture_file(argv[2], width, height, rgba);
  if (!ok) std::fprintf(stderr, "svg2raw: cannot write %s\n", argv[2]);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  return ok ? 0 : 1;
}
