// Sound capture helpers for the end-to-end tests.
#include "e2e_sound.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>

namespace {

constexpr float kLoud = 0.01f;
constexpr std::size_t kRate = 44100;

std::size_t first_loud(const std::vector<float>& samples, std::size_t from = 0) {
  for (std::size_t i = from; i < samples.size(); ++i)
    if (std::fabs(samples[i]) > kLoud) return i;
  return samples.size();
}

// Places where the capture rises out of at least 20 ms of near silence.
std::vector<std::size_t> onsets(const std::vector<float>& capture) {
  std::vector<std::size_t> found;
  std::size_t quiet = kRate;  // the start counts as after silence
  for (std::size_t i = 0; i < capture.size(); ++i) {
    if (std::fabs(capture[i]) < kLoud / 2) {
      ++quiet;
    } else {
      if (std::fabs(capture[i]) > kLoud && quiet >= kRate / 50) found.push_back(i);
      if (std::fabs(capture[i]) > kLoud) quiet = 0;
    }
  }
  return found;
}

double correlation_at(const std::vector<float>& capture, std::size_t at, const std::vector<float>& sound,
                      std::size_t from, std::size_t n) {
  double dot = 0, a = 0, b = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = capture[at + i], y = sound[from + i];
    dot += x * y;
    a += x * x;
    b += y * y;
  }
  return a > 0 && b > 0 ? dot / std::sqrt(a * b) : 0;
}

}  // namespace

std::vector<std::string> capture_sound_env(const std::filesystem::path& dir) {
  const std::filesystem::path conf = dir / "alsoft.conf";
  std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\nfrequency = 44100\n"
                         "dither = false\n[wave]\nfile = "
                      << (dir / "capture.wav").string() << "\n";
  return {"ALSOFT_CONF=" + conf.string(), "ALSOFT_DRIVERS=wave"};
}

bool capture_contains(const std::vector<float>& capture, const std::vector<float>& sound) {
  const std::size_t start = first_loud(sound);
  if (start >= sound.size()) return false;
  const std::size_t n = std::min(sound.size() - start, kRate * 3 / 10);
  for (std::size_t onset : onsets(capture)) {
    for (long shift = -64; shift <= 64; ++shift) {
      const long at = static_cast<long>(onset) + shift;
      if (at < 0 || static_cast<std::size_t>(at) + n > capture.size()) continue;
      if (correlation_at(capture, static_cast<std::size_t>(at), sound, start, n) >= 0.95) return true;
    }
  }
  return false;
}
