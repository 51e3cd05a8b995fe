// Cost of one home-scene frame in a real 300 x 300 window: a bare clear and swap, the scene
// drawn with whole quads, and the scene with cropped sprites. Prints milliseconds per frame.
// Run it in the folder of the runtime files: cd build/assets && ../bench/home_frame_cost [frames]
#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/app.h"
#include "engine/engine.h"
#include "engine/input_state.h"
#include "home/owl_behaviour.h"
#include "home/render.h"
#include "home/sprite_crop.h"
#include "platform/local_time.h"

namespace {

constexpr int kWindowSize = 300;
constexpr int kRounds = 5;

void begin_frame() {
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  PushScreenSpace();
  glEnable(GL_TEXTURE_2D);
}

void end_frame() {
  PopScreenSpace();
  glFlush();
  glFinish();
  glutSwapBuffers();
}

enum class Variant { kBare, kWholeQuads, kCropped };

void one_frame(Variant v) {
  begin_frame();
  if (v != Variant::kBare) {
    set_sprite_cropping(v == Variant::kCropped);
    FrameInput input;
    input.dt = 1.0f / 60;  // the owl moves as at 60 frames per second
    input.now = local_time_now();
    Render(input);
  }
  end_frame();
}

// Milliseconds per frame over `frames` frames, after a few unmeasured ones.
double measure(Variant v, int frames) {
  for (int i = 0; i < 10; ++i) one_frame(v);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) one_frame(v);
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / frames;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  glutInit(&argc, argv);
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
  glutInitWindowSize(kWindowSize, kWindowSize);
  glutCreateWindow("Pennuzzo Assistant frame cost");
  reshape(kWindowSize, kWindowSize);
  init();
  std::printf("renderer: %s, %d frames per measurement, median of %d rounds\n",
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)), frames, kRounds);
  std::vector<double> bare, whole, cropped;
  for (int round = 0; round < kRounds; ++round) {
    bare.push_back(measure(Variant::kBare, frames));
    whole.push_back(measure(Variant::kWholeQuads, frames));
    cropped.push_back(measure(Variant::kCropped, frames));
  }
  std::printf("bare clear + swap     %.3f ms/frame\n", median(bare));
  std::printf("scene, whole quads    %.3f ms/frame\n", median(whole));
  std::printf("scene, cropped        %.3f ms/frame\n", median(cropped));
  return 0;
}
