// make_icon: the desktop icon, made from the owl's own pictures. Renders the layers given
// (body first, then pupils) into one picture, frames the square around what they cover,
// and writes a PNG of the size asked for, or, for an output not named *.png, the program's
// raw picture format (the window's own icon, read at start-up).
// Usage: make_icon output[.png] size layer.svg [layer.svg...]
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "raw_texture/raw_texture_writer.h"

namespace {

constexpr int kCanvas = 512;

bool render_layer(cairo_t* cr, const char* path) {
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_file(path, &error);
  if (!handle) {
    std::fprintf(stderr, "make_icon: %s: %s\n", path, error ? error->message : "cannot read");
    return false;
  }
  const RsvgRectangle viewport = {0, 0, kCanvas, kCanvas};
  const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
  g_object_unref(handle);
  return ok;
}

struct Box {
  int x0 = kCanvas, y0 = kCanvas, x1 = -1, y1 = -1;
};

// The smallest box holding every pixel with some coverage.
Box covered_box(cairo_surface_t* surface) {
  Box box;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < kCanvas; ++y)
    for (int x = 0; x < kCanvas; ++x)
      if (data[y * stride + x * 4 + 3] > 8) {  // ARGB32 little-endian: alpha is byte 3
        box.x0 = std::min(box.x0, x);
        box.y0 = std::min(box.y0, y);
        box.x1 = std::max(box.x1, x);
        box.y1 = std::max(box.y1, y);
      }
  return box;
}

// Straight-alpha RGBA rows, bottom row first, in the program's raw picture format.
bool write_raw(cairo_surface_t* surface, const char* path) {
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::vector<std::uint8_t> rgba;
  rgba.reserve(static_cast<std::size_t>(width) * height * 4);
  for (int y = height - 1; y >= 0; --y) {
    const auto* src = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const unsigned a = src[x] >> 24;
      const unsigned channels[3] = {(src[x] >> 16) & 0xff, (src[x] >> 8) & 0xff, src[x] & 0xff};
      for (unsigned c : channels)
        rgba.push_back(static_cast<std::uint8_t>(a ? std::min(255u, (c * 255 + a / 2) / a) : 0));
      rgba.push_back(static_cast<std::uint8_t>(a));
    }
  }
  return write_raw_texture_file(path, width, height, rgba);
}

bool is_png_name(const std::string& name) { return name.size() >= 4 && name.compare(name.size() - 4, 4, ".png") == 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_icon output[.png] size layer.svg [layer.svg...]\n");
    return 2;
  }
  const int size = std::atoi(argv[2]);
  cairo_surface_t* layers = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCanvas, kCanvas);
  cairo_t* cr = cairo_create(layers);
  for (int i = 3; i < argc; ++i)
    if (!render_layer(cr, argv[i])) return 1;
  cairo_surface_flush(layers);
  const Box box = covered_box(layers);
  if (box.x1 < 0 || size <= 0) {
    std::fprintf(stderr, "make_icon: nothing to frame\n");
    return 1;
  }
  const int side = std::max(box.x1 - box.x0, box.y1 - box.y0) * 105 / 100 + 2;  // a little margin
  const double cx = (box.x0 + box.x1) / 2.0, cy = (box.y0 + box.y1) / 2.0;

  cairo_surface_t* icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* icr = cairo_create(icon);
  const double scale = static_cast<double>(size) / side;
  cairo_scale(icr, scale, scale);
  cairo_set_source_surface(icr, layers, side / 2.0 - cx, side / 2.0 - cy);
  cairo_pattern_set_filter(cairo_get_source(icr), CAIRO_FILTER_BEST);
  cairo_paint(icr);
  const bool written = is_png_name(argv[1]) ? cairo_surface_write_to_png(icon, argv[1]) == CAIRO_STATUS_SUCCESS
                                            : write_raw(icon, argv[1]);
  cairo_destroy(icr);
  cairo_surface_destroy(icon);
  cairo_destroy(cr);
  cairo_surface_destroy(layers);
  if (!written) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
