// The effect: loading a ".vfx" file into emitters with their textures, and passing each frame
// and each reset on to the emitters in file order.
#include "fx/vortex_fx.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fx/vfx_file.h"
#include "platform/regular_file.h"

VortexFX sleep_fx;
VortexFX smoke_fx;

namespace {

std::uint64_t file_size(std::FILE* f) {
  struct stat info {};
  if (fstat(fileno(f), &info) != 0 || info.st_size < 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

void refuse(const char* path, const std::string& why) {
  std::fprintf(stderr, "pennuzzo: effect \"%s\" refused: %s\n", path, why.c_str());
}

GLuint create_texture(const VfxEmitterDescription& d) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, d.emitter.texture_width, d.emitter.texture_height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, d.pixels.empty() ? nullptr : d.pixels.data());
  return name;
}

}  // namespace

// The whole file is parsed before anything changes, so a refused file keeps the old emitters.
// The old emitters' textures stay with the graphics library.
bool VortexFX::load(const char* path) {
  std::string cause;
  OpenResult opened = OpenResult::kMissing;
  std::FILE* f = fopen_regular_file(path, &cause, &opened);
  if (!f) {
    refuse(path, opened == OpenResult::kNotRegular ? cause : "cannot open the file");
    return false;
  }
  std::vector<VfxEmitterDescription> blocks;
  std::string why, capped;
  const bool parsed = parse_vfx(f, file_size(f), blocks, why, capped);
  std::fclose(f);
  if (!parsed) {
    refuse(path, why);
    return false;
  }
  if (!capped.empty())
    std::fprintf(stderr, "pennuzzo: effect \"%s\" kept within its bounds: %s\n", path, capped.c_str());
  emitters.clear();
  for (VfxEmitterDescription& block : blocks) {
    block.emitter.texture = create_texture(block);
    block.emitter.active = true;
    emitters.push_back(block.emitter);
  }
  return true;
}

void VortexFX::render(float x, float y, float z, float scale, float dt) {
  for (VortexParticlesFX& emitter : emitters) emitter.render(x, y, z, scale * 0.5f, dt);
}

void VortexFX::reset() {
  for (VortexParticlesFX& emitter : emitters) emitter.reset();
}

std::size_t VortexFX::particle_count() const {
  std::size_t count = 0;
  for (const VortexParticlesFX& emitter : emitters) count += emitter.particles.size();
  return count;
}

std::size_t VortexFX::emitter_count() const { return emitters.size(); }
