// Particle effects: an effect file (".vfx") holds emitters, each with its own small texture
// and spawning, motion and colour settings. Effects draw relative to the current model-view.
#pragma once

#include <GL/gl.h>

#include <list>

namespace VFX {
// Registers the viewer's coordinates; nothing draws from them (particles face the screen).
void SetWatcher(float* x, float* y, float* z);
}

class VortexParticlesFX;  // the emitter, defined with the simulation

class VortexFX {
 public:
  VortexFX();
  ~VortexFX();
  VortexFX(const VortexFX&) = delete;
  VortexFX& operator=(const VortexFX&) = delete;

  // Replaces the emitters with those of the file; false when it cannot be used.
  bool load(const char* path);
  void render(float x, float y, float z, float scale, float dt);
  void reset();

  // Live particles over all emitters, and the number of emitters (tests, soak).
  std::size_t particle_count() const;
  std::size_t emitter_count() const;

  std::list<VortexParticlesFX>* emitters;
};

extern VortexFX sleep_fx;
extern VortexFX smoke_fx;
