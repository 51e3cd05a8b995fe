// The ".vfx" effect file, read with C formatted input into plain emitter settings and pixel
// bytes. No GL here: textures are created by VortexFX::load, so the parser runs (and is
// fuzzed) without a graphics context.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fx/vortex_fx.h"

// What one effect may keep, so that its particles stay cheap to draw at the full frame rate
// and its memory bounded (bench/effect_cost measures the largest): the live particles of all
// its emitters together, and any one burst, at most kVfxMaxParticles; times between bursts
// and lifetimes between 0 and the given seconds; the first kVfxMaxEmitters blocks. A file
// asking for more is not refused: its values are brought within these bounds, and a
// negative particles_limit (no limit, as the emitter reads it) asks for the most.
inline constexpr int kVfxMaxParticles = 128;
inline constexpr int kVfxMaxEmitters = 8;
inline constexpr float kVfxMaxSpawnTime = 3600;
inline constexpr float kVfxMaxLifetime = 3600;

// One block of the file: the emitter's settings (texture name 0, inactive) and its texture's
// bytes, texture_width * texture_height * 4 of them, first row first.
struct VfxEmitterDescription {
  VortexParticlesFX emitter;
  std::vector<unsigned char> pixels;
};

// Reads the whole file from its start. `file_bytes` is the file's size: no texture may ask
// for more pixel values than the bytes left can hold (each value needs a digit). On failure
// returns false and puts a one-line cause in `why`; `out` is then unspecified.
// A block that stops matching the format, or a negative or oversized texture, refuses the
// whole file, so a damaged file never replaces a loaded effect. On success `capped` says in
// one line which values were brought within the bounds above ("" when none was).
bool parse_vfx(std::FILE* file, std::uint64_t file_bytes, std::vector<VfxEmitterDescription>& out, std::string& why,
               std::string& capped);
