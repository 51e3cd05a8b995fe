// One WAV file turned into one playable OpenAL sound.
#pragma once

#include <AL/al.h>

// Reads the whole PCM data of a WAV file. Returns true whenever it returns: every failure
// prints one line on stderr and ends the process with a status from 1 to 11 naming the cause.
bool LoadWAVFile(const char* path, int& format, unsigned char*& data, int& size, int& frequency, double& duration);

// A plain record, all zeros until loaded.
struct Sound {
  unsigned char* data;  // LoadWAVFile's block; Load frees it (null again) once OpenAL holds a copy
  int format;
  int frequency;
  int size;
  ALuint source;
  ALuint buffer;

  void Load(const char* path, bool loop);
  void SetSourceRelative();
  void Play();
  void Stop();
  void Destroy();
};
