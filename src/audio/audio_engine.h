// The table of ten sound slots through which every sound of the program plays.
#pragma once

#include "audio/sound.h"

class SoundSlotTable {
 public:
  // Replaces what the slot held with `file` and plays it; slots outside 0..9 are ignored.
  void spawn_static(int slot, const char* file, bool loop);
  // Silences and releases the slot.
  void kill_static(int slot);
  // Whether the slot's sound is being heard now (false for an empty or finished slot).
  bool playing(int slot) const;

  Sound static_sounds[10];
  bool occupied[10];          // the slot holds names of its own (a released slot holds none)
  const char* last_file[10];  // the file last started in each slot, for tests and diagnostics
  unsigned spawn_count[10];   // sounds started in each slot since start-up
};

extern SoundSlotTable AudioEngine;

// Every sound the program plays, by runtime file name.
inline constexpr const char* kSoundFiles[] = {"notify.wav",  "laugh.wav",   "question.wav", "right.wav",
                                              "wrong_1.wav", "wrong_2.wav", "wrong_3.wav"};
// Reads each of them once, at start-up, so that a broken install ends when it is started
// rather than at the first notice, hours later. The first that cannot be played ends the
// process as playing it would (status 1..11, one line on stderr), but without exit handlers:
// the sound device may still be opening on another thread, and nothing is there to save yet.
void check_sound_files();

// Opens the default output device and makes a context current; false (silent run) when
// there is no device. close_audio_device() releases both so captured audio is complete.
bool open_audio_device();
void close_audio_device();

// While nothing plays the device is paused (its mixer thread sleeps); spawn_static resumes it
// before a sound starts. Called between frames; does nothing without a device or without
// the device's pause extension.
void pause_audio_while_silent();
bool audio_device_paused();
