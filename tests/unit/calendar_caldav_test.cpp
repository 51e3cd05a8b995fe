// A CalDAV calendar through vdirsyncer, with real servers: Radicale on 127.0.0.1 (a free port,
// no authentication, its collections in a temporary folder) and vdirsyncer syncing it into the
// folder the owl reads. An event PUT on the server is told after a sync; moved on the server,
// it is told at the new time only; deleted, it leaves the list. The owl opens no socket.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "calendar/calendar.h"
#include "calendar/other_calendars.h"
#include "support/caldav_server.h"
#include "support/calendar_time.h"
#include "support/temp_dir.h"

namespace {

std::string event_text(const std::string& uid, int day, int hour) {
  char text[512];
  std::snprintf(text, sizeof text,
                "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//pennuzzo tests//EN\r\nBEGIN:VEVENT\r\nUID:%s\r\n"
                "DTSTAMP:20300101T000000Z\r\nSUMMARY:Dal server\r\nDTSTART;TZID=Europe/Rome:203005%02dT%02d0000\r\n"
                "END:VEVENT\r\nEND:VCALENDAR\r\n",
                uid.c_str(), day, hour);
  return text;
}

class CaldavThroughVdirsyncer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CaldavServer::installed()) GTEST_SKIP() << "radicale and vdirsyncer are installed by scripts/install-deps.sh";
    calendar().reset();
    server_ = std::make_unique<CaldavServer>(dir.path() / "caldav");
    ASSERT_TRUE(server_->ready());
  }
  void TearDown() override {
    other_calendars().stop();
    calendar().reset();
    server_.reset();
  }
  void put(const std::string& uid, int day, int hour) {
    const int status = server_->put(uid, event_text(uid, day, hour));
    ASSERT_TRUE(status == 201 || status == 204) << status;
  }
  void sync() { ASSERT_TRUE(server_->sync()); }
  // Scans until the calendar shows `rows` rows, at most 3 s; the kinds owed at day/hour.
  std::vector<NoticeKind> kinds_at(int day, int hour, int minute) {
    const std::tm now = local_tm_at(static_cast<std::time_t>(local_instant(day, 5, 2030, hour, minute)));
    std::vector<NoticeKind> kinds;
    for (const Notice& n : calendar().scan(now, 1)) kinds.push_back(n.kind);
    return kinds;
  }
  bool wait_rows(std::size_t rows) {
    const auto t0 = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(3)) {
      kinds_at(1, 0, 0);
      if (calendar().row_count() == rows) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  ScopedTimeZone zone{"Europe/Rome"};
  ScopedTempDir dir;
  std::unique_ptr<CaldavServer> server_;
};

TEST_F(CaldavThroughVdirsyncer, CreatedMovedAndDeletedOnTheServer) {
  other_calendars().start({server_->vdir().string()}, dir.file("told").string());
  calendar().set_other_entries(&other_calendars());
  // vdirsyncer refuses to empty a side whole (its guard against losing data): a second event
  // later in the month stays on the server throughout.
  put("caldav-later", 20, 9);
  put("caldav-1", 6, 10);
  sync();
  ASSERT_TRUE(wait_rows(2));
  EXPECT_STREQ(calendar().row(0, local_tm_at(0)).name, "Dal server");
  EXPECT_EQ(kinds_at(6, 10, 0), std::vector<NoticeKind>{NoticeKind::kDue});

  put("caldav-1", 6, 15);  // moved to the afternoon
  sync();
  const auto t0 = std::chrono::steady_clock::now();
  while (calendar().row(0, local_tm_at(0)).time.hour != 15 &&
         std::chrono::steady_clock::now() - t0 < std::chrono::seconds(3)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kinds_at(1, 0, 0);
  }
  EXPECT_EQ(calendar().row(0, local_tm_at(0)).time.hour, 15);
  EXPECT_EQ(kinds_at(6, 10, 0), std::vector<NoticeKind>{});
  EXPECT_EQ(kinds_at(6, 15, 0), std::vector<NoticeKind>{NoticeKind::kDue});

  ASSERT_EQ(server_->remove("caldav-1"), 200);
  sync();
  EXPECT_TRUE(wait_rows(1));
  EXPECT_EQ(calendar().row(0, local_tm_at(0)).date.day, 20);
}

}  // namespace
