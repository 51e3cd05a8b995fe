// Reading the PCM data of a WAV file through libsndfile, without ending the process: the
// outcome is a status (0, or the exit status LoadWAVFile ends with) and a cause in words.
// Nothing here trusts a length from the file beyond what the file really holds.
#pragma once

#include <cstddef>

struct WavSamples {
  int format = 0;                 // AL_FORMAT_MONO8 ... AL_FORMAT_STEREO16
  unsigned char* data = nullptr;  // malloc'ed, exactly `size` bytes as stored in the file
  int size = 0;                   // bytes
  int frequency = 0;              // samples per second
  double duration = 0;            // seconds
};

struct WavOutcome {
  int status = 0;          // 0 when `samples` holds the data; 1..11 otherwise
  const char* cause = "";  // why, for the one diagnostic line
};

// Reads a file by path (relative names resolve against the working directory).
WavOutcome read_wav_file(const char* path, WavSamples& samples);
// Reads a whole WAV file held in memory; the fuzz target's entry.
WavOutcome read_wav_memory(const void* bytes, std::size_t length, WavSamples& samples);
