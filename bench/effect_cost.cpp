// effect_cost: the drawing time of the largest effects a ".vfx" file may ask for (all the
// particles it may keep alive, in one emitter or spread over the most emitters, a full burst
// every frame in each, the longest lifetime), beside its floor
// measured in the same run: a frame that only clears and finishes. 60 frames/s leave 16.7 ms.
// Needs DISPLAY (make bench starts a private Xvfb). Usage: effect_cost [frames=600]
// Prints figures only; nothing here passes or fails.
#include <GL/freeglut.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fx/vfx_file.h"
#include "fx/vortex_fx.h"

namespace {

using Clock = std::chrono::steady_clock;

VortexParticlesFX largest_emitter(GLuint texture, int limit) {
  VortexParticlesFX e;
  e.texture = texture;
  e.texture_width = e.texture_height = 1;
  e.particles_limit = limit;
  e.spawn_particles[0] = e.spawn_particles[1] = kVfxMaxParticles;
  e.spawn_time[0] = e.spawn_time[1] = 0;
  e.particles_timelife[0] = e.particles_timelife[1] = kVfxMaxLifetime;
  e.particles_speed[0] = e.particles_speed[1] = 0.1f;
  e.spawn_direction[1] = {1, 1, 0};
  e.spawn_position[0] = {-1, -1, 0};
  e.spawn_position[1] = {1, 1, 0};
  e.particles_scale[0] = e.particles_scale[1] = 0.05f;
  e.loop = 1;
  e.active = true;
  return e;
}

void begin_frame() {
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 512, 0, 512, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// Milliseconds per frame of `draw`, each frame finished before the next.
template <typename Draw>
double ms_per_frame(int frames, Draw draw) {
  const auto start = Clock::now();
  for (int i = 0; i < frames; ++i) {
    begin_frame();
    draw();
    glFinish();
    glutSwapBuffers();
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
  glutInitWindowSize(300, 300);
  glutCreateWindow("effect_cost");
  glEnable(GL_TEXTURE_2D);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const unsigned char white[4] = {255, 255, 255, 128};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  const double floor = ms_per_frame(frames, [] {});
  std::printf("floor (clear and finish): %.2f ms per frame; a 60 frames/s frame is 16.67 ms\n", floor);
  for (const int emitters : {1, kVfxMaxEmitters}) {
    VortexFX fx;
    for (int i = 0; i < emitters; ++i) fx.emitters.push_back(largest_emitter(texture, kVfxMaxParticles / emitters));
    ms_per_frame(60, [&] { fx.render(256, 256, 0, 50, 1.0f / 60); });  // fill every emitter first
    const double ms = ms_per_frame(frames, [&] { fx.render(256, 256, 0, 50, 1.0f / 60); });
    std::printf("largest effect, %d emitter(s), %zu live particles: %.2f ms per frame, %.1f times the floor\n",
                emitters, fx.particle_count(), ms, ms / floor);
  }
  return 0;
}
