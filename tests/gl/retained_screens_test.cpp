// Every screen's frames drawn both ways, with the program's own art: at once, as frames were
// always drawn, and retained (recorded, compared, replayed into the damaged rectangle on top
// of the last frame's pixels). Each state runs a dozen frames twice from the same start; the
// two pictures of every frame must be the same, pixel for pixel.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/program_state.h"
#include "audio/audio_engine.h"
#include "calendar/calendar.h"
#include "calendar/event.h"
#include "calendar/event_editor.h"
#include "engine/input_state.h"
#include "gfx/frame_present.h"
#include "gfx/retained_frame.h"
#include "home/owl_behaviour.h"
#include "platform/local_time.h"
#include "platform/pointer.h"
#include "quiz/question.h"
#include "quiz/quiz_screen.h"
#include "shared/navigation.h"
#include "shared/state.h"
#include "support/calendar_time.h"
#include "support/gl_test_env.h"
#include "support/temp_dir.h"

namespace {

constexpr int kFrames = 12;
constexpr float kFrameSeconds = 1.0f / 60;
constexpr long kWindowPixels = static_cast<long>(kTestWindowSize) * kTestWindowSize;

using Pixels = std::vector<unsigned char>;

// The back buffer at the window's size.
Pixels read_back_buffer() {
  const int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
  Pixels rgba(static_cast<std::size_t>(width) * height * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

struct Difference {
  int largest = 0;
  long pixels = 0;
};

Difference compare(const Pixels& a, const Pixels& b) {
  Difference d;
  for (std::size_t i = 0; i < a.size(); i += 4) {
    int here = 0;
    for (int c = 0; c < 4; ++c) here = std::max(here, std::abs(a[i + c] - b[i + c]));
    d.largest = std::max(d.largest, here);
    if (here > 0) ++d.pixels;
  }
  return d;
}

// Thursday 17 December 2026, 10:40:15.
std::tm pinned_now() {
  std::tm t = local_tm(17, 12, 2026, 10, 40, 4);
  t.tm_sec = 15;
  return t;
}

void pin_desktop_pointer_at_window_pixel(float x, float y) {
  const DesktopPoint p{static_cast<float>(glutGet(GLUT_WINDOW_X)) + x, static_cast<float>(glutGet(GLUT_WINDOW_Y)) + y};
  pin_desktop_pointer(&p);
}

// The whole program state a frame reads, as at start-up with no timer due by itself.
void fresh_program_state() {
  reset_program_state();
  std::srand(1234);
  const std::tm now = pinned_now();
  pin_local_time(&now);
  OwlState& s = owl_state();
  draw_random_starts(s);
  s.next_sq = s.next_ce = s.next_st = s.next_swap = 5000;
  AudioEngine.kill_static(0);
  slow_motion_grid_s = 0;
  pin_desktop_pointer_at_window_pixel(-600, 40);  // far away: the window sees no pointer
  glColor4f(1, 1, 1, 1);
}

Event appointment_at(int hour, int minute, const char* name) {
  Event e;
  std::snprintf(e.name, sizeof e.name, "%s", name);
  e.type = 0;
  e.date = {17, 12, 2026};
  e.time = {hour, minute};
  return e;
}

// Shows a screen as the frame routine enters it.
void open(Screen screen, const Event* event = nullptr) {
  if (screen == Screen::kEditor) enter_event_editor(event);
  if (screen == Screen::kQuiz) enter_quiz();
  show_screen(screen);
}

// The frame's input: the pointer stays where the last frame left it; a click, the typed
// characters and dt are each frame's own (dt kFrameSeconds unless the state sets it).
struct State {
  std::string name;
  std::function<void()> set_up;                        // after fresh_program_state
  std::function<void(int, FrameInput&)> before_frame;  // inputs of frame i
};

void no_input(int, FrameInput&) {}

// The pointer walking across the window, so pupils, hover and highlights change.
void pointer_walks(int frame, FrameInput& in) {
  const float x = 60.0f + 17 * frame, y = 70.0f + 9 * frame;
  pin_desktop_pointer_at_window_pixel(x, y);
  in.pointer_x = x;
  in.pointer_y = y;
}

const std::vector<State>& states() {
  static const std::vector<State> all = {
      {"calm", [] {}, no_input},
      {"blinking",
       [] {
         OwlState& s = owl_state();
         s.next_ce = 0.05f;  // the eyes close in the fourth frame and open a tenth later
       },
       no_input},
      {"asleep",
       [] {
         owl_state().anim = 2;
         owl_state().sleep_state = 2;
       },
       [](int, FrameInput& in) { in.dt = 0.05f; }},  // the z's rise visibly from frame to frame
      {"laughing", [] { owl_state().laugh_asked = true; }, no_input},
      {"offer", [] { owl_state().question_offered = true; }, [](int, FrameInput& in) { in.dt = 0.03f; }},
      {"notice",
       [] {
         calendar().set_events({appointment_at(11, 10, "Dentista")});  // 30 minutes away
       },
       no_input},
      {"pointer moving, breathing on the calm grid", [] { slow_motion_grid_s = 1.0f / 15; }, pointer_walks},
      {"menu hover", [] {},
       [](int frame, FrameInput& in) {
         point_at_screen(in, 44.5f, frame < 6 ? 465 : 360);  // over the first entry, then the second
         in.pointer_x += static_cast<float>(frame % 3);
       }},
      {"list",
       [] {
         open(Screen::kEventList);
         calendar().set_events({appointment_at(12, 0, "Pranzo"), appointment_at(15, 30, "Riunione")});
       },
       [](int frame, FrameInput& in) { point_at_screen(in, 240, 390 - 32.0f * (frame % 4)); }},  // hovering the rows
      {"editor",
       [] {
         calendar().set_events({appointment_at(9, 5, "Palestra")});
         open(Screen::kEditor, &calendar().row(0, pinned_now()));
       },
       [](int frame, FrameInput& in) {
         in.dt = 0.2f;  // the text cursor blinks every half second
         if (frame == 1) {
           point_at_screen(in, 120, 220);  // into the name field
           in.click = true;
         }
         if (frame >= 3 && frame < 8) in.typed = std::string(1, static_cast<char>('a' + frame));
         if (frame == 9) {
           point_at_screen(in, 105, 385);  // the day's up arrow
           in.click = true;
         }
       }},
      {"quiz",
       [] {
         open(Screen::kQuiz);
         question_id = 0;
       },
       [](int frame, FrameInput& in) {
         point_at_screen(in, frame < 5 ? 138 : 374, 125);  // hovering the answers
         if (frame == 7) in.click = true;                  // choosing one
       }},
  };
  return all;
}

class RetainedScreens : public testing::Test {
 protected:
  void SetUp() override { link_assets_into(dir_.path()); }
  void TearDown() override {
    reset_program_state();
    force_whole_frame();
  }

  // The frame as the frame routine runs it: the calendar's scan, then the picture drawn at
  // once or retained; the pixels. No state's frame leaves its screen.
  static Pixels frame_at_once(const FrameInput& in) {
    calendar().scan(in.now, in.reminder_dt);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_FALSE(draw_frame_picture(in).leaves());
    glFinish();
    return read_back_buffer();
  }
  static Pixels frame_retained(const FrameInput& in) {
    calendar().scan(in.now, in.reminder_dt);
    glClearColor(0, 0, 0, 0);
    begin_retained_frame();
    EXPECT_FALSE(draw_frame_picture(in).leaves());
    present_retained_frame();
    return read_back_buffer();
  }
  struct Run {
    std::vector<Pixels> frames;
    std::vector<long> damage_px;  // retained: the pixels each frame drew again
  };
  static Run run(const State& state, bool retained) {
    fresh_program_state();
    state.set_up();
    force_whole_frame();
    Run r;
    FrameInput in = input_at_screen(256, 256);
    in.now = pinned_now();
    for (int i = 0; i < kFrames; ++i) {
      in.dt = kFrameSeconds;
      state.before_frame(i, in);
      r.frames.push_back(retained ? frame_retained(in) : frame_at_once(in));
      r.damage_px.push_back(last_frame_damage_px());
      in.click = false;
      in.typed.clear();
    }
    last_input_ = in;
    return r;
  }
  static FrameInput last_input_;

  ScopedTempDir dir_;
};

FrameInput RetainedScreens::last_input_;

TEST_F(RetainedScreens, EveryStateLooksTheSameDrawnEitherWay) {
  ASSERT_TRUE(partial_present_in_use()) << "the X server's GLX offers no GLX_MESA_copy_sub_buffer";
  for (const State& state : states()) {
    const std::vector<Pixels> at_once = run(state, false).frames;
    const std::vector<Pixels> retained = run(state, true).frames;
    int changed_frames = 0;
    for (int i = 0; i < kFrames; ++i) {
      const Difference d = compare(at_once[i], retained[i]);
      EXPECT_EQ(d.pixels, 0) << state.name << ", frame " << i << ": " << d.largest << " the largest difference";
      if (i > 0 && compare(at_once[i - 1], at_once[i]).pixels > 0) ++changed_frames;
    }
    // A state whose frames never change would show nothing of the replay.
    EXPECT_GT(changed_frames, 0) << state.name << ": no frame changed";
  }
}

TEST_F(RetainedScreens, AFrameWithNothingChangedPresentsNothing) {
  for (const State& state : states()) {
    if (state.name == "asleep" || state.name == "offer") continue;  // their particles turn at random every frame
    run(state, true);
    FrameInput still = last_input_;  // no time passes, no input comes
    still.dt = 0;
    const unsigned long presents = frames_presented();
    frame_retained(still);
    EXPECT_EQ(frames_presented(), presents) << state.name;
    EXPECT_EQ(last_frame_damage_px(), 0) << state.name;
  }
}

TEST_F(RetainedScreens, WhileThePointerMovesTheFramesBetweenTheCalmGridRedrawOnlyThePupils) {
  const State& moving = states()[6];
  ASSERT_EQ(moving.name, "pointer moving, breathing on the calm grid");
  const Run r = run(moving, true);
  int pupils_only = 0;
  for (int i = 1; i < kFrames; ++i) {
    if (r.damage_px[i] > 0 && r.damage_px[i] < kWindowPixels / 20) ++pupils_only;
  }
  // Four frames of 1/60 s to a step of 1/15 s: three in four move only the pupils.
  EXPECT_GE(pupils_only, 6);
}

// The home scene decides before drawing: a frame whose picture would not change is dropped
// (nothing recorded, compared or presented), and the window keeps the last frame's pixels.
TEST_F(RetainedScreens, AHomeFrameThatWouldNotChangeIsDroppedBeforeItIsDrawn) {
  for (const State& state : states()) {
    if (state.name == "asleep" || state.name == "offer") continue;  // particles move every frame
    if (state.name == "list" || state.name == "editor" || state.name == "quiz") continue;
    run(state, true);
    const Pixels last = read_back_buffer();
    FrameInput still = last_input_;
    still.dt = 0;
    const unsigned long finished = retained_frames_finished();
    const Pixels after = frame_retained(still);
    EXPECT_EQ(retained_frames_finished(), finished) << state.name << ": the frame was recorded and compared";
    EXPECT_EQ(compare(last, after).pixels, 0) << state.name;
  }
}

// The calm owl breathes in steps: at 60 frames a second most frames show nothing new, and
// those are dropped; the ones that show a step are drawn.
TEST_F(RetainedScreens, TheCalmOwlDrawsOnlyTheFramesOfItsBreathingSteps) {
  fresh_program_state();
  force_whole_frame();
  FrameInput in = input_at_screen(256, 256);
  in.now = pinned_now();
  in.pointer_x = in.pointer_y = -1000;
  int drawn = 0, dropped = 0;
  for (int i = 0; i < 120; ++i) {
    in.dt = kFrameSeconds;
    const unsigned long finished = retained_frames_finished();
    frame_retained(in);
    if (retained_frames_finished() == finished) ++dropped;
    else ++drawn;
  }
  EXPECT_GT(dropped, drawn) << "drawn " << drawn;
  EXPECT_GT(drawn, 3) << "the breathing stopped";
}

// The owl's body, kept as one picture per pose, eyes and breath step, draws what drawing its
// sprite over the scene draws: every pose and breath step, composed and then taken from the
// cache, pixel for pixel as with the cache off, also after the window changes size.
class CachedBody : public RetainedScreens {
 protected:
  void TearDown() override {
    set_layer_caching(true);
    RetainedScreens::TearDown();
  }

  static void draw_nothing() {}

  // Waits until the toolkit reports the window at this size, and takes it as the program does.
  static bool resize_window(int size) {
    glutDisplayFunc(draw_nothing);  // the toolkit's events may ask for a redraw
    glutReshapeWindow(size, size);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (glutGet(GLUT_WINDOW_WIDTH) != size || glutGet(GLUT_WINDOW_HEIGHT) != size) {
      if (std::chrono::steady_clock::now() > until) return false;
      glutMainLoopEvent();
    }
    reshape(size, size);
    return true;
  }

  struct Breaths {
    std::vector<Pixels> frames;
    unsigned long composed_again = 0;  // pictures composed while going through the steps once more
  };

  // Each breath step of the pose twice over, the pointer far away and no time passing.
  static Breaths breathe_through_the_steps(int pose, bool eyes_closed, int window_size) {
    fresh_program_state();
    force_whole_frame();
    FrameInput in = input_at_screen(256, 256);
    in.now = pinned_now();
    in.window_width = in.window_height = window_size;
    in.dt = 0;
    OwlState& s = owl_state();
    s.anim = pose;
    s.close_eyes = eyes_closed;
    Breaths b;
    frame_retained(in);  // the two whole frames after a resize or exposure
    frame_retained(in);
    for (int round = 0; round < 2; ++round) {
      const unsigned long composed = cached_layers_composed();
      for (int step = -6; step <= 6; ++step) {
        s.bt = std::asin(static_cast<float>(step) * kBreathStep / 3) / 2;  // 3 sin(2 bt) at the step
        s.breath_shown = false;  // drawn at once, however small the step to single precision
        b.frames.push_back(frame_retained(in));
      }
      b.composed_again = cached_layers_composed() - composed;
    }
    return b;
  }

  static void expect_the_same_either_way(int window_size) {
    for (int pose = 0; pose < 3; ++pose) {
      for (bool eyes_closed : {false, true}) {
        set_layer_caching(false);
        const std::vector<Pixels> uncached = breathe_through_the_steps(pose, eyes_closed, window_size).frames;
        set_layer_caching(true);
        const Breaths cached = breathe_through_the_steps(pose, eyes_closed, window_size);
        const std::string what = "pose " + std::to_string(pose) + (eyes_closed ? ", eyes closed" : ", eyes open") +
                                 ", window " + std::to_string(window_size);
        EXPECT_EQ(cached.composed_again, 0u) << what << ": the second breath was composed again";
        ASSERT_EQ(cached.frames.size(), uncached.size());
        for (std::size_t i = 0; i < uncached.size(); ++i) {
          EXPECT_EQ(compare(uncached[i], cached.frames[i]).pixels, 0) << what << ", frame " << i;
          if (i == 0) continue;
          EXPECT_GT(compare(cached.frames[i - 1], cached.frames[i]).pixels, 0)
              << what << ", frame " << i << " unchanged";
        }
      }
    }
  }
};

TEST_F(CachedBody, EveryPoseAndBreathStepLooksTheSameCachedAndAfterAResize) {
  ASSERT_TRUE(partial_present_in_use()) << "the X server's GLX offers no GLX_MESA_copy_sub_buffer";
  expect_the_same_either_way(kTestWindowSize);
  EXPECT_LE(cached_layer_count(), kMostCachedLayers);
  EXPECT_GT(cached_layer_count(), 0u);
  ASSERT_TRUE(resize_window(kTestWindowSize + 60));
  expect_the_same_either_way(kTestWindowSize + 60);
  ASSERT_TRUE(resize_window(kTestWindowSize));
  expect_the_same_either_way(kTestWindowSize);
}

}  // namespace
