// Fuzz target: the ".vfx" parser (no GL) must never crash, and what it accepts must hold
// exactly width * height * 4 pixel bytes, never more than the input's size, and be brought
// within the values the scene can draw at full rate (particles, bursts, spawn times,
// lifetimes, emitters), saying so in one line whenever it changed one.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fx/vfx_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;  // fmemopen needs a non-empty buffer; an empty file has no magic
  std::vector<char> bytes(data, data + size);
  std::FILE* f = fmemopen(bytes.data(), bytes.size(), "r");
  if (!f) return 0;
  std::vector<VfxEmitterDescription> blocks;
  std::string why, capped;
  const bool ok = parse_vfx(f, size, blocks, why, capped);
  std::fclose(f);
  if (!ok && why.empty()) __builtin_trap();
  if (!ok) return 0;
  if (capped.find('\n') != std::string::npos) __builtin_trap();
  for (const VfxEmitterDescription& d : blocks) {
    const VortexParticlesFX& e = d.emitter;
    if (e.texture_width < 0 || e.texture_height < 0) __builtin_trap();
    if (d.pixels.size() != static_cast<std::size_t>(e.texture_width) * e.texture_height * 4) __builtin_trap();
    if (d.pixels.size() > size) __builtin_trap();
    if (e.particles_limit < 0 || e.particles_limit > kVfxMaxParticles) __builtin_trap();
    for (int burst : e.spawn_particles)
      if (burst < 0 || burst > kVfxMaxParticles) __builtin_trap();
    for (float t : e.spawn_time)
      if (!(t >= 0 && t <= kVfxMaxSpawnTime)) __builtin_trap();
    for (float t : e.particles_timelife)
      if (!(t >= 0 && t <= kVfxMaxLifetime)) __builtin_trap();
  }
  if (blocks.size() > static_cast<std::size_t>(kVfxMaxEmitters)) __builtin_trap();
  long live = 0;
  for (const VfxEmitterDescription& d : blocks) live += d.emitter.particles_limit;
  if (live > kVfxMaxParticles) __builtin_trap();
  return 0;
}
