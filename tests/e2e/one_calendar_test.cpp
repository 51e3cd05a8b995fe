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
  ProgramUnderTest app(at_clock("@2026-12-17 09:59:54", server_, [](const auto& dir) { write_appointment_calendar(dir, 11, 0); }));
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

}  // namespace
