// WAV loading: the formats that load (with their OpenAL format, size, rate and bytes) and
// the files that end the process, each with its exit status and one line naming it.
#include <AL/al.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "audio/sound.h"
#include "audio/wav_file.h"
#include "support/temp_dir.h"
#include "unit/audio_fixture.h"

namespace {

using namespace audio_fixture;
namespace fs = std::filesystem;

// Writes short tone files through libsndfile format codes and checks what the loader makes of
// them. The load() helper turns LoadWAVFile's out-parameters into a Loaded that is compared with
// the case table and the file's own bytes. Unusable files go through the same load() inside a
// death test, because there the loader ends the process instead of returning. The last test calls
// the two readers directly and compares their outcomes. Each test works in its own ScopedTempDir,
// so none depends on files left by another.
constexpr int kWav = SF_FORMAT_WAV;
constexpr int kWavex = SF_FORMAT_WAVEX;

struct Loaded {
  int format = 0, size = 0, frequency = 0;
  double duration = 0;
  std::vector<unsigned char> data;
};

// Copies the block into a vector and releases it with std::free, so a test owns no raw memory. A
// size of 0 gives an empty vector.
Loaded load(const fs::path& path) {
  Loaded out;
  unsigned char* data = nullptr;
  LoadWAVFile(path.c_str(), out.format, data, out.size, out.frequency, out.duration);
  out.data.assign(data, data + out.size);
  std::free(data);
  return out;
}

// The expected size is frames x channels x bytes per sample: 300 frames of 16-bit stereo are 300 *
// 2 * 2 = 1200 bytes.
struct LoadCase {
  const char* what;
  int format, channels, rate, frames;
  int al_format, size;
};

TEST(WavLoading, LinearPcmMonoAndStereoAt8And16BitsLoadAsStored) {
  const LoadCase cases[] = {
      {"8-bit mono", kWav | SF_FORMAT_PCM_U8, 1, 8000, 100, AL_FORMAT_MONO8, 100},
      {"8-bit stereo", kWav | SF_FORMAT_PCM_U8, 2, 11025, 100, AL_FORMAT_STEREO8, 200},
      {"16-bit mono", kWav | SF_FORMAT_PCM_16, 1, 44100, 441, AL_FORMAT_MONO16, 882},
      {"16-bit stereo", kWav | SF_FORMAT_PCM_16, 2, 22050, 300, AL_FORMAT_STEREO16, 1200},
      {"EXTENSIBLE 16-bit stereo", kWavex | SF_FORMAT_PCM_16, 2, 48000, 480, AL_FORMAT_STEREO16, 1920},
      {"EXTENSIBLE 8-bit mono", kWavex | SF_FORMAT_PCM_U8, 1, 8000, 64, AL_FORMAT_MONO8, 64},
  };
  ScopedTempDir dir;
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = dir.file("tone.wav");
    ASSERT_TRUE(write_tone(path, c.format, c.channels, c.rate, c.frames));
    const Loaded got = load(path);
    EXPECT_EQ(got.format, c.al_format);
    EXPECT_EQ(got.size, c.size);
    EXPECT_EQ(got.frequency, c.rate);
    // The cast keeps the division from being an integer one: 441 frames at 44100 Hz last 0.01 s,
    // not 0.
    EXPECT_DOUBLE_EQ(got.duration, static_cast<double>(c.frames) / c.rate);
    // The block is the data chunk byte for byte: 8-bit stays unsigned, 16-bit little-endian.
    const std::vector<unsigned char> riff = file_bytes(path);
    const std::size_t at = data_offset(riff);
    // std::equal gets no end for the second range, so the file must be known to hold size bytes
    // after the header first.
    ASSERT_LE(at + c.size, riff.size());
    EXPECT_TRUE(std::equal(got.data.begin(), got.data.end(), riff.begin() + at));
  }
}

TEST(WavLoading, EightBitSilenceIsStoredAsUnsigned128) {
  ScopedTempDir dir;
  ASSERT_TRUE(write_tone(dir.file("quiet.wav"), kWav | SF_FORMAT_PCM_U8, 1, 8000, 16, 440, 0.0));
  const Loaded got = load(dir.file("quiet.wav"));
  ASSERT_EQ(got.size, 16);
  // Unsigned 8-bit PCM swings around 128, so a block converted to signed samples would show 0
  // here.
  for (unsigned char b : got.data) EXPECT_EQ(b, 128);
}

// A damaged length never makes the loader read or allocate past what the file holds.
TEST(WavLoading, TruncatedOrOverstatedDataLoadsTheWholeFramesPresent) {
  ScopedTempDir dir;
  const fs::path path = dir.file("tone.wav");
  ASSERT_TRUE(write_tone(path, kWav | SF_FORMAT_PCM_16, 2, 8000, 1000));
  const std::vector<unsigned char> whole = file_bytes(path);
  const std::size_t at = data_offset(whole);

  // A 16-bit stereo frame takes 4 bytes. The cut keeps 499 frames (1996 bytes) and 2 bytes of the
  // next, while the header still announces 4000; the odd half frame must be dropped.
  write_bytes(path, {whole.begin(), whole.begin() + static_cast<long>(at + 499 * 4 + 2)});  // cut inside frame 500
  EXPECT_EQ(load(path).size, 499 * 4);

  // No samples at all is still a loadable file: load() has to return with size 0, not end the
  // process.
  write_bytes(path, {whole.begin(), whole.begin() + static_cast<long>(at)});  // header only
  EXPECT_EQ(load(path).size, 0);

  std::vector<unsigned char> overstated = whole;
  // The four bytes before the samples are the chunk's little-endian length: ff ff ff 7f reads as
  // 0x7fffffff. The file still holds 1000 frames of 4 bytes, hence the 4000 expected below.
  overstated[at - 4] = overstated[at - 3] = overstated[at - 2] = 0xff;  // data length ~2 GiB
  overstated[at - 1] = 0x7f;
  write_bytes(path, overstated);
  EXPECT_EQ(load(path).size, 4000);
}

