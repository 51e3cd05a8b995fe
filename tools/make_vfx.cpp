// make_vfx: writes a ".vfx" effect file from an effect source (assets/fx/*.fx). The source
// lists each emitter's keys in the file's order; its "texture:" line names a small picture
// that is drawn here procedurally ("letter_z", "puff") and written as decimal RGBA rows.
// Usage: make_vfx source.fx output.vfx
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The keys after "texture:", in the order the loader reads them.
const std::vector<std::string> kSettingKeys = {"particles_limit:",
                                               "spawn_time:",
                                               "spawn_particles:",
                                               "spawn_position:",
                                               "spawn_direction:",
                                               "particles_acceleration:",
                                               "particles_rotation:",
                                               "particle_random_rot:",
                                               "particles_speed:",
                                               "particles_timelife:",
                                               "particles_scale:",
                                               "particles_color_start:",
                                               "particles_color_end:",
                                               "billboarding:",
                                               "time_delay:",
                                               "time_step:",
                                               "loop:"};

struct Colour {
  float r = 1, g = 1, b = 1;
};

// A picture in straight alpha, row 0 at the top (as drawn).
struct Picture {
  int width = 0, height = 0;
  std::vector<float> rgba;  // 0..1
};

float smoothstep(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

float segment_distance(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// A shape gives coverage (alpha) and a colour factor per channel (times the tint) at a point
// of the unit square (u right, v down).
struct Sample {
  float alpha = 0;
  float r = 1, g = 1, b = 1;
};
using Shape = std::function<Sample(float u, float v)>;

// A rounded "z": top bar, diagonal, bottom bar as one stroke with round ends and joints, a
// soft edge and a faint glow around it; the core is the tint, the glow a deeper lavender.
Sample letter_z(float u, float v) {
  const float l = 0.22f, r = 0.78f, t = 0.24f, b = 0.76f, half_width = 0.08f;
  const float d = std::min(
      {segment_distance(u, v, l, t, r, t), segment_distance(u, v, r, t, l, b), segment_distance(u, v, l, b, r, b)});
  const float core = smoothstep(half_width + 0.04f, half_width - 0.02f, d);
  const float glow = 0.35f * std::exp(-(d * d) / 0.01f) * smoothstep(0.5f, 0.32f, std::hypot(u - 0.5f, v - 0.5f));
  Sample s;
  s.alpha = std::max(core, glow);
  s.r = 0.78f + 0.22f * core;
  s.g = 0.70f + 0.30f * core;
  s.b = 1;
  return s;
}

// Density of a soft puff: overlapping round lumps, densest in the middle.
float puff_density(float u, float v) {
  struct Lump {
    float x, y, radius, weight;
  };
  static const Lump kLumps[] = {{0.50f, 0.53f, 0.20f, 1.0f},  {0.33f, 0.45f, 0.13f, 0.8f}, {0.64f, 0.38f, 0.13f, 0.8f},
                                {0.67f, 0.62f, 0.13f, 0.75f}, {0.36f, 0.66f, 0.12f, 0.7f}, {0.49f, 0.30f, 0.11f, 0.7f}};
  float density = 0;
  for (const Lump& lump : kLumps) {
    const float dx = u - lump.x, dy = v - lump.y;
    density += lump.weight * std::exp(-(dx * dx + dy * dy) / (lump.radius * lump.radius));
  }
  return density;
}

// A soft round puff lit from the top left, fading to nothing well inside the square so linear
// filtering never wraps an edge.
Sample puff(float u, float v) {
  const float density = puff_density(u, v);
  const float toward_light = puff_density(u - 0.05f, v - 0.05f);
  const float fade = smoothstep(0.49f, 0.30f, std::hypot(u - 0.5f, v - 0.5f));
  Sample s;
  s.alpha = 0.72f * (1 - std::exp(-2.0f * density)) * fade;
  const float light = std::clamp(0.84f + 0.5f * (density - toward_light), 0.7f, 1.0f);
  s.r = s.g = light;
  s.b = std::min(1.0f, light + 0.04f);
  return s;
}

// Draws a shape with 4 x 4 samples per pixel; the colour of faint samples stays the shape's,
// so filtering never darkens the soft edges.
Picture draw(const Shape& shape, int width, int height, Colour tint) {
  constexpr int kSub = 4;
  Picture p;
  p.width = width;
  p.height = height;
  p.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float alpha = 0, r = 0, g = 0, b = 0, plain_r = 0, plain_g = 0, plain_b = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          const Sample s = shape((x + (sx + 0.5f) / kSub) / width, (y + (sy + 0.5f) / kSub) / height);
          alpha += s.alpha;
          r += s.r * s.alpha, g += s.g * s.alpha, b += s.b * s.alpha;
          plain_r += s.r, plain_g += s.g, plain_b += s.b;
        }
      const float n = kSub * kSub;
      float* out = &p.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      out[0] = tint.r * (alpha > 0 ? r / alpha : plain_r / n);
      out[1] = tint.g * (alpha > 0 ? g / alpha : plain_g / n);
      out[2] = tint.b * (alpha > 0 ? b / alpha : plain_b / n);
      out[3] = alpha / n;
    }
  return p;
}

