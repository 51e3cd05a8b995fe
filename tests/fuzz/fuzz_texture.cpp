// Fuzz target: the raw texture parser must never crash nor allocate beyond its input.
#include <cstdint>

#include "engine/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string why;
  const std::optional<RawImage> image = decode_raw_texture(data, size, &why);
  if (image && image->pixels.size() != static_cast<std::size_t>(image->width) * image->height * 4) __builtin_trap();
  return 0;
}
