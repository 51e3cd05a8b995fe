// The home scene drawn for real and read back: which layers show in each pose, the pupils'
// displacement toward the pointer, the hat and the thought cloud, breathing, the particle
// effects' resets, and cropped drawing that leaves every pixel as whole quads draw it.
// Most tests draw textures made here, so they do not depend on the art.
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <list>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/program_state.h"
#include "calendar/calendar.h"
#include "calendar/event.h"
#include "engine/engine.h"
#include "engine/input_state.h"
#include "engine/texture.h"
#include "fx/vortex_fx.h"
#include "home/owl_behaviour.h"
#include "home/render.h"
#include "home/sprite_crop.h"
#include "platform/local_time.h"
#include "platform/pointer.h"
#include "platform/runtime_files.h"
#include "shared/state.h"
#include "support/gl_test_env.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kTexels = 100;  // test frames: 100 x 100 texels over the 500-unit owl frame

struct Colour {
  unsigned char r, g, b, a;
};
constexpr Colour kClear{0, 0, 0, 0};

// A texel rectangle (inclusive) of one colour.
struct Patch {
  int x0, y0, x1, y1;
  Colour colour;
};

// The texel rectangle of a test frame under a screen rectangle, for a layer drawn as the
// 500 x 500 owl frame at rest (screen = (21 + 5 x, 15 + 5 y) for texel (x, y)).
Patch frame_patch(float left, float bottom, float right, float top, Colour colour) {
  auto tx = [](float sx) { return static_cast<int>((sx - 21) / 5); };
  auto ty = [](float sy) { return static_cast<int>((sy - 15) / 5); };
  return {tx(left), ty(bottom), tx(right) - 1, ty(top) - 1, colour};
}

struct Pixels {
  std::vector<unsigned char> rgba;  // window rows bottom first, as GL reads them
};

