// PNG files of pictures the tests read back, for looking at them (written with cairo).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `rgb`: width * height pixels of 3 bytes, top row first. False when the file cannot be written.
bool write_rgb_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);
