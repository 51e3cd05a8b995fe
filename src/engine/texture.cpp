// Raw texture decoding and upload, with a visible placeholder for unusable files.
#include "engine/texture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/regular_file.h"

namespace {

constexpr std::size_t kHeaderBytes = 8;

std::int32_t read_le32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

void set_why(std::string* why, const std::string& text) {
  if (why) *why = text;
}

std::string size_text(std::int32_t width, std::int32_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// The pixel byte count the header promises, or nullopt (with the cause) when the sizes are
// impossible or the bytes after the header cannot hold it.
std::optional<std::size_t> pixel_bytes_of(std::int32_t width, std::int32_t height, std::uint64_t available,
                                          int max_side, std::string* why) {
  if (width <= 0 || height <= 0) {
    set_why(why, "width and height must be positive, got " + size_text(width, height));
    return std::nullopt;
  }
  if (width > max_side || height > max_side) {
    set_why(why, "size " + size_text(width, height) + " exceeds the graphics limit of " + std::to_string(max_side) +
                     " pixels a side");
    return std::nullopt;
  }
  // Both are below 2^31, so the product fits in 64 bits.
  const std::uint64_t bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4u;
  if (bytes > available) {
    set_why(why, "size " + size_text(width, height) + " needs " + std::to_string(bytes) +
                     " pixel bytes, the file holds " + std::to_string(available));
    return std::nullopt;
  }
  return static_cast<std::size_t>(bytes);
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Bytes from the current position to the end, or nullopt for something that is not a
// seekable regular file.
std::optional<std::uint64_t> bytes_left(std::FILE* f) {
  const long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return std::nullopt;
  const long end = std::ftell(f);
  if (end < here || std::fseek(f, here, SEEK_SET) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(end - here);
}

// A 2 x 2 checker of magenta and grey: plainly wrong on screen, never mistaken for art.
RawImage placeholder_image() {
  RawImage image;
  image.width = 2;
  image.height = 2;
  image.pixels = {255, 0, 255, 255, 96, 96, 96, 255, 96, 96, 96, 255, 255, 0, 255, 255};
  return image;
}

// The largest side the graphics library takes, within the file limit.
int graphics_side_limit() {
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  return max_size > 0 ? std::min<int>(max_size, kMaxTextureSide) : kMaxTextureSide;
}

// A rectangle of texels, x0 and y0 included, x1 and y1 not.
struct TexelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
};

// Whether every texel of a row has alpha 0. Most rows of the owl's layers are clear: they are
// read two texels at a time, their bits ORed, and the alpha bytes looked at once.
bool row_is_clear(const std::uint8_t* row, int width) {
  const std::uint8_t alpha_bytes[8] = {0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
  std::uint64_t alphas = 0, any = 0;
  std::memcpy(&alphas, alpha_bytes, 8);
  const int pairs = width / 2;
  for (int i = 0; i < pairs; ++i) {
    std::uint64_t two = 0;
    std::memcpy(&two, row + static_cast<std::size_t>(i) * 8, 8);
    any |= two;
  }
  if (width % 2) {
    std::uint8_t last[8] = {};
    std::memcpy(last, row + static_cast<std::size_t>(width - 1) * 4, 4);
    std::uint64_t one = 0;
    std::memcpy(&one, last, 8);
    any |= one;
  }
  return (any & alphas) == 0;
}

// The visible texels' bounding box grown by one clear texel on every side, when it lies
// inside the picture. Otherwise (a visible texel on an edge, or none visible) nothing: with
// repeat wrapping an edge's texels show at the opposite edge, so the whole picture stays.
std::optional<TexelBox> visible_part_with_margin(const RawImage& image) {
  TexelBox box{image.width, image.height, -1, -1};
  const auto shows = [](const std::uint8_t* row, int x) { return row[x * 4 + 3] != 0; };
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* row = &image.pixels[static_cast<std::size_t>(y) * image.width * 4];
    if (row_is_clear(row, image.width)) continue;
    int first = 0, last = image.width - 1;
    while (!shows(row, first)) ++first;
    while (!shows(row, last)) --last;
    box.x0 = std::min(box.x0, first);
    box.x1 = std::max(box.x1, last);
    box.y0 = std::min(box.y0, y);
    box.y1 = y;
  }
  if (box.x1 < 0) return std::nullopt;
  const TexelBox grown{box.x0 - 1, box.y0 - 1, box.x1 + 2, box.y1 + 2};
  if (grown.x0 < 0 || grown.y0 < 0 || grown.x1 > image.width || grown.y1 > image.height) return std::nullopt;
  return grown;
}

std::unordered_map<GLuint, PicturePart> picture_parts;  // the names holding less than their picture

// Uploads `box` of the image into the bound texture.
void upload_texels(const RawImage& image, const TexelBox& box) {
  // Rows are tightly packed whatever the width (3 x 5 pictures are common in tests).
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, image.width);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, box.x0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, box.y0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, box.width(), box.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
}

}  // namespace

PicturePart picture_part_of(GLuint texture) {
  const auto found = picture_parts.find(texture);
  return found == picture_parts.end() ? PicturePart{} : found->second;
}

void delete_texture(GLuint texture) {
  picture_parts.erase(texture);
  glDeleteTextures(1, &texture);
}

std::optional<RawImage> decode_raw_texture(const std::uint8_t* data, std::size_t size, std::string* why) {
  if (size < kHeaderBytes) {
    set_why(why, "file shorter than its 8-byte header");
    return std::nullopt;
  }
  const std::int32_t width = read_le32(data), height = read_le32(data + 4);
  const std::optional<std::size_t> bytes = pixel_bytes_of(width, height, size - kHeaderBytes, kMaxTextureSide, why);
  if (!bytes) return std::nullopt;
  RawImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(data + kHeaderBytes, data + kHeaderBytes + *bytes);
  return image;
}

std::optional<RawImage> read_raw_texture_file(const char* path, std::string* why, int max_side) {
  std::string cause;
  OpenResult opened = OpenResult::kMissing;
  const File file(fopen_regular_file(path, &cause, &opened));
  if (!file) {
    set_why(why, opened == OpenResult::kNotRegular ? cause : "cannot open file");
    return std::nullopt;
  }
  std::uint8_t header[kHeaderBytes];
  if (std::fread(header, 1, kHeaderBytes, file.get()) != kHeaderBytes) {
    set_why(why, "file shorter than its 8-byte header");
    return std::nullopt;
  }
  const std::optional<std::uint64_t> available = bytes_left(file.get());
  if (!available) {
    set_why(why, "not a regular file");
    return std::nullopt;
  }
  const std::int32_t width = read_le32(header), height = read_le32(header + 4);
  // The header is checked against the limits before a byte of the body is read.
  const std::optional<std::size_t> bytes = pixel_bytes_of(width, height, *available, max_side, why);
  if (!bytes) return std::nullopt;
  // Only the promised pixels are read; anything after them is ignored.
  RawImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(*bytes);
  if (std::fread(image.pixels.data(), 1, *bytes, file.get()) != *bytes) {
    set_why(why, "read error");
    return std::nullopt;
  }
  return image;
}

bool LoadTexture(const char* path, GLuint& handle, bool clamp, TextureKeeps keeps) {
  glGenTextures(1, &handle);
  glBindTexture(GL_TEXTURE_2D, handle);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (clamp) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  }
  std::string why;
  std::optional<RawImage> image = read_raw_texture_file(path, &why, graphics_side_limit());
  const bool used = image.has_value();
  if (!used) {
    std::fprintf(stderr, "pennuzzo: texture \"%s\": %s; using a placeholder\n", path, why.c_str());
    image = placeholder_image();
  }
  const std::optional<TexelBox> part =
      used && keeps == TextureKeeps::kVisiblePart ? visible_part_with_margin(*image) : std::nullopt;
  picture_parts.erase(handle);
  if (!part) {
    upload_texels(*image, TexelBox{0, 0, image->width, image->height});
    return used;
  }
  // Beyond the part's clear border lie only clear texels: clamping repeats one of them.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  upload_texels(*image, *part);
  const float w = static_cast<float>(image->width), h = static_cast<float>(image->height);
  picture_parts[handle] = PicturePart{part->x0 / w, part->y0 / h, part->x1 / w, part->y1 / h};
  return used;
}
