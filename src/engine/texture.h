// Raw RGBA texture files: parsing (bounded by the file's real size) and upload.
// The format: width and height as little-endian signed 32-bit, then width*height*4 bytes,
// bottom row first. Nothing here trusts a size from the file.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RawImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, bottom row first
};

// No picture of the program comes near this; a header beyond it is refused before its body
// is read (a claimed 65536 x 4096 would otherwise mean reading 1 GiB first).
inline constexpr int kMaxTextureSide = 8192;

// Parses a whole file's bytes. On failure returns nullopt and puts the cause in *why.
std::optional<RawImage> decode_raw_texture(const std::uint8_t* data, std::size_t size, std::string* why);

// Reads and parses a file: the header first, then only the pixel bytes it promises, after
// checking that neither side exceeds `max_side` and that the file holds them (so nothing is
// allocated or read beyond the file's size). Only a regular file is read: a FIFO or a folder
// in its place is refused at once, never waited on.
std::optional<RawImage> read_raw_texture_file(const char* path, std::string* why, int max_side = kMaxTextureSide);

// What a texture keeps of its picture.
enum class TextureKeeps {
  kWholePicture,
  // The rectangle around the picture's visible texels (alpha above zero) with one clear texel
  // around it, clamped to its edge, when that rectangle lies inside the picture (else the
  // whole). Drawn blended over a quad shrunk to that part (`picture_part_of`), every pixel
  // samples the same texels as the whole picture would give it, and the pixels outside only
  // sampled clear ones. The owl's layers are mostly clear around it: their 9.3 MB of pictures
  // are held in 2 MB.
  kVisiblePart,
};

// Where a texture's texels lie in its picture, in the picture's texture coordinates.
struct PicturePart {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  bool operator==(const PicturePart&) const = default;
};

// The part of its picture a texture name holds: all of it but for the names LoadTexture
// filled keeping the visible part.
PicturePart picture_part_of(GLuint texture);

// Deletes a texture name, and what was known of the part of its picture it held.
void delete_texture(GLuint texture);

// Generates a texture name into `handle`, binds it and uploads the file's image with linear
// filtering (clamped in s and t when asked). A missing or damaged file, or a picture larger
// than the graphics library takes, gets a small magenta-and-grey placeholder and one line on
// stderr. Returns whether the file was used.
bool LoadTexture(const char* path, GLuint& handle, bool clamp, TextureKeeps keeps = TextureKeeps::kWholePicture);
