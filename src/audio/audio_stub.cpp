// Placeholder until the audio subsystem lands: sounds are recorded, nothing plays.
#include "audio/audio_engine.h"

SoundSlotTable AudioEngine;

void SoundSlotTable::initialize() { initialized = true; }
void SoundSlotTable::spawn_static(int slot, const char* file, bool) {
  if (slot < 0 || slot > 9) return;
  last_file[slot] = file;
  ++spawn_count[slot];
}
void SoundSlotTable::kill_static(int) {}
bool open_audio_device() { return false; }
void close_audio_device() {}
