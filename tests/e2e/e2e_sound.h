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

// What the program in `dir` (capture_sound_env) has played so far, read while it still writes
// the capture, whose header does not yet give its length.
std::vector<float> capture_so_far(const std::filesystem::path& dir);
// Waits until the capture in `dir` holds `sound`: its opening (as capture_contains), or with
// to_the_end the whole of it, played out. False on timeout.
bool wait_until_heard(const std::filesystem::path& dir, const std::vector<float>& sound, bool to_the_end,
                      double timeout_s);