Pixels read_window() {
  Pixels p;
  p.rgba.resize(kTestWindowSize * kTestWindowSize * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kTestWindowSize, kTestWindowSize, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
  return p;
}

// Weighted centre, in screen units, of the green light inside a screen box.
vector3f green_centroid(const Pixels& p, float left, float bottom, float right, float top) {
  double sum = 0, sx = 0, sy = 0;
  for (int row = 0; row < kTestWindowSize; ++row) {
    for (int col = 0; col < kTestWindowSize; ++col) {
      const float x = (col + 0.5f) * 512 / kTestWindowSize, y = (row + 0.5f) * 512 / kTestWindowSize;
      if (x < left || x > right || y < bottom || y > top) continue;
      const double w = p.rgba[(row * kTestWindowSize + col) * 4 + 1];
      sum += w;
      sx += w * x;
      sy += w * y;
    }
  }
  if (sum == 0) return {-1, -1, 0};
  return {static_cast<float>(sx / sum), static_cast<float>(sy / sum), 0};
}

class HomeScene : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = current_textures();
    forget_sprite_crops();
    set_sprite_cropping(true);
    reset_program_state();
    OwlState& s = owl_state();
    draw_random_starts(s);
    s.next_sq = s.next_ce = s.next_st = s.next_swap = 5000;  // no timer fires by itself
    input_ = input_at_screen(256, 30);
    point_pointer_at(-2000, 70);  // far left, at the height of the eyes
    glColor4f(1, 1, 1, 1);
  }
  void TearDown() override {
    set_textures(saved_);
    glDeleteTextures(static_cast<GLsizei>(made_.size()), made_.data());
    forget_sprite_crops();
    set_sprite_cropping(true);
    reset_program_state();
    smoke_fx.emitters.splice(smoke_fx.emitters.end(), parked_smoke_);
  }

  // The smoke's emitters are parked until the test ends, so no puff lies over the samples.
  void without_smoke() { parked_smoke_.splice(parked_smoke_.end(), smoke_fx.emitters); }

  struct SceneTextures {
    GLuint background, tree, eye_l, eye_r, hat, cloud, circle, notify_circle;
    GLuint owl[3], owl_ce[3], icns[9];
  };
  static SceneTextures current_textures() {
    SceneTextures t{background, tree, eye_l, eye_r, hat, cloud, circle, notify_circle, {}, {}, {}};
    std::copy(owl, owl + 3, t.owl);
    std::copy(owl_ce, owl_ce + 3, t.owl_ce);
    std::copy(icns, icns + 9, t.icns);
    return t;
  }
  static void set_textures(const SceneTextures& t) {
    background = t.background, tree = t.tree, eye_l = t.eye_l, eye_r = t.eye_r, hat = t.hat;
    cloud = t.cloud, circle = t.circle, notify_circle = t.notify_circle;
    std::copy(t.owl, t.owl + 3, owl);
    std::copy(t.owl_ce, t.owl_ce + 3, owl_ce);
    std::copy(t.icns, t.icns + 9, icns);
  }

  GLuint texture(int width, int height, Colour fill, std::initializer_list<Patch> patches = {},
                 GLint filter = GL_NEAREST) {
    std::vector<unsigned char> texels(width * height * 4);
    for (int i = 0; i < width * height; ++i) {
      texels[i * 4] = fill.r, texels[i * 4 + 1] = fill.g, texels[i * 4 + 2] = fill.b, texels[i * 4 + 3] = fill.a;
    }
    for (const Patch& p : patches) {
      for (int y = p.y0; y <= p.y1; ++y) {
        for (int x = p.x0; x <= p.x1; ++x) {
          unsigned char* t = &texels[(y * width + x) * 4];
          t[0] = p.colour.r, t[1] = p.colour.g, t[2] = p.colour.b, t[3] = p.colour.a;
        }
      }
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    made_.push_back(name);
    return name;
  }
  GLuint solid(Colour c) { return texture(1, 1, c); }

  // Black backdrop; every other layer of the scene, the menu icons included, transparent.
  void use_blank_scene() {
    background = solid({0, 0, 0, 255});
    const GLuint clear = solid(kClear);
    tree = eye_l = eye_r = hat = cloud = circle = notify_circle = clear;
    std::fill(owl, owl + 3, clear);
    std::fill(owl_ce, owl_ce + 3, clear);
    std::fill(icns, icns + 9, clear);
  }

  // Pins the desktop pointer on a window pixel (may lie outside the window).
  void point_pointer_at(int window_x, int window_y) {
    const float left = static_cast<float>(glutGet(GLUT_WINDOW_X)), top = static_cast<float>(glutGet(GLUT_WINDOW_Y));
    const DesktopPoint p{left + window_x, top + window_y, left, top};
    pin_desktop_pointer(&p);
  }
  // The pointer position the scene computes for a window pixel.
  static vector3f pointer_pos_of(int window_x, int window_y) {
    return {window_x * 512.0f / kTestWindowSize + 4, (kTestWindowSize - window_y) * 512.0f / kTestWindowSize, 0};
  }

  void frame() {
    begin_test_frame();
    Render(input_);
    end_test_frame();
  }

  // Whether the calendar owes a notice (a reminder whose hour has run out), as the frame
  // routine's scan before the scene leaves it.
  static void set_something_due(bool due) {
    calendar().clear();
    if (due) {
      Event reminder;
      reminder.type = kTypeReminder;
      reminder.remind_timer = 3700;  // past its hour
      calendar().set_events({reminder});
    }
    calendar().scan(local_time_now(), 0);
    // As a frame of the scene before this one found it: the owl, the cloud and the resting
    // menu follow what the last frame's scan found.
    owl_state().something_due = due;
  }

  FrameInput input_;

  SceneTextures saved_{};
  std::vector<GLuint> made_;
  std::list<VortexParticlesFX> parked_smoke_;
};

constexpr Colour kBody[3] = {{200, 0, 0, 255}, {0, 0, 200, 255}, {200, 200, 0, 255}};
constexpr Colour kClosed[3] = {{200, 0, 200, 255}, {0, 200, 200, 255}, {120, 60, 0, 255}};
constexpr Colour kLeftPupil{0, 255, 0, 255};
constexpr Colour kRightPupil{255, 255, 255, 255};

TEST_F(HomeScene, PupilLayersShowOnlyInPoseZeroWithOpenEyes) {
  use_blank_scene();
  for (int pose = 0; pose < 3; ++pose) {
    owl[pose] = texture(kTexels, kTexels, kClear, {frame_patch(150, 150, 250, 250, kBody[pose])});
    owl_ce[pose] = texture(kTexels, kTexels, kClear, {frame_patch(150, 150, 250, 250, kClosed[pose])});
  }
  eye_l = texture(kTexels, kTexels, kClear, {frame_patch(226, 381, 246, 401, kLeftPupil)});
  eye_r = texture(kTexels, kTexels, kClear, {frame_patch(276, 381, 296, 401, kRightPupil)});
  for (int pose = 0; pose < 3; ++pose) {
    for (bool closed : {false, true}) {
      SCOPED_TRACE("pose " + std::to_string(pose) + (closed ? " closed" : " open"));
      owl_state().anim = pose;
      owl_state().close_eyes = closed;
      frame();
      ASSERT_EQ(owl_state().anim, pose);
      const Colour body = closed ? kClosed[pose] : kBody[pose];
      EXPECT_TRUE(near_colour(read_screen_pixel(200, 200), body.r, body.g, body.b));
      const bool pupils = pose == 0 && !closed;
      // Pupils 5 units toward the pointer far left: the patch centres move to x 231 and 281.
      const Rgba left = read_screen_pixel(232, 391), right = read_screen_pixel(282, 391);
      EXPECT_TRUE(pupils ? near_colour(left, 0, 255, 0) : near_colour(left, 0, 0, 0)) << left.r << " " << left.g;
      EXPECT_TRUE(pupils ? near_colour(right, 255, 255, 255) : near_colour(right, 0, 0, 0)) << right.r;
    }
  }
}

