// Capturing what the real program plays (OpenAL Soft's wave writer) and finding a sound in
// the capture.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Environment that makes the program write everything it plays to `dir`/capture.wav
// (mono, 16-bit, 44.1 kHz); the file is complete once the program has closed its device.
std::vector<std::string> capture_sound_env(const std::filesystem::path& dir);

// Whether `sound` was played in `capture`: somewhere after a rise out of silence the capture
// follows the sound's opening (up to 0.3 s) with a normalised correlation of at least 0.95.
bool capture_contains(const std::vector<float>& capture, const std::vector<float>& sound);
