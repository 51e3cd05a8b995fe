// make_icon: the desktop icon, made from the owl's own pictures. Renders the layers given
// (body first, then pupils) into one picture, frames the square around what they cover,
// and writes a PNG of the size asked for.
// Usage: make_icon output.png size layer.svg [layer.svg...]
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_icon output.png size layer.svg [layer.svg...]\n");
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
  const cairo_status_t status = cairo_surface_write_to_png(icon, argv[1]);
  cairo_destroy(icr);
  cairo_surface_destroy(icon);
  cairo_destroy(cr);
  cairo_surface_destroy(layers);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
