// The ".vfx" reader: "VFX", "ver: 2", then emitter blocks whose keys come in a fixed order.
// Key words are matched literally by fscanf; white space between items is free.
#include "fx/vfx_file.h"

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

bool count_within(const char* key, int value, std::string& why) {
  if (value >= 0 && value <= kVfxMaxParticles) return true;
  why = std::string(key) + " " + std::to_string(value) + " outside 0.." + std::to_string(kVfxMaxParticles);
  return false;
}

bool seconds_within(const char* key, const float (&values)[2], float most, std::string& why) {
  for (float v : values) {
    if (std::isfinite(v) && v >= 0 && v <= most) continue;
    why = std::string(key) + " " + std::to_string(v) + " outside 0.." + std::to_string(static_cast<int>(most)) + " s";
    return false;
  }
  return true;
}

// The values that decide how many particles live and how often they come.
bool within_bounds(const VortexParticlesFX& e, std::string& why) {
  return count_within("particles_limit", e.particles_limit, why) &&
         count_within("spawn_particles", e.spawn_particles[0], why) &&
         count_within("spawn_particles", e.spawn_particles[1], why) &&
         seconds_within("spawn_time", e.spawn_time, kVfxMaxSpawnTime, why) &&
         seconds_within("particles_timelife", e.particles_timelife, kVfxMaxLifetime, why);
}

bool read_block(std::FILE* f, std::uint64_t file_bytes, VfxEmitterDescription& d, std::string& why) {
  if (!read_texture(f, file_bytes, d, why)) return false;
  if (const char* key = read_settings(f, d.emitter)) {
    why = std::string("no \"") + key + "\" where it belongs";
    return false;
  }
  return within_bounds(d.emitter, why);
}

}  // namespace

bool parse_vfx(std::FILE* file, std::uint64_t file_bytes, std::vector<VfxEmitterDescription>& out, std::string& why) {
  out.clear();
  if (!magic_matches(file)) {
    why = "does not start with \"VFX\"";
    return false;
  }
  const int version = read_version(file);
  if (version != kVersion) {
    why = "version " + std::to_string(version) + ", expected " + std::to_string(kVersion);
    return false;
  }
  int live_particles = 0;  // the sum of the emitters' limits, each within the bound
  while (!at_end(file)) {
    if (out.size() == static_cast<std::size_t>(kVfxMaxEmitters)) {
      why = "more than " + std::to_string(kVfxMaxEmitters) + " emitters";
      return false;
    }
    out.emplace_back();
    if (!read_block(file, file_bytes, out.back(), why)) {
      why = "emitter " + std::to_string(out.size()) + ": " + why;
      return false;
    }
    live_particles += out.back().emitter.particles_limit;
    if (live_particles > kVfxMaxParticles) {
      why = "the emitters' particles_limit add up to more than " + std::to_string(kVfxMaxParticles);
      return false;
    }
  }
  return true;
}