TEST_F(HomeScene, PupilFollowsThePointerUpToFourUnitsAndJumpsToFiveBeyond) {
  use_blank_scene();
  // A green patch with its centre at (236, 390) on the left pupil layer, linear filtered so
  // its weighted centre moves smoothly with the layer.
  eye_l = texture(kTexels, kTexels, kClear, {{40, 72, 45, 77, kLeftPupil}}, GL_LINEAR);
  const vector3f patch_centre(236, 390, 0);
  const vector3f eye_centre(237.28f, 392.248f, 0);

  // Window pixels near the eye whose pointer lies within 4 units of its centre and between 4
  // and 5 units from it, and pixels far left, far right and far below the window.
  auto find_pixel = [&](float low, float high) {
    for (int y = 200; y > 0; --y) {
      for (int x = 100; x < 200; ++x) {
        const float d = (pointer_pos_of(x, y) - eye_centre).length();
        if (d > low && d < high) return std::pair{x, y};
      }
    }
    return std::pair{-1, -1};
  };
  const auto near = find_pixel(1.5f, 3.5f), just_out = find_pixel(4.2f, 4.8f);
  ASSERT_GE(near.first, 0);
  ASSERT_GE(just_out.first, 0);
  const std::pair<int, int> pixels[] = {near, just_out, {-3000, 70}, {4000, 70}, {150, 9000}};
  for (const auto& [x, y] : pixels) {
    SCOPED_TRACE("window pixel " + std::to_string(x) + ", " + std::to_string(y));
    point_pointer_at(x, y);
    frame();
    const vector3f offset = pointer_pos_of(x, y) - eye_centre;
    const vector3f expected = patch_centre + clamp_pupil(offset);
    const vector3f seen = green_centroid(read_window(), 206, 360, 266, 420);
    EXPECT_NEAR(seen.x, expected.x, 0.25f);
    EXPECT_NEAR(seen.y, expected.y, 0.25f);
  }
}

TEST_F(HomeScene, OfferShowsHatOverTheOwlAndTheCloudOverTheHat) {
  without_smoke();
  use_blank_scene();
  owl[0] = texture(kTexels, kTexels, kClear, {frame_patch(150, 150, 250, 250, kBody[0])});
  eye_l = texture(kTexels, kTexels, kClear, {frame_patch(100, 100, 140, 140, kLeftPupil)});
  hat = solid({90, 90, 90, 255});
  cloud = solid({0, 0, 255, 255});
  circle = solid({255, 128, 0, 255});
  frame();
  EXPECT_TRUE(near_colour(read_screen_pixel(200, 200), 200, 0, 0));  // body, no hat
  EXPECT_TRUE(near_colour(read_screen_pixel(120, 120), 0, 255, 0));  // pupil layer
  EXPECT_TRUE(near_colour(read_screen_pixel(370, 440), 0, 0, 0));    // no cloud
  owl_state().question_offered = true;
  frame();
  EXPECT_TRUE(near_colour(read_screen_pixel(200, 200), 90, 90, 90));   // hat over the body
  EXPECT_TRUE(near_colour(read_screen_pixel(120, 120), 90, 90, 90));   // and over the pupils
  EXPECT_TRUE(near_colour(read_screen_pixel(370, 440), 0, 0, 255));    // cloud over the hat
  EXPECT_TRUE(near_colour(read_screen_pixel(345, 430), 255, 128, 0));  // large circle
  EXPECT_TRUE(near_colour(read_screen_pixel(318.5f, 426), 255, 128, 0));
  EXPECT_TRUE(near_colour(read_screen_pixel(304, 419), 255, 128, 0));
}

