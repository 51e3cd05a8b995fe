// PNG writing through cairo's image surface (native-endian 0x00RRGGBB words).
#include "support/png_file.h"

#include <cairo.h>

// Packs each RGB triple into one 32-bit word of a cairo image surface and has cairo encode that
// surface to `path`; a short buffer or a cairo error returns false.
bool write_rgb_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb) {
  // The cast makes the product std::size_t rather than int; surplus bytes are accepted and
  // ignored.
  if (width <= 0 || height <= 0 || rgb.size() < static_cast<std::size_t>(width) * height * 3) return false;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    // The stride counts bytes and may exceed width * 4, so the row is found before the cast to
    // words.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    const std::uint8_t* p = &rgb[static_cast<std::size_t>(y) * width * 3];
    // Bytes 0x12, 0x34, 0x56 become 0x00123456.
    for (int x = 0; x < width; ++x, p += 3) row[x] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
  cairo_surface_mark_dirty(surface);
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}
