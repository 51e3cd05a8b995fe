// The sound slot table and Sound on OpenAL Soft's null backend: slots, looping, releasing;
// and the start-up check of every sound file.
#include "audio/audio_engine.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>

#include "platform/runtime_files.h"
#include "support/temp_dir.h"
#include "unit/audio_fixture.h"

namespace {

using namespace std::chrono_literals;

ALint source_state(ALuint source) {
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

ALint buffer_size(ALuint source) {
  ALint buffer = 0, size = 0;
  alGetSourcei(source, AL_BUFFER, &buffer);
  alGetBufferi(static_cast<ALuint>(buffer), AL_SIZE, &size);
  return size;
}

class SlotTable : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(open_audio_device());
    ASSERT_TRUE(
        audio_fixture::write_tone(dir_.file("short.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 2205));  // 50 ms
    ASSERT_TRUE(
        audio_fixture::write_tone(dir_.file("long.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 44100));  // 1 s
  }
  void TearDown() override { close_audio_device(); }
  ScopedTempDir dir_;
};

TEST_F(SlotTable, OutOfRangeSlotsAreIgnoredWithoutReadingTheFile) {
  unsigned before[10];
  std::copy(std::begin(AudioEngine.spawn_count), std::end(AudioEngine.spawn_count), before);
  AudioEngine.spawn_static(10, "no such file.wav", false);  // a read would end the process
  AudioEngine.spawn_static(-1, "no such file.wav", false);
  AudioEngine.kill_static(10);
  AudioEngine.kill_static(-1);
  EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(AudioEngine.spawn_count)));
}

TEST_F(SlotTable, KillOnASlotThatHoldsNothingIsHarmless) {
  AudioEngine.kill_static(7);
  EXPECT_FALSE(AudioEngine.occupied[7]);
  AudioEngine.spawn_static(7, "short.wav", false);  // the first spawn releases nothing
  EXPECT_TRUE(AudioEngine.occupied[7]);
  EXPECT_EQ(source_state(AudioEngine.static_sounds[7].source), AL_PLAYING);
}

TEST_F(SlotTable, SpawnRecordsThePlayAndReplacesTheSlotsSound) {
  const unsigned played = AudioEngine.spawn_count[0];
  AudioEngine.spawn_static(0, "long.wav", false);
  EXPECT_EQ(buffer_size(AudioEngine.static_sounds[0].source), 44100 * 4);
  AudioEngine.spawn_static(0, "short.wav", false);
  EXPECT_EQ(AudioEngine.spawn_count[0], played + 2);
  EXPECT_STREQ(AudioEngine.last_file[0], "short.wav");
  const Sound& slot = AudioEngine.static_sounds[0];
  EXPECT_EQ(source_state(slot.source), AL_PLAYING);
  EXPECT_EQ(buffer_size(slot.source), 2205 * 2);
  EXPECT_EQ(slot.format, AL_FORMAT_MONO16);
  EXPECT_EQ(slot.frequency, 44100);
}

TEST_F(SlotTable, LoopingRepeatsUntilKilledAndAOneShotStops) {
  AudioEngine.spawn_static(1, "short.wav", true);
  AudioEngine.spawn_static(2, "short.wav", false);
  std::this_thread::sleep_for(400ms);  // eight times the sound's length
  const ALuint looping = AudioEngine.static_sounds[1].source;
  EXPECT_EQ(source_state(looping), AL_PLAYING);
  EXPECT_EQ(source_state(AudioEngine.static_sounds[2].source), AL_STOPPED);
  AudioEngine.kill_static(1);
  EXPECT_FALSE(AudioEngine.occupied[1]);
  EXPECT_FALSE(alIsSource(looping));
}

TEST_F(SlotTable, PlayingTellsWhetherTheSlotIsHeardNow) {
  EXPECT_FALSE(AudioEngine.playing(3)) << "an empty slot";
  EXPECT_FALSE(AudioEngine.playing(-1));
  EXPECT_FALSE(AudioEngine.playing(10));
  AudioEngine.spawn_static(3, "short.wav", false);
  EXPECT_TRUE(AudioEngine.playing(3));
  std::this_thread::sleep_for(400ms);
  EXPECT_FALSE(AudioEngine.playing(3)) << "a one-shot that has ended";
  AudioEngine.spawn_static(3, "short.wav", true);
  AudioEngine.kill_static(3);
  EXPECT_FALSE(AudioEngine.playing(3)) << "a killed slot";
}

// A killed slot must not delete its old names again: OpenAL may have reused them since.
ALint sample_offset(ALuint source) {
  ALint offset = 0;
  alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
  return offset;
}

TEST_F(SlotTable, TheDevicePausesOnlyWhileSilentAndASoundResumesIt) {
  AudioEngine.spawn_static(0, "long.wav", false);
  pause_audio_while_silent();
  EXPECT_FALSE(audio_device_paused()) << "a sound is playing";
  AudioEngine.kill_static(0);
  pause_audio_while_silent();
  ASSERT_TRUE(audio_device_paused());
  // A paused device mixes nothing: the new sound would sit at its first sample.
  AudioEngine.spawn_static(0, "long.wav", false);
  EXPECT_FALSE(audio_device_paused());
  std::this_thread::sleep_for(200ms);
  EXPECT_GT(sample_offset(AudioEngine.static_sounds[0].source), 4410) << "the sound advances";
  AudioEngine.kill_static(0);
}

TEST_F(SlotTable, ASlotKilledEarlierNeverReleasesAnotherSlotsSound) {
  AudioEngine.spawn_static(0, "short.wav", false);
  AudioEngine.kill_static(0);
  AudioEngine.spawn_static(1, "long.wav", true);
  const ALuint other = AudioEngine.static_sounds[1].source;
  AudioEngine.spawn_static(0, "short.wav", false);
  EXPECT_TRUE(alIsSource(other));
  EXPECT_EQ(source_state(other), AL_PLAYING);
  EXPECT_EQ(buffer_size(other), 44100 * 4);
}

TEST_F(SlotTable, ALoadedSoundWaitsForPlayAndDestroyReleasesIt) {
  Sound sound{};
  sound.Load("long.wav", false);
  EXPECT_EQ(source_state(sound.source), AL_INITIAL);
  ALint relative = 0;
  alGetSourcei(sound.source, AL_SOURCE_RELATIVE, &relative);
  EXPECT_EQ(relative, AL_TRUE);
  sound.Play();
  EXPECT_EQ(source_state(sound.source), AL_PLAYING);
  sound.Stop();
  EXPECT_EQ(source_state(sound.source), AL_STOPPED);
  const ALuint source = sound.source, buffer = sound.buffer;
  sound.Destroy();
  EXPECT_FALSE(alIsSource(source));
  EXPECT_FALSE(alIsBuffer(buffer));
  EXPECT_EQ(sound.source, source) << "a released record keeps its field values";
}

TEST_F(SlotTable, WithoutADeviceSoundsAreSilentlySkipped) {
  close_audio_device();
  const unsigned played = AudioEngine.spawn_count[0];
  AudioEngine.spawn_static(0, "short.wav", false);
  AudioEngine.kill_static(0);
  EXPECT_EQ(AudioEngine.spawn_count[0], played + 1);
  EXPECT_TRUE(open_audio_device()) << "the device opens again after a close";
}

TEST_F(SlotTable, SpawningAMissingFileEndsTheProcessWithStatus1) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT((audio_fixture::remove_at_exit(dir_.path()), AudioEngine.spawn_static(0, "missing.wav", false)),
              testing::ExitedWithCode(1), "missing.wav");
}

// The check covers every sound the runtime files hold: one added and not listed would again
// be read only when first played.
TEST(SoundFiles, TheListHoldsEverySoundOfTheRuntimeFiles) {
  int sounds = 0;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(PENNUZZO_ASSET_DIR)) {
    if (entry.path().extension() != ".wav") continue;
    ++sounds;
    const std::string name = entry.path().filename().string();
    EXPECT_NE(std::find_if(std::begin(kSoundFiles), std::end(kSoundFiles), [&](const char* f) { return name == f; }),
              std::end(kSoundFiles))
        << name;
  }
  EXPECT_EQ(sounds, static_cast<int>(std::size(kSoundFiles)));
}

// A runtime folder of the built sounds, one of them replaced: whole, the check returns; any
// one damaged ends the process at once with that file's status and one line naming it.
TEST(SoundFilesDeathTest, OneDamagedSoundEndsTheCheckWithItsStatus) {
  // Forked where it stands, so the folder is the parent's to remove: the check ends the
  // child without exit handlers.
  GTEST_FLAG_SET(death_test_style, "fast");
  ScopedTempDir dir;
  for (const char* file : kSoundFiles)
    std::filesystem::create_symlink(std::filesystem::path(PENNUZZO_ASSET_DIR) / file, dir.file(file));
  use_runtime_folders({dir.path().string() + "/", "", true});
  check_sound_files();  // returns: every file is whole
  struct Case {
    const char* file;
    int format;  // libsndfile's; 0: the bytes are not a sound at all
    int status;
  };
  const Case cases[] = {
      {"notify.wav", 0, 1},
      {"wrong_3.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 6},
      {"laugh.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::filesystem::path path = dir.file(c.file);
    std::filesystem::remove(path);
    if (c.format) ASSERT_TRUE(audio_fixture::write_tone(path, c.format, 1, 8000, 200));
    else audio_fixture::write_bytes(path, {'R', 'I', 'F', 'F', 1, 2, 3});
    EXPECT_EXIT(check_sound_files(), testing::ExitedWithCode(c.status),
                std::string("^pennuzzo: sound \"[^\n]*") + c.file + "\": [^\n]*\n$");
    std::filesystem::remove(path);
    std::filesystem::create_symlink(std::filesystem::path(PENNUZZO_ASSET_DIR) / c.file, path);
  }
  use_runtime_folders({});
}

}  // namespace