TEST_F(HomeScene, DueEventAndOfferTogetherDrawOneCloud) {
  without_smoke();
  use_blank_scene();
  cloud = solid({0, 0, 255, 128});
  struct Case {
    bool notify, offer;
  };
  for (const Case c : {Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(c.offer ? "due event and offer" : "due event");
    set_something_due(c.notify);
    owl_state().question_offered = c.offer;
    frame();
    // Half of the blue over black, once: 128 (twice would give 192).
    EXPECT_TRUE(near_colour(read_screen_pixel(370, 440), 0, 0, 128)) << read_screen_pixel(370, 440).b;
  }
}

TEST_F(HomeScene, BreathingMovesTheTopEdgeAndPupilsWhileTheBottomEdgeStays) {
  use_blank_scene();
  // Red body with a white band in its top 4 % of texture rows; the pupil patch in green.
  owl[0] = texture(1, 100, {200, 0, 0, 255}, {{0, 96, 0, 99, {255, 255, 255, 255}}});
  eye_l = texture(kTexels, kTexels, kClear, {{40, 72, 45, 77, kLeftPupil}}, GL_LINEAR);
  const int column = window_x_of(150);  // clear of the menu, the pupils and the clock line
  struct Seen {
    int bottom_row, band_row;
    vector3f pupil;
  };
  auto look = [&](float breath_phase) {
    owl_state().bt = breath_phase;
    frame();
    Seen seen{-1, -1, green_centroid(read_window(), 206, 360, 266, 425)};
    for (int row = kTestWindowSize - 1; row >= 0; --row) {  // window rows, top first
      const Rgba p = read_window_pixel(column, row);
      if (seen.bottom_row < 0 && p.r > 100) seen.bottom_row = row;
      if (seen.band_row < 0 && p.g > 100 && p.r > 100) seen.band_row = row;
    }
    return seen;
  };
  const Seen low = look(3 * kPi / 4);  // breath -3
  const Seen high = look(kPi / 4);     // breath +3
  EXPECT_EQ(high.bottom_row, low.bottom_row);
  // The lowest window row whose centre lies above screen y 15.
  EXPECT_EQ(low.bottom_row, static_cast<int>(std::floor((512 - 15) * kTestWindowSize / 512.0 - 0.5)));
  // The band sits at 15 + 0.96 (500 + breath): 5.76 units, 3.4 pixels, higher.
  EXPECT_GE(low.band_row - high.band_row, 3);
  EXPECT_LE(low.band_row - high.band_row, 4);
  EXPECT_NEAR(high.pupil.y - low.pupil.y, 6, 0.25f);
  EXPECT_NEAR(high.pupil.x - low.pupil.x, 0, 0.25f);
}

TEST_F(HomeScene, SleepEffectPlaysWhileAsleepAndSmokeDuringAnOffer) {
  ASSERT_GT(sleep_fx.emitter_count(), 0u) << "sleep.vfx did not load";
  ASSERT_GT(smoke_fx.emitter_count(), 0u) << "smoke.vfx did not load";
  use_blank_scene();
  input_.dt = 1.0f / 30;
  owl_state().anim = 2;
  owl_state().sleep_state = 2;
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_GT(sleep_fx.particle_count(), 0u);
  EXPECT_EQ(smoke_fx.particle_count(), 0u);
  set_something_due(true);  // a due event wakes the owl at once, and the effect is reset
  frame();
  EXPECT_EQ(owl_state().anim, 0);
  EXPECT_EQ(sleep_fx.particle_count(), 0u);

  owl_state().question_offered = true;
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_GT(smoke_fx.particle_count(), 0u);
  owl_state().question_offered = false;
  frame();
  EXPECT_EQ(smoke_fx.particle_count(), 0u);
}

// Renders the same state twice, whole quads then cropped, and compares every pixel.
class CroppedDrawing : public HomeScene {
 public:
  struct Scene {
    const char* what;
    int anim;
    bool close_eyes, offer, notify, laugh;
    float bt;
  };

 protected:
  void SetUp() override {
    HomeScene::SetUp();
    pin_local_time(&kClockTime);  // the clock line must not tick between the two renders
  }
  void TearDown() override {
    pin_local_time(nullptr);
    HomeScene::TearDown();
  }
  static constexpr std::tm kClockTime = [] {
    std::tm t{};
    t.tm_year = 111, t.tm_mon = 2, t.tm_mday = 7, t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 3, t.tm_wday = 1;
    return t;
  }();

  Pixels render(const Scene& c, bool cropped) {
    reset_owl_state();
    OwlState& s = owl_state();
    draw_random_starts(s);
    s.next_sq = s.next_ce = s.next_st = s.next_swap = 5000;
    owl_state().anim = c.anim;
    s.close_eyes = c.close_eyes;
    s.laugh = c.laugh;
    s.lte = c.laugh ? 3 : 0;
    s.bt = c.bt;
    s.question_offered = c.offer;
    set_something_due(c.notify);
    sleep_fx.reset();
    smoke_fx.reset();
    std::srand(99);
    set_sprite_cropping(cropped);
    frame();
    return read_window();
  }
  // No channel of the two pictures more than 1 apart.
  static void expect_alike(const Pixels& a, const Pixels& b, const char* what) {
    int worst = 0, differing = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
      const int d = std::abs(a.rgba[i] - b.rgba[i]);
      worst = std::max(worst, d);
      differing += d != 0;
    }
    EXPECT_LE(worst, 1) << what << ": " << differing << " channel values differ";
  }
  void expect_same_pixels(const Scene& c) {
    const Pixels whole = render(c, false);
    expect_alike(whole, render(c, true), c.what);
  }
};

