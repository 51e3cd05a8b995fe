// WAV reading through libsndfile: the container must be RIFF WAVE (plain or EXTENSIBLE),
// the data linear PCM, mono or stereo at 8 or 16 bits. Statuses follow LoadWAVFile's table.
#include "audio/wav_file.h"

#include <AL/al.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/regular_file.h"

namespace {

// Bits per sample of the linear PCM subtypes; 0 for anything compressed or companded.
int linear_pcm_bits(int subtype) {
  switch (subtype) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8: return 8;
    case SF_FORMAT_PCM_16: return 16;
    case SF_FORMAT_PCM_24: return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT: return 32;
    case SF_FORMAT_DOUBLE: return 64;
    default: return 0;
  }
}

bool is_wav_container(int format) {
  const int major = format & SF_FORMAT_TYPEMASK;
  return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX;
}

WavOutcome fail(int status, const char* cause) { return WavOutcome{status, cause}; }

// Picks the OpenAL format, or the status that refuses the layout.
WavOutcome choose_al_format(int channels, int bits, int& format) {
  const bool usable_bits = bits == 8 || bits == 16;
  if (channels == 1) {
    if (!usable_bits) return fail(6, "mono, but not 8 or 16 bits per sample");
    format = bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return {};
  }
  if (channels == 2) {
    if (!usable_bits) return fail(7, "stereo, but not 8 or 16 bits per sample");
    format = bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    return {};
  }
  return fail(8, "neither mono nor stereo");
}

// Reads the data of an open file whose whole length is `file_bytes`.
WavOutcome read_open_file(SNDFILE* file, const SF_INFO& info, sf_count_t file_bytes, WavSamples& out) {
  if (!is_wav_container(info.format)) return fail(1, "not a WAV file");
  if (info.channels < 1) return fail(2, "its data format cannot be read");
  const int bits = linear_pcm_bits(info.format & SF_FORMAT_SUBMASK);
  if (bits == 0) return fail(3, "its data are not linear PCM");
  if (info.frames < 0 || info.frames == SF_COUNT_MAX) return fail(4, "its data length cannot be read");
  if (info.samplerate <= 0) return fail(5, "its duration cannot be worked out");
  int format = 0;
  if (const WavOutcome refused = choose_al_format(info.channels, bits, format); refused.status) return refused;

  // Every frame takes at least one byte of the file, so this bound also keeps the product small.
  const sf_count_t frame_bytes = static_cast<sf_count_t>(info.channels) * (bits / 8);
  if (info.frames > file_bytes) return fail(9, "its data length exceeds the file");
  const sf_count_t byte_count = info.frames * frame_bytes;
  if (byte_count > file_bytes) return fail(9, "its data length exceeds the file");
  if (byte_count > INT_MAX) return fail(11, "its data are longer than 2 GiB");

  auto* block = static_cast<unsigned char*>(std::malloc(byte_count > 0 ? byte_count : 1));
  if (!block) return fail(9, "the sample block cannot be allocated");
  const sf_count_t got = byte_count > 0 ? sf_read_raw(file, block, byte_count) : 0;
  if (got < 0 || (got == 0 && byte_count > 0 && sf_error(file) != SF_ERR_NO_ERROR)) {
    std::free(block);
    return fail(10, "reading its data failed");
  }
  if (got != byte_count) {
    std::free(block);
    return fail(11, "fewer bytes were read than its data length");
  }
  out.format = format;
  out.data = block;
  out.size = static_cast<int>(byte_count);
  out.frequency = info.samplerate;
  out.duration = static_cast<double>(info.frames) / info.samplerate;
  return {};
}

WavOutcome read_and_close(SNDFILE* file, const SF_INFO& info, sf_count_t file_bytes, WavSamples& out) {
  const WavOutcome outcome = read_open_file(file, info, file_bytes, out);
  sf_close(file);
  return outcome;
}

// libsndfile's virtual I/O over a byte range in memory.
struct MemoryFile {
  const unsigned char* bytes;
  sf_count_t length;
  sf_count_t position;
};

sf_count_t memory_length(void* user) { return static_cast<MemoryFile*>(user)->length; }
sf_count_t memory_tell(void* user) { return static_cast<MemoryFile*>(user)->position; }

sf_count_t memory_seek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  const sf_count_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? m->length : 0;
  const sf_count_t target = base + offset;
  if (target < 0 || target > m->length) return -1;
  m->position = target;
  return target;
}

sf_count_t memory_read(void* dest, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  const sf_count_t left = m->length - m->position;
  const sf_count_t n = count < left ? count : left;
  if (n <= 0) return 0;
  std::memcpy(dest, m->bytes + m->position, static_cast<std::size_t>(n));
  m->position += n;
  return n;
}

sf_count_t memory_write(const void*, sf_count_t, void*) { return 0; }

}  // namespace

// The descriptor is opened without blocking and must be a regular file, so a FIFO in place of
// a sound is refused at once; libsndfile then reads that very file.
WavOutcome read_wav_file(const char* path, WavSamples& samples) {
  int fd = -1;
  std::string why;
  if (open_regular_file(path, &fd, &why) != OpenResult::kOpened) return fail(1, "the file cannot be opened");
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    close(fd);
    return fail(1, "the file cannot be opened");
  }
  SF_INFO info{};
  SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);  // the descriptor stays ours to close
  const WavOutcome outcome = file ? read_and_close(file, info, status.st_size, samples)
                                  : fail(1, "the file cannot be opened as an audio file");
  close(fd);
  return outcome;
}

WavOutcome read_wav_memory(const void* bytes, std::size_t length, WavSamples& samples) {
  SF_VIRTUAL_IO io{memory_length, memory_seek, memory_read, memory_write, memory_tell};
  MemoryFile memory{static_cast<const unsigned char*>(bytes), static_cast<sf_count_t>(length), 0};
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
  if (!file) return fail(1, "the bytes cannot be opened as an audio file");
  return read_and_close(file, info, memory.length, samples);
}
