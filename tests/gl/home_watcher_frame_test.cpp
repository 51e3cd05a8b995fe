// The due-event watcher inside the home frame: the badge, the bubble and the sound come in
// the frame of the scan; the thought cloud and the grey menu follow from the next frame.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "app/app.h"
#include "app/program_state.h"
#include "audio/audio_engine.h"
#include "calendar/event.h"
#include "engine/input_state.h"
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

class WatcherInTheHomeFrame : public testing::Test {
 protected:
  void SetUp() override {
    link_assets_into(dir_.path());
    reset_program_state();
    const std::tm now = local_tm(17, 12, 2026, 10, 0, 4);  // Thursday
    pin_local_time(&now);
    const DesktopPoint far_away{5000, 5000};  // outside the window: no hover, no pointer rule
    pin_desktop_pointer(&far_away);
    point_at_screen(256, 256);
    saved_ = {cloud, icns[0], icns[6], notify_circle};
    cloud = make_solid_texture(255, 0, 255);
    icns[0] = make_solid_texture(255, 255, 255);
    icns[6] = make_solid_texture(0, 0, 255);
    notify_circle = make_solid_texture(255, 0, 0);
    global_time = 0.016f;
  }
  void TearDown() override {
    cloud = saved_[0];
    icns[0] = saved_[1];
    icns[6] = saved_[2];
    notify_circle = saved_[3];
    reset_program_state();
  }
  void home_frame() {
    begin_test_frame();
    Render();
    end_test_frame();
  }
  ScopedTempDir dir_;
  std::array<GLuint, 4> saved_{};
};

TEST_F(WatcherInTheHomeFrame, BadgeAndBubbleFirstThenCloudAndGreyMenu) {
  events.emplace_back();
  Event& due = events.back();
  due.type = 0;
  due.date = {17, 12, 2026};
  due.time = {10, 45};  // 45 minutes ahead
  const unsigned played = AudioEngine.spawn_count[0];

  home_frame();
  EXPECT_EQ(n_notify, 1);
  EXPECT_EQ(edit_event, &due);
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
  EXPECT_EQ(n_notify, 0);
  EXPECT_EQ(AudioEngine.spawn_count[0], played);
  EXPECT_FALSE(near_colour(read_screen_pixel(450, 410), 217, 0, 0, 30));
}

TEST_F(WatcherInTheHomeFrame, RemindersCountRealTimeOnTheHomeSceneSuspendAndStallsIncluded) {
  std::uint64_t boot_ns = 5'000'000'000ull;  // the boot clock, moved by hand
  pin_boottime_ns(&boot_ns);
  go_home();
  events.emplace_back();
  Event& hourly = events.back();
  hourly.type = 2;
  hourly.remind_every = 0;
  hourly.remind_timer = 0;
  const auto frame_after = [&](double seconds) {
    boot_ns += static_cast<std::uint64_t>(seconds * 1e9);
    pin_boottime_ns(&boot_ns);
    display();
  };
  display();
  frame_after(0.5);  // a stall: the frame time counts it as nothing, the reminder does not
  EXPECT_FLOAT_EQ(hourly.remind_timer, 0.5f);
  frame_after(3600);  // the machine slept an hour between two frames
  EXPECT_FLOAT_EQ(hourly.remind_timer, 3600.5f);
  EXPECT_EQ(n_notify, 1) << "due in the first frame after waking";

  hourly.remind_timer = 0;
  open_event_list();  // reminders stand still there
  frame_after(7200);
  go_home();
  frame_after(0.25);
  EXPECT_FLOAT_EQ(hourly.remind_timer, 0.25f) << "only the home scene's own frames count";
  events.clear();
  pin_boottime_ns(nullptr);
}

}  // namespace
