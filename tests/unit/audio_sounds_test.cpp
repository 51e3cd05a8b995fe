// The seven synthesised sounds, listened to by numbers: the loader's format, length, level,
// no DC, no click at either end; and the synthesiser writes the same bytes every build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>

#include "audio/sound.h"
#include "support/temp_dir.h"
#include "unit/audio_fixture.h"

namespace {

using namespace audio_fixture;
namespace fs = std::filesystem;

constexpr const char* kSounds[] = {"laugh.wav",   "notify.wav",  "question.wav", "right.wav",
                                   "wrong_1.wav", "wrong_2.wav", "wrong_3.wav"};

double dbfs(double amplitude) { return 20 * std::log10(amplitude); }

double peak(const std::vector<float>& x, std::size_t from, std::size_t to) {
  double p = 0;
  for (std::size_t i = from; i < to; ++i) p = std::max(p, static_cast<double>(std::abs(x[i])));
  return p;
}

TEST(Sounds, EachIsAShortCleanMono16BitEffectAtAbout3dBUnderFullScale) {
  for (const char* name : kSounds) {
    SCOPED_TRACE(name);
    const fs::path path = fs::path(PENNUZZO_ASSET_DIR) / name;
    int format = 0, size = 0, frequency = 0;
    unsigned char* data = nullptr;
    double duration = 0;
    LoadWAVFile(path.c_str(), format, data, size, frequency, duration);
    std::free(data);
    EXPECT_EQ(format, AL_FORMAT_MONO16);
    EXPECT_EQ(frequency, 44100);
    EXPECT_GE(duration, 0.3);
    EXPECT_LE(duration, 3.0);

    const std::vector<float> x = read_mono(path);
    ASSERT_EQ(x.size() * 2, static_cast<std::size_t>(size));
    const double top = peak(x, 0, x.size());
    EXPECT_GE(dbfs(top), -6.0);
    EXPECT_LE(dbfs(top), -1.0);
    const double mean = std::accumulate(x.begin(), x.end(), 0.0) / x.size();
    EXPECT_LT(std::abs(mean), 0.001) << "DC offset";
    double energy = 0;
    for (float v : x) energy += v * v;
    EXPECT_GT(dbfs(std::sqrt(energy / x.size())), -30.0) << "mostly silence";
    // No click: the ends start and finish at silence and rise or fall gradually.
    const std::size_t two_ms = 88;
    EXPECT_LT(std::abs(x.front()), 0.001);
    EXPECT_LT(std::abs(x.back()), 0.001);
    EXPECT_LT(peak(x, 0, two_ms), 0.05);
    EXPECT_LT(peak(x, x.size() - two_ms, x.size()), 0.05);
  }
}

TEST(Sounds, TheSynthesiserIsReproducible) {
  ScopedTempDir dir;
  const fs::path tool = fs::path(PENNUZZO_ASSET_DIR).parent_path() / "tools" / "make_sounds";
  ASSERT_TRUE(fs::exists(tool)) << tool;
  // Appended rather than "'" + tool.string(), on which GCC 12's -Wrestrict misfires.
  const std::string command =
      std::string("'").append(tool.string()).append("' '").append(dir.path().string()).append("'");
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name : kSounds) {
    SCOPED_TRACE(name);
    const std::vector<unsigned char> rebuilt = file_bytes(dir.file(name));
    EXPECT_FALSE(rebuilt.empty());
    EXPECT_TRUE(rebuilt == file_bytes(fs::path(PENNUZZO_ASSET_DIR) / name));
  }
}

}  // namespace
