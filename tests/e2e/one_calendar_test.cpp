// The real program tells what its calendar owes, one rule for the owl and the desktop: while
// the event list is open, in every week of a weekly event, and never late for what a file
// from the first release has no record of. The clock is set by libfaketime; notices are
// received by a real notification server.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "e2e_calendar.h"
#include "e2e_clock.h"
#include "e2e_notifications.h"
#include "e2e_screen.h"
#include "e2e_support.h"

namespace {

LaunchOptions at_clock(const std::string& start, const NotificationServer& server,
                       std::function<void(const std::filesystem::path&)> write_calendar) {
  LaunchOptions options;
  options.env = faketime_env(start);
  options.env.push_back("TZ=UTC");
  options.env.push_back(server.bus_env());
  options.env.push_back("PENNUZZO_OPENER=true");
  options.env.push_back("PENNUZZO_REPORT_SCREENS=1");
  options.prepare = [write_calendar](const std::filesystem::path& dir) {
    std::filesystem::remove(dir / "database.bin");
    write_calendar(dir);
  };
  return options;
}

bool received_body(const NotificationServer& server, const std::string& text) {
  for (const ReceivedNotification& n : server.received())
    if (n.body.find(text) != std::string::npos) return true;
  return false;
}

class OneCalendar : public testing::Test {
 protected:
  void SetUp() override {
    if (!kFaketimeUsable) GTEST_SKIP() << "libfaketime cannot run inside a sanitized program";
    ASSERT_TRUE(server_.ready());
  }
  NotificationServer server_;
};

TEST_F(OneCalendar, ANoticeFallingDueWhileTheListIsOpenIsTold) {
  // Thursday 17 December, 6 s before the 60-minute notice of an 11:00 appointment.
  ProgramUnderTest app(
      at_clock("@2026-12-17 09:59:54", server_, [](const auto& dir) { write_appointment_calendar(dir, 11, 0); }));
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  click_screen(app, 44.5f, 465, 0);  // "pianifica un nuovo evento"
  ASSERT_TRUE(app.wait_for_stderr("screen shown: event list")) << app.stderr_text();
  ASSERT_TRUE(server_.wait_for(1, 20)) << "told while the list is open\n" << app.stderr_text();
  EXPECT_TRUE(received_body(server_, "Dentista: tra 60 minuti"));
  EXPECT_EQ(app.stderr_text().find("screen shown: home"), app.stderr_text().rfind("screen shown: home"))
      << "the list stayed open";
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

TEST_F(OneCalendar, AWeeklyEventReachesTheDesktopInItsSecondWeek) {
  // Last Thursday's occurrence was told; this Thursday's is a minute away.
  ProgramUnderTest app(at_clock("@2026-12-17 09:59:52", server_, write_weekly_calendar));
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  ASSERT_TRUE(server_.wait_for(1, 10)) << app.stderr_text();
  EXPECT_TRUE(received_body(server_, "Corso: tra 1 minuto"));
  ASSERT_TRUE(server_.wait_for(2, 20)) << "and when it comes\n" << app.stderr_text();
  EXPECT_TRUE(received_body(server_, "Corso: è ora"));
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

TEST_F(OneCalendar, AFirstReleaseWeeklyRecordIsNotToldLateAtStart) {
  // Made on 3 December and never marked told, as the first release kept it: Thursday's
  // occurrence came before the start and counts as told.
  ProgramUnderTest app(at_clock("@2026-12-18 09:00:00", server_, write_first_release_weekly_calendar));
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  app.move_to(150, 250);
  sleep_seconds(2);  // time for a wrong notice to show: nothing else can be waited on
  EXPECT_EQ(badge_pixels(app.screenshot()), 0) << "not told late";
  EXPECT_TRUE(server_.received().empty());
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

// The editor, driven as the user does: the list's "+", a day later, the tabs, the name.
constexpr float kAddX = 447.12f, kAddY = 436.5f;
constexpr float kDayUpX = 105, kDayUpY = 410;
constexpr float kWeeklyTabX = 243.5f, kAppointmentTabX = 87, kTabY = 486;
constexpr float kConfirmX = 476.62f, kConfirmY = 436.5f;
constexpr float kCloseX = 485.12f, kCloseY = 486;
constexpr float kNameX = 120, kNameY = 220;

std::size_t count_of(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

bool open_new_event(ProgramUnderTest& app) {
  click_screen(app, 44.5f, 465, 0);  // "pianifica un nuovo evento"
  if (!app.wait_for_stderr("screen shown: event list")) return false;
  click_screen(app, kAddX, kAddY, 0);
  return app.wait_for_stderr("screen shown: event editor");
}

TEST_F(OneCalendar, AnAppointmentSwitchedToWeeklyAndBackKeepsItsDate) {
  LaunchOptions options = at_clock("@2026-12-17 10:30:00", server_, [](const auto&) {});
  options.env.push_back("PENNUZZO_REPORT_SAVES=1");
  ProgramUnderTest app(options);
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  ASSERT_TRUE(open_new_event(app)) << app.stderr_text();
  click_screen(app, kDayUpX, kDayUpY, 0.1);  // tomorrow at 10:00
  click_screen(app, kWeeklyTabX, kTabY, 0.1);
  click_screen(app, kAppointmentTabX, kTabY, 0.1);
  click_screen(app, kConfirmX, kConfirmY, 0);
  ASSERT_TRUE(app.wait_for_stderr("screen shown: event list")) << app.stderr_text();
  click_screen(app, kCloseX, kCloseY, 0);
  ASSERT_TRUE(app.wait_for_stderr("screen shown: home")) << app.stderr_text();
  app.move_to(150, 250);
  sleep_seconds(1.5);  // time for a wrong notice to show
  EXPECT_EQ(badge_pixels(app.screenshot()), 0) << "tomorrow's appointment is not announced today";
  EXPECT_TRUE(server_.received().empty());
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

TEST_F(OneCalendar, ANotificationClickWhileTypingInTheEditorKeepsTheNewEvent) {
  // The 60-minute notice of an 11:00 appointment falls due while the user types a new event.
  ProgramUnderTest app(
      at_clock("@2026-12-17 09:59:50", server_, [](const auto& dir) { write_appointment_calendar(dir, 11, 0); }));
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  ASSERT_TRUE(open_new_event(app)) << app.stderr_text();
  click_screen(app, kNameX, kNameY, 0.1);
  app.type("Caffe");
  ASSERT_TRUE(server_.wait_for(1, 20)) << app.stderr_text();
  ASSERT_TRUE(server_.invoke_newest_action());
  const auto home_shown = [&] { return count_of(app.stderr_text(), "screen shown: home") >= 2; };
  for (int i = 0; i < 100 && !home_shown(); ++i) sleep_seconds(0.05);
  ASSERT_TRUE(home_shown()) << "the click brings the owl home\n" << app.stderr_text();
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
  const std::string saved = read_calendar_names(app.dir());
  EXPECT_NE(saved.find("Caffe"), std::string::npos) << "the open edit is saved as at exit: " << saved;
  EXPECT_NE(saved.find("Dentista"), std::string::npos) << saved;
}

}  // namespace
