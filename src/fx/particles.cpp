// Emitters: bursts, motion, colour and fade of particles, and their fixed-function drawing.
// Every random choice is rand() % 101 used as a percentage between two bounds, so a seeded
// generator replays an effect exactly.
#include <GL/gl.h>

#include <climits>
#include <cmath>
#include <cstdlib>

#include "fx/vortex_fx.h"
#include "gfx/retained_frame.h"

namespace {

// Live particles and burst sizes never go beyond this, whatever an effect file asks: a
// negative particles_limit compares as a huge unsigned number.
constexpr unsigned kParticleCeiling = 65536;

// The particle square's texture coordinates, matching the vertex order of render_particle.
const GLfloat plane_txtcoord_buffer[12] = {0, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0};

float draw_between(float a, float b) {
  return VortexParticlesFX::rate_interpole(a, b, static_cast<float>(std::rand() % 101));
}

// Truncates toward zero, saturating where the value has no int (huge or not a number).
int truncate_to_int(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return INT_MAX;
  if (v <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(v);
}

// The lowest 8 bits of the value truncated toward zero (300 -> 44, -1 -> 255).
GLubyte colour_byte(float v) {
  if (!std::isfinite(v)) return 0;
  double low = std::fmod(std::trunc(static_cast<double>(v)), 256.0);
  if (low < 0) low += 256.0;
  return static_cast<GLubyte>(low);
}

unsigned live_limit(int particles_limit) {
  const unsigned limit = static_cast<unsigned>(particles_limit);
  return limit < kParticleCeiling ? limit : kParticleCeiling;
}

}  // namespace

float VortexParticlesFX::Vector3d::length() const { return std::sqrt(x * x + y * y + z * z); }

void VortexParticlesFX::Vector3d::normalize() {
  const float l = length();
  if (l == 0) return;
  x /= l;
  y /= l;
  z /= l;
}

bool dead_particle(const VortexParticlesFX::Particle& particle) { return particle.life <= 0; }

float VortexParticlesFX::rate_interpole(float a, float b, float rate) { return b / 100 * rate + a - a / 100 * rate; }

float VortexParticlesFX::get_rate(float value, float total) {
  float rate = value * 100 / total;
  if (rate < 0) rate = 0;
  if (rate > 100) rate = 100;
  return rate;
}

void VortexParticlesFX::reset() {
  particles.clear();
  spawn_clock = 0;
  age = 0;
  emit_time = 0;
  first_spawn = true;
}

void VortexParticlesFX::render(float x, float y, float z, float scale, float dt) {
  if (!advance_clocks(x, y, z, dt)) return;
  if (burst_due()) burst(scale);
  prepare_drawing();
  particles.remove_if(dead_particle);
  for (Particle& p : particles) {
    step_particle(p, scale, dt);
    draw_particle(p);
  }
  restore_drawing();
}

// False while inactive or still within the start delay: nothing moves or draws then.
bool VortexParticlesFX::advance_clocks(float x, float y, float z, float dt) {
  if (!active) return false;
  origin = {x, y, z};
  spawn_clock += dt;
  age += dt;
  if (age < time_delay) return false;
  emit_time += dt;
  return true;
}

bool VortexParticlesFX::burst_due() const {
  return (emit_time <= time_step || loop != 0) && (spawn_clock >= spawn_interval || first_spawn);
}

void VortexParticlesFX::burst(float scale) {
  spawn_interval = draw_between(spawn_time[0], spawn_time[1]);
  burst_count =
      truncate_to_int(draw_between(static_cast<float>(spawn_particles[0]), static_cast<float>(spawn_particles[1])));
  if (burst_count < 1) burst_count = 1;
  spawn_clock = 0;
  first_spawn = false;
  spawn_particle(2 * scale);
}

void VortexParticlesFX::spawn_particle(float s) {
  const unsigned count = static_cast<unsigned>(burst_count) < kParticleCeiling ? burst_count : kParticleCeiling;
  for (unsigned i = 0; i < count; ++i) {
    const Particle p = new_particle(s);  // the draws are spent even when the list is full
    if (particles.size() < live_limit(particles_limit)) particles.push_back(p);
  }
}

// Sixteen draws, in this order: offset x y z, angle, direction x y z, speed, lifetime, size,
// start red green blue, end red green blue.
VortexParticlesFX::Particle VortexParticlesFX::new_particle(float s) {
  Particle p;
  p.position.x = 2 * s * draw_between(spawn_position[0].x, spawn_position[1].x) + origin.x;
  p.position.y = 2 * s * draw_between(spawn_position[0].y, spawn_position[1].y) + origin.y;
  p.position.z = 2 * s * draw_between(spawn_position[0].z, spawn_position[1].z) + origin.z;
  p.rotation = draw_between(particles_rotation[0], particles_rotation[1]);
  Vector3d direction;
  direction.x = draw_between(spawn_direction[0].x, spawn_direction[1].x);
  direction.y = draw_between(spawn_direction[0].y, spawn_direction[1].y);
  direction.z = draw_between(spawn_direction[0].z, spawn_direction[1].z);
  direction.normalize();
  const float speed = draw_between(particles_speed[0], particles_speed[1]) * s;
  p.velocity = {direction.x * speed, direction.y * speed, direction.z * speed};
  p.lifetime = p.life = draw_between(particles_timelife[0], particles_timelife[1]);
  p.half_size = draw_between(particles_scale[0], particles_scale[1]) * s;
  for (int c = 0; c < 3; ++c) p.color_start[c] = draw_between(particles_color_start[0][c], particles_color_start[1][c]);
  for (int c = 0; c < 3; ++c) p.color_end[c] = draw_between(particles_color_end[0][c], particles_color_end[1][c]);
  return p;
}

void VortexParticlesFX::step_particle(Particle& p, float scale, float dt) const {
  p.velocity.x += particles_acceleration.x * dt * scale;
  p.velocity.y += particles_acceleration.y * dt * scale;
  p.velocity.z += particles_acceleration.z * dt * scale;
  p.position.x += p.velocity.x * dt;
  p.position.y += p.velocity.y * dt;
  p.position.z += p.velocity.z * dt;
  p.life -= dt;
}

void VortexParticlesFX::prepare_drawing() const {
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glBlendFunc(GL_SRC_ALPHA, texture_blend == 0 ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  glBindTexture(GL_TEXTURE_2D, texture);
}

void VortexParticlesFX::restore_drawing() {
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Colour runs from the end colour (rate 0, death) to the start colour (rate 100, birth);
// opacity from 0 to 255 the same way.
void VortexParticlesFX::draw_particle(const Particle& p) const {
  const float rate = get_rate(p.life, p.lifetime);
  // clang-format off
  glPushMatrix();
    glTranslatef(p.position.x, p.position.y, p.position.z);
    const float angle = particle_random_rot == 0 ? p.rotation : static_cast<float>(std::rand() % 360);
    glRotatef(angle, 0, 0, 1);
    glColor4ub(colour_byte(rate_interpole(p.color_end[0], p.color_start[0], rate)),
               colour_byte(rate_interpole(p.color_end[1], p.color_start[1], rate)),
               colour_byte(rate_interpole(p.color_end[2], p.color_start[2], rate)),
               colour_byte(rate_interpole(0, 255, rate)));
    render_particle(p.half_size);
    glColor4ub(255, 255, 255, 255);
  glPopMatrix();
  // clang-format on
}

// Two triangles over (-h, -h)..(h, h); the vertex array is left enabled.
void VortexParticlesFX::render_particle(float h) {
  const GLfloat vertices[18] = {-h, h, 0, -h, -h, 0, h, h, 0, h, h, 0, h, -h, 0, -h, -h, 0};
  DrawVertexArrays(GL_TRIANGLES, vertices, plane_txtcoord_buffer, 6);
}
