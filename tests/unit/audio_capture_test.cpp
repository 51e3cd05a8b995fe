// Real playback: OpenAL Soft's wave writer captures what AudioEngine played, and the capture
// is checked for the sound itself, its timing and the cut when slot 0 gets a new sound.
// OpenAL reads its configuration once per process, so each playback runs in a fresh child
// (a death-test subprocess) that selects the writer before it opens the device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "audio/audio_engine.h"
#include "support/temp_dir.h"
#include "unit/audio_fixture.h"

namespace {

using namespace audio_fixture;
namespace fs = std::filesystem;

constexpr int kRate = 44100;

// Where a child writes its capture: named after the test process, which is the child's parent.
fs::path capture_path(pid_t owner) {
  return fs::temp_directory_path() / ("pennuzzo-capture-" + std::to_string(owner) + ".wav");
}

void select_wave_writer(const fs::path& folder, const fs::path& capture) {
  const fs::path conf = folder / "alsoft.conf";
  std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\nfrequency = 44100\n"
                         "dither = false\noutput-limiter = false\n[wave]\nfile = "
                      << capture.string() << "\n";
  unsetenv("ALSOFT_DRIVERS");
  setenv("ALSOFT_CONF", conf.c_str(), 1);
}

struct Step {
  const char* file;
  int wait_ms;  // after starting it
};

// Runs in the child: plays each step in slot 0, closes the device so the file is complete.
[[noreturn]] void play_in_child(const fs::path& folder, std::initializer_list<Step> steps) {
  remove_at_exit(folder);
  select_wave_writer(folder, capture_path(getppid()));
  if (!open_audio_device()) std::exit(20);
  for (const Step& step : steps) {
    AudioEngine.spawn_static(0, step.file, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(step.wait_ms));
  }
  close_audio_device();
  std::exit(0);
}

// Amplitude of the `hz` component in [from, from + length) samples (Goertzel, Hann window).
double tone_level(const std::vector<float>& x, std::size_t from, std::size_t length, double hz) {
  if (from + length > x.size()) return 0;
  const double w = 2 * kPi * hz / kRate, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const double s0 = x[from + i] * (0.5 - 0.5 * std::cos(2 * kPi * i / length)) + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return 4 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / length;
}

std::size_t onset(const std::vector<float>& x, float threshold) {
  std::size_t i = 0;
  while (i < x.size() && std::abs(x[i]) < threshold) ++i;
  return i;
}

double rms(const std::vector<float>& x, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to && i < x.size(); ++i) sum += x[i] * x[i];
  return to > from ? std::sqrt(sum / (to - from)) : 0;
}

std::size_t ms(double milliseconds) { return static_cast<std::size_t>(milliseconds * kRate / 1000); }

class Capture : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  void TearDown() override { fs::remove(capture_path(getpid())); }
  std::vector<float> captured() {
    int rate = 0;
    std::vector<float> x = read_mono(capture_path(getpid()), &rate);
    EXPECT_EQ(rate, kRate);
    return x;
  }
  ScopedTempDir dir_;
};

TEST_F(Capture, ANewSoundInSlot0CutsOffTheOneBefore) {
  ASSERT_TRUE(write_tone(dir_.file("a440.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, kRate, 440, 0.5));  // 1 s
  ASSERT_TRUE(write_tone(dir_.file("b880.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, ms(300), 880, 0.5));
  EXPECT_EXIT(play_in_child(dir_.path(), {{"a440.wav", 400}, {"b880.wav", 700}}), testing::ExitedWithCode(0), "");

  const std::vector<float> x = captured();
  const std::size_t start = onset(x, 0.02f);
  ASSERT_LT(start + ms(1000), x.size()) << "the capture holds the whole second played";
  // A alone at first, at full volume: a relative source at the listener is neither attenuated nor panned.
  EXPECT_NEAR(tone_level(x, start + ms(50), ms(200), 440), 0.5, 0.05);
  EXPECT_LT(tone_level(x, start + ms(50), ms(200), 880), 0.02);
  // The switch comes about 400 ms in; from then on B sounds and A is gone for good.
  std::size_t cut = start + ms(200);
  while (cut < x.size() && tone_level(x, cut, ms(20), 880) < 0.25) cut += ms(5);
  ASSERT_LT(cut, x.size()) << "B was never heard";
  EXPECT_NEAR(static_cast<double>(cut - start) / kRate, 0.4, 0.15);
  EXPECT_NEAR(tone_level(x, cut + ms(40), ms(200), 880), 0.5, 0.05);
  EXPECT_LT(tone_level(x, cut + ms(40), ms(200), 440), 0.02) << "A still sounds after B started";
  EXPECT_LT(rms(x, cut + ms(330), start + ms(1000)), 0.005) << "A resumed after B ended";
}

// One of the program's own sounds reaches the output sample for sample.
TEST_F(Capture, TheRightAnswerJinglePlaysUnaltered) {
  const fs::path jingle = fs::path(PENNUZZO_ASSET_DIR) / "right.wav";
  const std::vector<float> original = read_mono(jingle);
  ASSERT_FALSE(original.empty());
  const int wait_ms = static_cast<int>(original.size() * 1000 / kRate) + 300;
  EXPECT_EXIT(play_in_child(dir_.path(), {{jingle.c_str(), wait_ms}}), testing::ExitedWithCode(0), "");

  const std::vector<float> x = captured();
  const std::size_t lag = onset(x, 0.01f) - onset(original, 0.01f);
  ASSERT_LE(lag + original.size(), x.size()) << "the capture is shorter than the jingle";
  double dot = 0, xx = 0, oo = 0, worst = 0;
  for (std::size_t i = 0; i < original.size(); ++i) {
    dot += x[lag + i] * original[i];
    xx += x[lag + i] * x[lag + i];
    oo += original[i] * original[i];
    worst = std::max(worst, static_cast<double>(std::abs(x[lag + i] - original[i])));
  }
  EXPECT_GT(dot / std::sqrt(xx * oo), 0.999);
  EXPECT_LT(worst, 0.01) << "the capture differs from the file by more than rounding";
}

}  // namespace
