// Raw texture decoding and upload, with a visible placeholder for unusable files.
#include "engine/texture.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

std::int32_t read_le32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

void set_why(std::string* why, const std::string& text) {
  if (why) *why = text;
}

// A 2 x 2 checker of magenta and grey: plainly wrong on screen, never mistaken for art.
RawImage placeholder_image() {
  RawImage image;
  image.width = 2;
  image.height = 2;
  image.pixels = {255, 0, 255, 255, 96, 96, 96, 255, 96, 96, 96, 255, 255, 0, 255, 255};
  return image;
}

}  // namespace

std::optional<RawImage> decode_raw_texture(const std::uint8_t* data, std::size_t size, std::string* why) {
  if (size < 8) {
    set_why(why, "file shorter than its 8-byte header");
    return std::nullopt;
  }
  const std::int32_t width = read_le32(data);
  const std::int32_t height = read_le32(data + 4);
  if (width <= 0 || height <= 0) {
    set_why(why, "width and height must be positive, got " + std::to_string(width) + " x " + std::to_string(height));
    return std::nullopt;
  }
  // Both are below 2^31, so the product fits in 64 bits; compare against what the file holds.
  const std::uint64_t pixel_bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4u;
  if (pixel_bytes > size - 8) {
    set_why(why, "size " + std::to_string(width) + " x " + std::to_string(height) + " needs " +
                     std::to_string(pixel_bytes) + " pixel bytes, file holds " + std::to_string(size - 8));
    return std::nullopt;
  }
  RawImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(data + 8, data + 8 + pixel_bytes);
  return image;
}

std::optional<RawImage> read_raw_texture_file(const char* path, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    set_why(why, "cannot open file");
    return std::nullopt;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return decode_raw_texture(bytes.data(), bytes.size(), why);
}

bool LoadTexture(const char* path, GLuint& handle, bool clamp) {
  glGenTextures(1, &handle);
  glBindTexture(GL_TEXTURE_2D, handle);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (clamp) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  }
  std::string why;
  std::optional<RawImage> image = read_raw_texture_file(path, &why);
  const bool used = image.has_value();
  if (!used) {
    std::fprintf(stderr, "pennuzzo: texture \"%s\": %s; using a placeholder\n", path, why.c_str());
    image = placeholder_image();
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image->pixels.data());
  return used;
}
