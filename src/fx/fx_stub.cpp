// Placeholder until the particle subsystem lands: effects are empty.
#include <list>

#include "fx/vortex_fx.h"

// Lets callers link and run without effects: loading fails, drawing and resetting do nothing, and
// both counts stay zero.
class VortexParticlesFX {};

VortexFX sleep_fx;
VortexFX smoke_fx;

namespace VFX {
void SetWatcher(float*, float*, float*) {}
}
VortexFX::VortexFX() : emitters(new std::list<VortexParticlesFX>) {}
VortexFX::~VortexFX() { delete emitters; }
// Fails for any path without opening it or printing a cause.
bool VortexFX::load(const char*) { return false; }
void VortexFX::render(float, float, float, float, float) {}
void VortexFX::reset() {}
std::size_t VortexFX::particle_count() const { return 0; }
std::size_t VortexFX::emitter_count() const { return 0; }
