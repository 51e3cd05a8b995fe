// Sound capture helpers for the end-to-end tests.
#include "e2e_sound.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// On a scale of -1 to 1, so about 328 steps of a 16-bit sample.
constexpr float kLoud = 0.01f;
// Has to equal the frequency written to alsoft.conf, since durations are counted in samples here.
constexpr std::size_t kRate = 44100;

// Returns samples.size() when nothing is loud, which find_in_capture takes as a sound that can't
// be found.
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
      // 44100 / 50 = 882 quiet samples are needed. Tested before `quiet` is reset, or no onset
      // would be found. Values between half of kLoud and kLoud neither lengthen the silence nor
      // end it.
      if (std::fabs(capture[i]) > kLoud && quiet >= kRate / 50) found.push_back(i);
      if (std::fabs(capture[i]) > kLoud) quiet = 0;
    }
  }
  return found;
}

// Divided by the energy of both stretches, so a sound played at another volume still scores near
// 1. Silence gives 0 instead of a division by zero. The caller keeps both ranges within bounds.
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

// Where in `capture` the sound's opening is found (the index its first loud sample matches),
// or -1: somewhere after a rise out of silence, correlated at least 0.95 over up to 0.3 s.
long find_in_capture(const std::vector<float>& capture, const std::vector<float>& sound) {
  const std::size_t start = first_loud(sound);
  if (start >= sound.size()) return -1;
  // At most 13230 samples; a shorter sound is compared over what it has after its first loud
  // sample.
  const std::size_t n = std::min(sound.size() - start, kRate * 3 / 10);
  for (std::size_t onset : onsets(capture)) {
    // Volume can change which sample first crosses kLoud, so the match is tried up to 64 samples
    // (about 1.5 ms) either side of the onset. The first good shift is returned, not the best.
    for (long shift = -64; shift <= 64; ++shift) {
      const long at = static_cast<long>(onset) + shift;
      if (at < 0 || static_cast<std::size_t>(at) + n > capture.size()) continue;
      if (correlation_at(capture, static_cast<std::size_t>(at), sound, start, n) >= 0.95) return at;
    }
  }
  return -1;
}

}  // namespace

std::vector<std::string> capture_sound_env(const std::filesystem::path& dir) {
  const std::filesystem::path conf = dir / "alsoft.conf";
  // capture_so_far reads mono 16-bit samples without looking at the format chunk, so these
  // settings and that reader belong together.
  std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\nfrequency = 44100\n"
                         "dither = false\n[wave]\nfile = "
                      << (dir / "capture.wav").string() << "\n";
  return {"ALSOFT_CONF=" + conf.string(), "ALSOFT_DRIVERS=wave"};
}

bool capture_contains(const std::vector<float>& capture, const std::vector<float>& sound) {
  return find_in_capture(capture, sound) >= 0;
}

std::vector<float> capture_so_far(const std::filesystem::path& dir) {
  std::ifstream in(dir / "capture.wav", std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> samples;
  // The RIFF chunks up to "data": their own lengths are written at the start.
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::size_t length =
        bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | static_cast<std::size_t>(bytes[at + 7]) << 24;
    if (std::equal(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4, "data")) {
      // Reads to the end of the file, not to the chunk's length, as the capture may still be
      // growing; an odd last byte is left out.
      for (std::size_t i = at + 8; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<float>(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8)) / 32768.0f);
      return samples;
    }
    // Chunks are padded to an even length: one of 17 bytes takes 8 + 17 + 1 = 26.
    at += 8 + length + (length & 1);
  }
  return samples;
}

bool wait_until_heard(const std::filesystem::path& dir, const std::vector<float>& sound, bool to_the_end,
                      double timeout_s) {
  const std::size_t start = first_loud(sound);
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  do {
    const std::vector<float> capture = capture_so_far(dir);
    const long at = find_in_capture(capture, sound);
    // With a first loud sample at 100 in a sound of 44100, found at 5000, the capture must hold
    // 5000 + 44000 = 49000 samples.
    if (at >= 0 && (!to_the_end || capture.size() >= static_cast<std::size_t>(at) + (sound.size() - start)))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < until);
  return false;
}
