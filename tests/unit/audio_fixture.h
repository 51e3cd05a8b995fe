// Small WAV files for the audio tests: written and read back through libsndfile.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace audio_fixture {

constexpr double kPi = 3.14159265358979323846;

// `frames` frames of a sine at `hz` (every channel alike, peak `level`), written with the
// given libsndfile format. Returns false when libsndfile refuses the combination.
inline bool write_tone(const std::filesystem::path& path, int format, int channels, int rate, int frames,
                       double hz = 440, double level = 0.5) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  std::vector<double> block(static_cast<std::size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      block[static_cast<std::size_t>(i) * channels + c] = level * std::sin(2 * kPi * hz * i / rate);
  const bool written = sf_writef_double(file, block.data(), frames) == frames;
  return sf_close(file) == 0 && written;
}

inline std::vector<unsigned char> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Offset of the bytes after the "data" chunk header, found by walking the RIFF chunks.
inline std::size_t data_offset(const std::vector<unsigned char>& riff) {
  std::size_t at = 12;
  while (at + 8 <= riff.size()) {
    const std::size_t length =
        riff[at + 4] | riff[at + 5] << 8 | riff[at + 6] << 16 | static_cast<std::size_t>(riff[at + 7]) << 24;
    if (std::string(riff.begin() + at, riff.begin() + at + 4) == "data") return at + 8;
    at += 8 + length + (length & 1);
  }
  return riff.size();
}

// The first channel of any file libsndfile reads, as floats in -1..1, and its rate.
inline std::vector<float> read_mono(const std::filesystem::path& path, int* rate = nullptr) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return {};
  std::vector<float> all(static_cast<std::size_t>(info.frames) * info.channels);
  const sf_count_t got = sf_readf_float(file, all.data(), info.frames);
  sf_close(file);
  std::vector<float> mono(static_cast<std::size_t>(got));
  for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = all[i * info.channels];
  if (rate) *rate = info.samplerate;
  return mono;
}

// For death-test children, which end inside the code under test and so never run the
// destructor of their own temporary folder: removes `dir` when the process exits.
inline void remove_at_exit(const std::filesystem::path& dir) {
  static std::filesystem::path doomed;
  if (doomed.empty())
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(doomed, ignored);
    });
  doomed = dir;
}

}  // namespace audio_fixture
