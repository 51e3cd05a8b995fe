// The ".vfx" reader: "VFX", "ver: 2", then emitter blocks whose keys come in a fixed order.
// Key words are matched literally by fscanf; white space between items is free.
#include "fx/vfx_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

constexpr int kVersion = 2;

bool magic_matches(std::FILE* f) {
  char magic[3] = {};
  return std::fread(magic, 1, 3, f) == 3 && magic[0] == 'V' && magic[1] == 'F' && magic[2] == 'X';
}

int read_version(std::FILE* f) {
  int version = -1;
  if (std::fscanf(f, " ver:%d", &version) != 1) return -1;
  return version;
}

// Skips white space; true when nothing but white space was left.
bool at_end(std::FILE* f) {
  int c = 0;
  do c = std::getc(f);
  while (c != EOF && std::isspace(c));
  if (c == EOF) return true;
  std::ungetc(c, f);
  return false;
}

std::uint64_t bytes_left(std::FILE* f, std::uint64_t file_bytes) {
  const long at = std::ftell(f);
  if (at < 0 || static_cast<std::uint64_t>(at) >= file_bytes) return 0;
  return file_bytes - static_cast<std::uint64_t>(at);
}

// The texture line and its pixel values, each cut to its lowest 8 bits.
bool read_texture(std::FILE* f, std::uint64_t file_bytes, VfxEmitterDescription& d, std::string& why) {
  VortexParticlesFX& e = d.emitter;
  if (std::fscanf(f, " texture:%d %d %d", &e.texture_width, &e.texture_height, &e.texture_blend) != 3) {
    why = "no \"texture:\" line with width, height and blend mode";
    return false;
  }
  if (e.texture_width < 0 || e.texture_height < 0) {
    why = "negative texture size " + std::to_string(e.texture_width) + " x " + std::to_string(e.texture_height);
    return false;
  }
  // Both sizes are below 2^31, so the product fits; every value needs at least one byte.
  const std::uint64_t cells =
      static_cast<std::uint64_t>(e.texture_width) * static_cast<std::uint64_t>(e.texture_height);
  const std::uint64_t left = bytes_left(f, file_bytes);
  if (cells > left / 4) {
    why = "texture " + std::to_string(e.texture_width) + " x " + std::to_string(e.texture_height) +
          " needs more pixel values than the " + std::to_string(left) + " bytes left can hold";
    return false;
  }
  d.pixels.resize(cells * 4);
  for (std::uint64_t i = 0; i < cells * 4; ++i) {
    int value = 0;
    if (std::fscanf(f, "%d", &value) != 1) {
      why = "pixel value " + std::to_string(i) + " unreadable";
      return false;
    }
    d.pixels[i] = static_cast<unsigned char>(value);
  }
  return true;
}

// Keys 2 to 18, in their fixed order. Returns the first key that did not match, or nullptr.
const char* read_settings(std::FILE* f, VortexParticlesFX& e) {
  if (std::fscanf(f, " particles_limit:%d", &e.particles_limit) != 1) return "particles_limit:";
  if (std::fscanf(f, " spawn_time:%f%f", &e.spawn_time[0], &e.spawn_time[1]) != 2) return "spawn_time:";
  if (std::fscanf(f, " spawn_particles:%d%d", &e.spawn_particles[0], &e.spawn_particles[1]) != 2)
    return "spawn_particles:";
  if (std::fscanf(f, " spawn_position:%f%f%f%f%f%f", &e.spawn_position[0].x, &e.spawn_position[0].y,
                  &e.spawn_position[0].z, &e.spawn_position[1].x, &e.spawn_position[1].y, &e.spawn_position[1].z) != 6)
    return "spawn_position:";
  if (std::fscanf(f, " spawn_direction:%f%f%f%f%f%f", &e.spawn_direction[0].x, &e.spawn_direction[0].y,
                  &e.spawn_direction[0].z, &e.spawn_direction[1].x, &e.spawn_direction[1].y,
                  &e.spawn_direction[1].z) != 6)
    return "spawn_direction:";
  if (std::fscanf(f, " particles_acceleration:%f%f%f", &e.particles_acceleration.x, &e.particles_acceleration.y,
                  &e.particles_acceleration.z) != 3)
    return "particles_acceleration:";
  if (std::fscanf(f, " particles_rotation:%f%f", &e.particles_rotation[0], &e.particles_rotation[1]) != 2)
    return "particles_rotation:";
  if (std::fscanf(f, " particle_random_rot:%d", &e.particle_random_rot) != 1) return "particle_random_rot:";
  if (std::fscanf(f, " particles_speed:%f%f", &e.particles_speed[0], &e.particles_speed[1]) != 2)
    return "particles_speed:";
  if (std::fscanf(f, " particles_timelife:%f%f", &e.particles_timelife[0], &e.particles_timelife[1]) != 2)
    return "particles_timelife:";
  if (std::fscanf(f, " particles_scale:%f%f", &e.particles_scale[0], &e.particles_scale[1]) != 2)
    return "particles_scale:";
  float(&cs)[2][3] = e.particles_color_start;
  if (std::fscanf(f, " particles_color_start:%f%f%f%f%f%f", &cs[0][0], &cs[0][1], &cs[0][2], &cs[1][0], &cs[1][1],
                  &cs[1][2]) != 6)
    return "particles_color_start:";
  float(&ce)[2][3] = e.particles_color_end;
  if (std::fscanf(f, " particles_color_end:%f%f%f%f%f%f", &ce[0][0], &ce[0][1], &ce[0][2], &ce[1][0], &ce[1][1],
                  &ce[1][2]) != 6)
    return "particles_color_end:";
  if (std::fscanf(f, " billboarding:%d", &e.billboarding) != 1) return "billboarding:";
  if (std::fscanf(f, " time_delay:%f", &e.time_delay) != 1) return "time_delay:";
  if (std::fscanf(f, " time_step:%f", &e.time_step) != 1) return "time_step:";
  if (std::fscanf(f, " loop:%d", &e.loop) != 1) return "loop:";
  return nullptr;
}

