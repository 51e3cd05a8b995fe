// The due-event watcher and the home frame: the badge, the bubble, the sound, the thought
// cloud and the grey menu all come in the frame of the scan; reminders count real time.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "app/app.h"
#include "app/program_state.h"
#include "audio/audio_engine.h"
#include "calendar/calendar.h"
#include "calendar/event.h"
#include "engine/input_state.h"
#include "home/due_event_watcher.h"
#include "home/owl_behaviour.h"
#include "home/render.h"
#include "platform/clock.h"
#include "platform/local_time.h"
#include "platform/pointer.h"
#include "shared/navigation.h"
#include "shared/state.h"
#include "support/calendar_time.h"
#include "support/gl_test_env.h"
#include "support/temp_dir.h"

namespace {

const std::tm kNow = local_tm(17, 12, 2026, 10, 0, 4);  // Thursday
constexpr float kFrameSeconds = 0.016f;

class WatcherInTheHomeFrame : public testing::Test {
 protected:
  void SetUp() override {
    link_assets_into(dir_.path());
    reset_program_state();
    pin_local_time(&kNow);
    const DesktopPoint far_away{5000, 5000};  // outside the window: no hover, no pointer rule
    pin_desktop_pointer(&far_away);
    saved_ = {cloud, icns[0], icns[6], notify_circle};
    cloud = make_solid_texture(255, 0, 255);
    icns[0] = make_solid_texture(255, 255, 255);
    icns[6] = make_solid_texture(0, 0, 255);
    notify_circle = make_solid_texture(255, 0, 0);
  }
  void TearDown() override {
    cloud = saved_[0];
    icns[0] = saved_[1];
    icns[6] = saved_[2];
    notify_circle = saved_[3];
    reset_program_state();
  }
  // The watch and the home scene, as the frame routine runs them.
  void home_frame() {
    FrameInput in = input_at_screen(256, 256);
    in.now = kNow;
    in.dt = kFrameSeconds;
    watch_calendar(in.now, in.reminder_dt, in.dt);
    begin_test_frame();
    Render(in);
    end_test_frame();
  }
  ScopedTempDir dir_;
  std::array<GLuint, 4> saved_{};
};

// The watch runs before the scene is drawn, so everything a notice brings shows in its frame.
TEST_F(WatcherInTheHomeFrame, BadgeAndBubbleFirstThenCloudAndGreyMenu) {
  Event due;
  due.type = 0;
  due.date = {17, 12, 2026};
  due.time = {10, 45};  // 45 minutes ahead
  calendar().set_events({due});
  const Event* stored = &calendar().row(0, kNow);
  const unsigned played = AudioEngine.spawn_count[0];

  home_frame();
  EXPECT_EQ(calendar().notices().size(), 1u);
  EXPECT_EQ(calendar().bubble_event(), stored);
  EXPECT_EQ(AudioEngine.spawn_count[0], played + 1);
  EXPECT_STREQ(AudioEngine.last_file[0], "notify.wav");
  EXPECT_TRUE(near_colour(read_screen_pixel(450, 410), 217, 0, 0, 2)) << "the badge at 85 % grey";
  EXPECT_TRUE(near_colour(read_screen_pixel(435, 440), 0, 0, 255, 2)) << "the bubble for a due event";
  EXPECT_FALSE(near_colour(read_screen_pixel(500, 440), 255, 0, 255, 30)) << "no cloud yet";
  EXPECT_TRUE(near_colour(read_screen_pixel(44.5f, 440), 255, 255, 255, 2)) << "menu not grey yet";

  home_frame();
  EXPECT_TRUE(near_colour(read_screen_pixel(500, 440), 255, 0, 255, 2)) << "the cloud from the next frame";
  EXPECT_TRUE(near_colour(read_screen_pixel(44.5f, 440), 128, 128, 128, 2)) << "the first entry greyed";
  EXPECT_EQ(owl_state().anim, 0) << "the owl turns to the user";
  EXPECT_EQ(AudioEngine.spawn_count[0], played + 1) << "the sound repeats only after 35 s";
}

TEST_F(WatcherInTheHomeFrame, NoBadgeNoSoundWithNothingDue) {
  const unsigned played = AudioEngine.spawn_count[0];
  home_frame();
  EXPECT_TRUE(calendar().notices().empty());
  EXPECT_EQ(AudioEngine.spawn_count[0], played);
  EXPECT_FALSE(near_colour(read_screen_pixel(450, 410), 217, 0, 0, 30));
  EXPECT_FALSE(near_colour(read_screen_pixel(500, 440), 255, 0, 255, 30)) << "no cloud";
}

float reminder_timer_now() { return calendar().snapshot().at(0).remind_timer; }

// Through the frame routine: reminders count the boot clock's seconds, a stall and a sleep
// included, on whatever screen is shown.
TEST_F(WatcherInTheHomeFrame, RemindersCountRealTimeOnEveryScreenSuspendAndStallsIncluded) {
  std::uint64_t boot_ns = 5'000'000'000ull;  // the boot clock, moved by hand
  pin_boottime_ns(&boot_ns);
  Event hourly;
  hourly.type = 2;
  hourly.remind_every = 0;
  hourly.remind_timer = 0;
  calendar().set_events({hourly});
  const auto frame_after = [&](double seconds) {
    boot_ns += static_cast<std::uint64_t>(seconds * 1e9);
    pin_boottime_ns(&boot_ns);
    display();
  };
  display();
  const float start = reminder_timer_now();
  frame_after(0.5);  // a stall: the frame time counts it as nothing, the reminder does not
  EXPECT_FLOAT_EQ(reminder_timer_now() - start, 0.5f);
  frame_after(3600);  // the machine slept an hour between two frames
  EXPECT_FLOAT_EQ(reminder_timer_now() - start, 3600.5f);
  EXPECT_EQ(calendar().notices().size(), 1u) << "due in the first frame after waking";

  request_transition(Transition::go(Screen::kEventList));
  frame_after(0);
  ASSERT_EQ(current_screen(), Screen::kEventList);
  const float on_the_list = reminder_timer_now();
  frame_after(7200);
  EXPECT_FLOAT_EQ(reminder_timer_now() - on_the_list, 7200) << "the list's frames count too";
  pin_boottime_ns(nullptr);
}

}  // namespace
