// Fuzz target: the WAV reader must never crash, and what it accepts must be a whole number
// of frames that the input really held.
#include <AL/al.h>

#include <cstdint>
#include <cstdlib>

#include "audio/wav_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WavSamples samples;
  const WavOutcome outcome = read_wav_memory(data, size, samples);
  if (outcome.status < 0 || outcome.status > 11) __builtin_trap();
  if (outcome.status == 0) {
    const int frame_bytes = samples.format == AL_FORMAT_STEREO16 ? 4 : samples.format == AL_FORMAT_MONO8 ? 1 : 2;
    if (!samples.data || samples.size < 0 || static_cast<std::size_t>(samples.size) > size) __builtin_trap();
    if (samples.size % frame_bytes != 0 || samples.frequency <= 0) __builtin_trap();
  } else if (samples.data) {
    __builtin_trap();  // a refused file hands out no block
  }
  std::free(samples.data);
  return 0;
}
