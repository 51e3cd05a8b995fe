// Writes the program's raw texture format: little-endian 32-bit width and height, then
// width x height straight-alpha RGBA pixels, bottom row first. Shared by the asset tools and
// the tests, so every writer agrees with the program's reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The file's bytes for `rgba` (width * height * 4 bytes, already bottom row first).
std::vector<std::uint8_t> encode_raw_texture(std::int32_t width, std::int32_t height,
                                             const std::vector<std::uint8_t>& rgba);

// Writes them to `path`, replacing what is there (a symbolic link is replaced, never written
// through). False when the file cannot be written whole.
bool write_raw_texture_file(const std::string& path, std::int32_t width, std::int32_t height,
                            const std::vector<std::uint8_t>& rgba);