struct ExitCase {
  const char* what;
  // Receives a path where nothing exists yet and may leave a file, a folder or nothing there.
  std::function<void(const fs::path&)> make;
  int status;
};

void tone_file(const fs::path& path, int format, int channels) {
  // Aborts because a tone that was never written could pass for a case that expects status 1, as a
  // missing file does.
  if (!write_tone(path, format, channels, 8000, 200)) std::abort();
}

TEST(WavLoadingDeathTest, UnusableFilesEndTheProcessWithTheirStatusAndOneLine) {
  // In this style the child process runs the test again from its start, so the folder and the case
  // files are made anew there before the load.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Status 1 is for what cannot be read as a WAV, 3 for compressed encodings, 6 and 7 for
  // unsupported sample types in mono and stereo, 8 for more than two channels even when the sample
  // type would load.
  const ExitCase cases[] = {
      {"missing", [](const fs::path&) {}, 1},
      {"empty", [](const fs::path& p) { write_bytes(p, {}); }, 1},
      {"not audio",
       [](const fs::path& p) {
         write_bytes(p, {'h', 'e', 'l', 'l', 'o', '\n'});
       },
       1},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, 1},
      {"AIFF, not WAV", [](const fs::path& p) { tone_file(p, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1); }, 1},
      {"WAV header cut in its fmt chunk",
       [](const fs::path& p) {
         tone_file(p, kWav | SF_FORMAT_PCM_16, 1);
         const std::vector<unsigned char> b = file_bytes(p);
         // Twenty bytes are the 12 of the RIFF header and the 8 of the chunk's name and length, so
         // the body of the chunk is gone.
         write_bytes(p, {b.begin(), b.begin() + 20});
       },
       1},
      {"mu-law", [](const fs::path& p) { tone_file(p, kWav | SF_FORMAT_ULAW, 1); }, 3},
      {"A-law", [](const fs::path& p) { tone_file(p, kWav | SF_FORMAT_ALAW, 2); }, 3},
      {"IMA ADPCM", [](const fs::path& p) { tone_file(p, kWav | SF_FORMAT_IMA_ADPCM, 1); }, 3},
      {"24-bit mono", [](const fs::path& p) { tone_file(p, kWav | SF_FORMAT_PCM_24, 1); }, 6},
      {"float mono", [](const fs::path& p) { tone_file(p, kWav | SF_FORMAT_FLOAT, 1); }, 6},
      {"EXTENSIBLE float mono", [](const fs::path& p) { tone_file(p, kWavex | SF_FORMAT_FLOAT, 1); }, 6},
      {"32-bit stereo", [](const fs::path& p) { tone_file(p, kWav | SF_FORMAT_PCM_32, 2); }, 7},
      {"double stereo", [](const fs::path& p) { tone_file(p, kWav | SF_FORMAT_DOUBLE, 2); }, 7},
      {"24-bit stereo", [](const fs::path& p) { tone_file(p, kWav | SF_FORMAT_PCM_24, 2); }, 7},
      {"six channels", [](const fs::path& p) { tone_file(p, kWavex | SF_FORMAT_PCM_16, 6); }, 8},
      {"three channels 8-bit", [](const fs::path& p) { tone_file(p, kWav | SF_FORMAT_PCM_U8, 3); }, 8},
  };
  ScopedTempDir dir;
  int n = 0;
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh name for each case, since one of them leaves a folder that a later file could not
    // replace.
    const fs::path path = dir.file("case" + std::to_string(n++) + ".wav");
    c.make(path);
    // Exiting skips the destructors of the child's locals, so its folder is registered for removal
    // before the load. The pattern leaves the folder part open and fixes only the file name, which
    // is the same in parent and child.
    EXPECT_EXIT((remove_at_exit(dir.path()), load(path)), testing::ExitedWithCode(c.status),
                "pennuzzo: sound \".*" + path.filename().string() + "\": ");
  }
}

// The in-memory reader (the fuzz target's entry) agrees with the file reader.
TEST(WavLoading, MemoryReaderMatchesTheFileReader) {
  ScopedTempDir dir;
  ASSERT_TRUE(write_tone(dir.file("a.wav"), kWav | SF_FORMAT_PCM_16, 2, 22050, 123));
  // 24-bit mono is a format the loader refuses, so this file compares the two readers on a failure
  // and a.wav on a success.
  ASSERT_TRUE(write_tone(dir.file("b.wav"), kWav | SF_FORMAT_PCM_24, 1, 22050, 123));
  for (const char* name : {"a.wav", "b.wav"}) {
    SCOPED_TRACE(name);
    WavSamples from_file, from_memory;
    const WavOutcome file_outcome = read_wav_file(dir.file(name).c_str(), from_file);
    const std::vector<unsigned char> bytes = file_bytes(dir.file(name));
    const WavOutcome memory_outcome = read_wav_memory(bytes.data(), bytes.size(), from_memory);
    EXPECT_EQ(file_outcome.status, memory_outcome.status);
    EXPECT_EQ(from_file.size, from_memory.size);
    EXPECT_EQ(from_file.format, from_memory.format);
    if (from_file.data && from_memory.data) {
      EXPECT_EQ(0, std::memcmp(from_file.data, from_memory.data, static_cast<std::size_t>(from_file.size)));
    }
    // Both blocks belong to the caller; std::free takes a null pointer, so a refused file needs no
    // branch.
    std::free(from_file.data);
    std::free(from_memory.data);
  }
}

}  // namespace
