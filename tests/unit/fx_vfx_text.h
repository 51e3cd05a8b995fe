// Small ".vfx" texts for the effect tests: a header and emitter blocks with one setting that
// tells the blocks apart.
#pragma once

#include <string>

inline std::string vfx_header(int version = 2) { return "VFX\nver: " + std::to_string(version) + "\n"; }

// `texture` is the text after "texture:": width, height, blend mode and the pixel values.
inline std::string vfx_block(const std::string& texture = "1 1 1 255 255 255 255", int particles_limit = 50) {
  return "texture: " + texture + "\n" + "particles_limit: " + std::to_string(particles_limit) +
         "\n"
         "spawn_time: 0.5 0.75\n"
         "spawn_particles: 2 5\n"
         "spawn_position: -1 -2 -3 1 2 3\n"
         "spawn_direction: 0 1 0 0.5 1 0\n"
         "particles_acceleration: 0.1 -0.2 0\n"
         "particles_rotation: -15 15\n"
         "particle_random_rot: 1\n"
         "particles_speed: 1.5 2.5\n"
         "particles_timelife: 3 4\n"
         "particles_scale: 0.25 0.5\n"
         "particles_color_start: 255 250 245 240 235 230\n"
         "particles_color_end: 10 20 30 40 50 300\n"
         "billboarding: 2\n"
         "time_delay: 0.125\n"
         "time_step: 1.5\n"
         "loop: 0\n";
}
