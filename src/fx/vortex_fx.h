// Particle effects: an effect file (".vfx") holds emitters, each with its own small texture
// and spawning, motion and colour settings. Effects draw relative to the current model-view.
// The file format is read in fx/vfx_file.h; this header holds the emitters and the effect.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <list>

// One emitter: spawns bursts of textured particles and moves, tints, fades and retires them.
// Every setting from the file is a pair of bounds; each particle draws its own value between
// them with rand() % 101 as a percentage. Times are effect time (the sum of the dt given).
class VortexParticlesFX {
 public:
  struct Vector3d {
    float x = 0, y = 0, z = 0;
    float length() const;
    void normalize();  // leaves a zero-length vector unchanged
  };

  struct Particle {
    Vector3d position;   // effect coordinates
    Vector3d velocity;   // per unit of effect time
    float rotation = 0;  // degrees about the axis facing the viewer
    float life = 0;
    float lifetime = 0;
    float half_size = 0;
    float color_start[3] = {0, 0, 0};  // 0 to 255 (file values are kept unclamped)
    float color_end[3] = {0, 0, 0};
  };

  // One frame: burst if due, move and age every particle, draw them. `scale` is half the
  // effect's size factor.
  void render(float x, float y, float z, float scale, float dt);
  // Drops every particle and restarts the clocks; settings and spawn_interval stay.
  void reset();
  // One burst of burst_count particles at size factor s.
  void spawn_particle(float s);

  // The value `rate` percent of the way from a to b (single precision, in this order:
  // b / 100 * rate + a - a / 100 * rate).
  static float rate_interpole(float a, float b, float rate);
  // value * 100 / total, clamped to 0..100.
  static float get_rate(float value, float total);

  // Draws a square of half-size h with the bound texture and current colour.
  static void render_particle(float h);

  int texture_width = 0, texture_height = 0;
  GLuint texture = 0;
  int texture_blend = 0;  // 0 additive, other alpha blending
  int particle_random_rot = 0;
  int loop = 1;
  int particles_limit = 999;  // compared as unsigned against the live count
  float spawn_interval = 0.02f;
  float spawn_time[2] = {0.02f, 0.02f};
  int burst_count = 1;
  int spawn_particles[2] = {1, 1};
  Vector3d origin;
  Vector3d spawn_position[2];
  Vector3d spawn_direction[2];
  Vector3d particles_acceleration;
  float particles_rotation[2] = {0, 0};
  float particles_speed[2] = {0, 0};
  float particles_timelife[2] = {0, 0};
  float particles_scale[2] = {1, 1};
  float particles_color_start[2][3] = {{255, 255, 255}, {255, 255, 255}};
  float particles_color_end[2][3] = {{255, 255, 255}, {255, 255, 255}};
  int billboarding = 3;
  bool active = false;
  float time_delay = 0;
  float time_step = 0;
  float spawn_clock = 0;
  float age = 0;
  float emit_time = 0;
  bool first_spawn = true;
  std::list<Particle> particles;  // oldest first

 private:
  bool advance_clocks(float x, float y, float z, float dt);
  bool burst_due() const;
  void burst(float scale);
  Particle new_particle(float s);
  void step_particle(Particle& p, float scale, float dt) const;
  void prepare_drawing() const;
  void draw_particle(const Particle& p) const;
  static void restore_drawing();
};

bool dead_particle(const VortexParticlesFX::Particle& particle);

// A whole effect: its emitters in file order, later ones drawn over earlier ones.
// Never fails to draw: an effect whose file did not load is empty and draws nothing.
class VortexFX {
 public:
  // Replaces the emitters with those of the file; false (emitters kept, one line on stderr)
  // when it cannot be used. A file asking for more than an effect keeps loads within the
  // bounds of fx/vfx_file.h, with one line on stderr. Needs a GL context: it creates the
  // emitters' textures.
  bool load(const char* path);
  void render(float x, float y, float z, float scale, float dt);
  void reset();

  // Live particles over all emitters, and the number of emitters (tests, soak).
  std::size_t particle_count() const;
  std::size_t emitter_count() const;

  std::list<VortexParticlesFX> emitters;
};

extern VortexFX sleep_fx;
extern VortexFX smoke_fx;