// The values a file may ask beyond what the effect keeps, and what is kept instead, for the
// one line that tells.
class Caps {
 public:
  void note(int emitter, const char* key, const std::string& asked, const std::string& kept) {
    notes_.push_back("emitter " + std::to_string(emitter) + ": " + key + " " + asked + " -> " + kept);
  }
  void note_emitters_left_out(std::size_t blocks) {
    notes_.push_back(std::to_string(blocks) + " emitters, the first " + std::to_string(kVfxMaxEmitters) + " kept");
  }
  std::string line() const {
    std::string all;
    for (const std::string& n : notes_) all += (all.empty() ? "" : "; ") + n;
    return all;
  }

 private:
  std::vector<std::string> notes_;
};

std::string seconds_text(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

// Into 0..most; not a number counts as 0.
void clamp_seconds(int emitter, const char* key, float (&values)[2], float most, Caps& caps) {
  for (float& v : values) {
    const float kept = std::isnan(v) ? 0 : std::clamp(v, 0.0f, most);
    if (kept == v) continue;
    caps.note(emitter, key, seconds_text(v), seconds_text(kept));
    v = kept;
  }
}

// A burst beyond kVfxMaxParticles could never live; one below 0 is none.
void clamp_bursts(int emitter, int (&bursts)[2], Caps& caps) {
  for (int& b : bursts) {
    const int kept = std::clamp(b, 0, kVfxMaxParticles);
    if (kept == b) continue;
    caps.note(emitter, "spawn_particles", std::to_string(b), std::to_string(kept));
    b = kept;
  }
}

// What an emitter asks to keep alive, within what one effect may keep.
int asked_particles(int particles_limit) {
  return particles_limit < 0 ? kVfxMaxParticles : std::min(particles_limit, kVfxMaxParticles);
}

// The emitters share kVfxMaxParticles: each keeps what it asks up to one level, the highest
// at which they all fit, so an emitter asking little is never cut for one asking much.
void share_particles(std::vector<VfxEmitterDescription>& blocks, Caps& caps) {
  auto kept_at = [&](int level) {
    int sum = 0;
    for (const VfxEmitterDescription& d : blocks) sum += std::min(asked_particles(d.emitter.particles_limit), level);
    return sum;
  };
  int level = kVfxMaxParticles;
  while (kept_at(level) > kVfxMaxParticles) --level;
  int index = 0;
  for (VfxEmitterDescription& d : blocks) {
    ++index;
    int& limit = d.emitter.particles_limit;
    const int kept = std::min(asked_particles(limit), level);
    if (kept == limit) continue;
    caps.note(index, "particles_limit", std::to_string(limit), std::to_string(kept));
    limit = kept;
  }
}

void keep_within_bounds(std::vector<VfxEmitterDescription>& blocks, Caps& caps) {
  int index = 0;
  for (VfxEmitterDescription& d : blocks) {
    VortexParticlesFX& e = d.emitter;
    ++index;
    clamp_bursts(index, e.spawn_particles, caps);
    clamp_seconds(index, "spawn_time", e.spawn_time, kVfxMaxSpawnTime, caps);
    clamp_seconds(index, "particles_timelife", e.particles_timelife, kVfxMaxLifetime, caps);
  }
  share_particles(blocks, caps);
}

bool read_block(std::FILE* f, std::uint64_t file_bytes, VfxEmitterDescription& d, std::string& why) {
  if (!read_texture(f, file_bytes, d, why)) return false;
  if (const char* key = read_settings(f, d.emitter)) {
    why = std::string("no \"") + key + "\" where it belongs";
    return false;
  }
  return true;
}

}  // namespace

bool parse_vfx(std::FILE* file, std::uint64_t file_bytes, std::vector<VfxEmitterDescription>& out, std::string& why,
               std::string& capped) {
  out.clear();
  capped.clear();
  if (!magic_matches(file)) {
    why = "does not start with \"VFX\"";
    return false;
  }
  const int version = read_version(file);
  if (version != kVersion) {
    why = "version " + std::to_string(version) + ", expected " + std::to_string(kVersion);
    return false;
  }
  // Blocks past those kept are still read, so that a damaged one refuses the file; the
  // last one read is overwritten by the next.
  std::size_t blocks = 0;
  VfxEmitterDescription left_out;
  while (!at_end(file)) {
    const bool kept = out.size() < static_cast<std::size_t>(kVfxMaxEmitters);
    if (kept) out.emplace_back();
    ++blocks;
    if (!read_block(file, file_bytes, kept ? out.back() : left_out, why)) {
      why = "emitter " + std::to_string(blocks) + ": " + why;
      return false;
    }
  }
  Caps caps;
  keep_within_bounds(out, caps);
  if (blocks > out.size()) caps.note_emitters_left_out(blocks);
  capped = caps.line();
  return true;
}
