// The table of ten sound slots and the OpenAL device and context it plays through.
#include "audio/audio_engine.h"

#include <AL/alc.h>

#include "platform/runtime_files.h"

// Zero-filled static storage: every slot starts as an empty Sound, nothing occupied.
SoundSlotTable AudioEngine;

namespace {

ALCdevice* device = nullptr;
ALCcontext* context = nullptr;

bool valid_slot(int slot) { return slot >= 0 && slot <= 9; }

}  // namespace

void SoundSlotTable::initialize() {
  if (!initialized) initialized = true;
}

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
  return true;
}

void close_audio_device() {
  if (!device) return;
  for (int slot = 0; slot < 10; ++slot) AudioEngine.kill_static(slot);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
  device = nullptr;
  context = nullptr;
}
