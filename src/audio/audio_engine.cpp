// The table of ten sound slots and the OpenAL device and context it plays through.
#include "audio/audio_engine.h"

#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/wav_file.h"
#include "platform/program_settings.h"
#include "platform/runtime_files.h"

// Zero-filled static storage: every slot starts as an empty Sound, nothing occupied.
SoundSlotTable AudioEngine;

namespace {

ALCdevice* device = nullptr;
ALCcontext* context = nullptr;
// Pausing stops the device's mixer thread, which otherwise wakes many times a second to mix
// silence. Null where the device does not offer it.
LPALCDEVICEPAUSESOFT device_pause = nullptr;
LPALCDEVICERESUMESOFT device_resume = nullptr;
bool paused = false;

// OpenAL Soft's wave writer (the tests' capture) rewrites its file's header when stopped and
// then goes on writing over it, so a device writing a file is never paused. Its device name
// is the same as any other's; only the chosen driver tells.
bool writes_a_file() {
  const char* drivers = library_environment_variable("ALSOFT_DRIVERS");
  return drivers && std::strncmp(drivers, "wave", 4) == 0;
}

void find_pause_functions() {
  device_pause = nullptr;
  device_resume = nullptr;
  if (!alcIsExtensionPresent(device, "ALC_SOFT_pause_device") || writes_a_file()) return;
  device_pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
  device_resume = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
  if (!device_pause || !device_resume) device_pause = nullptr, device_resume = nullptr;
}

void resume_device() {
  if (!paused) return;
  device_resume(device);
  paused = false;
}

bool valid_slot(int slot) { return slot >= 0 && slot <= 9; }

}  // namespace

// A slot that is not occupied holds no names of its own: the names it remembers may have
// been handed to another slot's objects since, so they are never deleted a second time.
void SoundSlotTable::spawn_static(int slot, const char* file, bool loop) {
  if (!valid_slot(slot)) return;
  Sound& sound = static_sounds[slot];
  if (occupied[slot]) sound.Destroy();
  last_file[slot] = file;
  ++spawn_count[slot];
  sound.Load(asset_path(file).c_str(), loop);
  occupied[slot] = true;
  resume_device();
  sound.Play();
}

void SoundSlotTable::kill_static(int slot) {
  if (!valid_slot(slot) || !occupied[slot]) return;
  static_sounds[slot].Stop();
  static_sounds[slot].Destroy();
  occupied[slot] = false;
}

bool SoundSlotTable::playing(int slot) const {
  if (!valid_slot(slot) || !occupied[slot]) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(static_sounds[slot].source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void check_sound_files() {
  for (const char* file : kSoundFiles) {
    const std::string path = asset_path(file);
    WavSamples samples;
    const WavOutcome outcome = read_wav_file(path.c_str(), samples);
    std::free(samples.data);
    if (outcome.status == 0) continue;
    std::fprintf(stderr, "pennuzzo: sound \"%s\": %s\n", path.c_str(), outcome.cause);
    std::fflush(stderr);
    std::_Exit(outcome.status);
  }
}

bool open_audio_device() {
  if (device) return true;
  device = alcOpenDevice(nullptr);
  if (!device) return false;
  context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    device = nullptr;
    context = nullptr;
    return false;
  }
  find_pause_functions();
  paused = false;
  return true;
}

void pause_audio_while_silent() {
  if (!device || paused || !device_pause) return;
  for (int slot = 0; slot < 10; ++slot)
    if (AudioEngine.playing(slot)) return;
  device_pause(device);
  paused = true;
}

bool audio_device_paused() { return paused; }

void close_audio_device() {
  if (!device) return;
  for (int slot = 0; slot < 10; ++slot) AudioEngine.kill_static(slot);
  resume_device();  // a capture device writes out what it holds as it closes
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
  device = nullptr;
  context = nullptr;
}
