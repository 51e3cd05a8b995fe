// The raw texture writer.
#include "raw_texture/raw_texture_writer.h"

#include <cstdio>

namespace {

// The value goes through unsigned so the shifts are well defined for negatives too. Each cast
// keeps the low eight bits, so 258 is appended as 2, 1, 0, 0 whatever the host's byte order.
void append_le32(std::vector<std::uint8_t>& bytes, std::int32_t value) {
  const std::uint32_t v = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace

// The pixels are copied as given after the 8 header bytes; the caller must make their count match
// width * height * 4.
std::vector<std::uint8_t> encode_raw_texture(std::int32_t width, std::int32_t height,
                                             const std::vector<std::uint8_t>& rgba) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(8 + rgba.size());
  append_le32(bytes, width);
  append_le32(bytes, height);
  bytes.insert(bytes.end(), rgba.begin(), rgba.end());
  return bytes;
}

bool write_raw_texture_file(const std::string& path, std::int32_t width, std::int32_t height,
                            const std::vector<std::uint8_t>& rgba) {
  const std::vector<std::uint8_t> bytes = encode_raw_texture(width, height, rgba);
  std::remove(path.c_str());  // a link into the asset folder must not be written through
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Closing comes first so it happens even after a short write, and because buffered bytes may
  // fail only then.
  return std::fclose(out) == 0 && written;
}