constexpr CroppedDrawing::Scene kRealArtScenes[] = {
    {"pose 0, pupils to the left", 0, false, false, false, false, 0.3f},
    {"pose 1", 1, false, false, false, false, 1.1f},
    {"pose 2, eyes closed", 2, true, false, false, false, 2.0f},
    {"offer: hat, cloud and smoke", 0, false, true, false, false, 0.7f},
    {"laugh", 0, true, false, false, true, 0.45f},
    {"due event", 0, false, false, true, false, 5.2f},
};

TEST_F(CroppedDrawing, RealArtLooksTheSameInEveryPose) {
  point_pointer_at(-500, 100);
  for (const Scene& c : kRealArtScenes) expect_same_pixels(c);
  GLint depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, 1);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  GLboolean depth_writes = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
  EXPECT_TRUE(depth_writes);
}

// The scene's layers hold only their visible part; loaded whole instead, every pose shows the same.
TEST_F(CroppedDrawing, RealArtKeptAsItsVisiblePartsLooksAsTheWholePictures) {
  point_pointer_at(-500, 100);
  std::vector<Pixels> as_loaded;
  for (const Scene& c : kRealArtScenes) as_loaded.push_back(render(c, true));
  int layers = 0;
  for (const TextureEntry& entry : kTextureTable) {
    if (entry.keeps != TextureKeeps::kVisiblePart) continue;
    ++layers;
    EXPECT_NE(picture_part_of(*entry.handle), PicturePart{}) << entry.file << " was kept whole";
    GLuint whole = 0;
    ASSERT_TRUE(LoadTexture(picture_path(entry.file).c_str(), whole, false));
    made_.push_back(whole);
    *entry.handle = whole;
  }
  EXPECT_EQ(layers, 11);
  forget_sprite_crops();
  for (std::size_t i = 0; i < std::size(kRealArtScenes); ++i)
    expect_alike(render(kRealArtScenes[i], true), as_loaded[i], kRealArtScenes[i].what);
}

TEST_F(CroppedDrawing, LayersTouchingTheirTextureEdgeKeepTheWrappedSliver) {
  use_blank_scene();
  // Visible texels only in the right column or the top row: with linear filtering and repeat
  // wrapping, the whole quad also shows them faintly along its left or bottom edge, which
  // (unlike the right and top edges of the owl's frame) lie on screen.
  eye_l = texture(64, 64, kClear, {{63, 20, 63, 40, {0, 255, 0, 255}}}, GL_LINEAR);
  owl[0] = texture(64, 64, kClear, {{10, 63, 50, 63, {255, 0, 0, 255}}}, GL_LINEAR);
  tree = texture(32, 32, kClear, {{31, 5, 31, 25, {0, 0, 255, 255}}}, GL_LINEAR);
  const Scene scene{"edge-touching layers", 0, false, false, false, false, 0.2f};
  expect_same_pixels(scene);
  // The fixture shows the wrap: each colour appears where only wrapping can put it.
  const Pixels whole = render(scene, false);
  int green_left = 0, red_bottom = 0, blue_left = 0;
  for (int row = 0; row < kTestWindowSize; ++row) {
    for (int col = 0; col < kTestWindowSize; ++col) {
      const unsigned char* p = &whole.rgba[(row * kTestWindowSize + col) * 4];
      const float x = (col + 0.5f) * 512 / kTestWindowSize, y = (row + 0.5f) * 512 / kTestWindowSize;
      green_left += x < 30 && p[1] > 0;
      red_bottom += y < 20 && x < 250 && p[0] > 0;  // left of the clock line
      blue_left += col == 0 && p[2] > 0;
    }
  }
  EXPECT_GT(green_left, 0);
  EXPECT_GT(red_bottom, 0);
  EXPECT_GT(blue_left, 0);
}

}  // namespace
