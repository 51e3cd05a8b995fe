// LoadWAVFile and the Sound record: one WAV file in one OpenAL buffer, played by one source.
#include "audio/sound.h"

#include <cstdio>
#include <cstdlib>

#include "audio/wav_file.h"

bool LoadWAVFile(const char* path, int& format, unsigned char*& data, int& size, int& frequency, double& duration) {
  WavSamples samples;
  const WavOutcome outcome = read_wav_file(path, samples);
  if (outcome.status != 0) {
    std::fprintf(stderr, "pennuzzo: sound \"%s\": %s\n", path, outcome.cause);
    std::exit(outcome.status);
  }
  format = samples.format;
  data = samples.data;
  size = samples.size;
  frequency = samples.frequency;
  duration = samples.duration;
  return true;
}

void Sound::Load(const char* path, bool loop) {
  double duration = 0;
  LoadWAVFile(path, format, data, size, frequency, duration);
  alGenSources(1, &source);
  alGenBuffers(1, &buffer);
  alBufferData(buffer, format, data, size, frequency);
  // OpenAL keeps its own copy of the samples, so the block is not needed past this point.
  std::free(data);
  data = nullptr;
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcef(source, AL_PITCH, 1.0f);
  alSourcef(source, AL_GAIN, 1.0f);
  alSourcei(source, AL_LOOPING, loop ? 1 : 0);
  SetSourceRelative();
}

// At the default position (0, 0, 0) a relative source sounds at the listener: full volume, centred.
void Sound::SetSourceRelative() { alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE); }

void Sound::Play() { alSourcePlay(source); }

void Sound::Stop() { alSourceStop(source); }

// The source goes first so that the buffer is no longer attached when it is deleted.
void Sound::Destroy() {
  alDeleteSources(1, &source);
  alDeleteBuffers(1, &buffer);
}