int to_byte(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// The file's first row is drawn at the particle's bottom edge, so rows go bottom row first.
void write_texture(std::ostream& out, const Picture& p, int blend) {
  out << "texture: " << p.width << ' ' << p.height << ' ' << blend << '\n';
  for (int y = p.height - 1; y >= 0; --y) {
    for (int x = 0; x < p.width; ++x) {
      const float* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
      out << (x ? " " : "") << to_byte(px[0]) << ' ' << to_byte(px[1]) << ' ' << to_byte(px[2]) << ' '
          << to_byte(px[3]);
    }
    out << '\n';
  }
}

bool fail(const std::string& source, int line, const std::string& why) {
  std::fprintf(stderr, "make_vfx: %s:%d: %s\n", source.c_str(), line, why.c_str());
  return false;
}

bool texture_line(const std::string& rest, std::ostream& out) {
  std::istringstream in(rest);
  std::string name;
  int width = 0, height = 0, blend = 0, r = 0, g = 0, b = 0;
  if (!(in >> name >> width >> height >> blend >> r >> g >> b) || width < 1 || height < 1 || width > 64 || height > 64)
    return false;
  Shape shape;
  if (name == "letter_z") shape = letter_z;
  else if (name == "puff") shape = puff;
  else return false;
  write_texture(out, draw(shape, width, height, {r / 255.0f, g / 255.0f, b / 255.0f}), blend);
  return true;
}

// Copies the source's emitters into `out`, drawing each texture; checks the key order.
bool translate(const std::string& source, std::istream& in, std::ostream& out) {
  out << "VFX\nver: 2\n";
  std::string line;
  int number = 0;
  std::size_t next_key = kSettingKeys.size();  // index of the key expected next; size = block done
  bool want_texture = false;
  while (std::getline(in, line)) {
    ++number;
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    line = line.substr(start);
    if (line == "emitter") {
      if (want_texture || next_key != kSettingKeys.size()) return fail(source, number, "previous emitter unfinished");
      want_texture = true;
      continue;
    }
    if (want_texture) {
      if (line.rfind("texture:", 0) != 0 || !texture_line(line.substr(8), out))
        return fail(source, number, "expected \"texture: shape width height blend red green blue\"");
      want_texture = false;
      next_key = 0;
      continue;
    }
    if (next_key >= kSettingKeys.size() || line.rfind(kSettingKeys[next_key], 0) != 0)
      return fail(
          source, number,
          next_key < kSettingKeys.size() ? "expected \"" + kSettingKeys[next_key] + "\"" : "expected \"emitter\"");
    out << line << '\n';
    ++next_key;
  }
  if (want_texture || next_key != kSettingKeys.size()) return fail(source, number, "last emitter unfinished");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_vfx source.fx output.vfx\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "make_vfx: cannot read %s\n", argv[1]);
    return 1;
  }
  std::ostringstream text;
  if (!translate(argv[1], in, text)) return 1;
  std::ofstream out(argv[2], std::ios::binary);
  out << text.str();
  if (!out) {
    std::fprintf(stderr, "make_vfx: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
