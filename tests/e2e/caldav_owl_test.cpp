// The real program told of a CalDAV calendar: Radicale on 127.0.0.1 and vdirsyncer keep it in
// a folder that the owl's settings name (`calendar = FOLDER`), as the README sets it up. An
// event put on the server and synced while the owl runs is told when it falls due: the chime
// is heard (OpenAL's wave writer) and the notice reaches a real notification server; moved on
// the server it is told at the new time only; deleted, it is told no more (the calendar's own
// test, tests/unit/calendar_caldav_test.cpp, follows those two through the same servers). The
// other way, the owl's own events published to a folder (`publish = FOLDER`) reach a calendar
// on the server through vdirsyncer.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e_calendar.h"
#include "e2e_clock.h"
#include "e2e_notifications.h"
#include "e2e_sound.h"
#include "e2e_support.h"
#include "support/caldav_server.h"
#include "support/temp_dir.h"
#include "unit/audio_fixture.h"

namespace {

// One event on 6 May 2030 at hour:minute, Rome time, with an id of its own.
std::string event_at(const std::string& uid, const std::string& summary, int hour, int minute) {
  char text[512];
  std::snprintf(text, sizeof text,
                "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//pennuzzo tests//EN\r\nBEGIN:VEVENT\r\nUID:%s\r\n"
                "DTSTAMP:20300101T000000Z\r\nSUMMARY:%s\r\nDTSTART;TZID=Europe/Rome:20300506T%02d%02d00\r\n"
                "END:VEVENT\r\nEND:VCALENDAR\r\n",
                uid.c_str(), summary.c_str(), hour, minute);
  return text;
}

bool received_body(const NotificationServer& server, const std::string& text) {
  for (const ReceivedNotification& n : server.received())
    if (n.body.find(text) != std::string::npos) return true;
  return false;
}

TEST(CaldavOwl, AnEventPutOnTheServerAndSyncedIsToldWithTheChimeAndADesktopNotice) {
  if (!kFaketimeUsable) GTEST_SKIP() << "libfaketime cannot run inside a sanitized program";
  if (!CaldavServer::installed()) GTEST_SKIP() << "radicale and vdirsyncer are installed by scripts/install-deps.sh";
  ScopedTempDir keep;
  CaldavServer caldav(keep.path() / "caldav");
  ASSERT_TRUE(caldav.ready());
  NotificationServer notices;
  ASSERT_TRUE(notices.ready());
  // vdirsyncer refuses to empty a side whole: an event of next week stays on the server.
  ASSERT_LT(caldav.put("later", event_at("later", "Riunione", 23, 0)), 300);
  ASSERT_TRUE(caldav.sync());

  // The owl's settings name the folder vdirsyncer keeps, as the README shows.
  const std::filesystem::path config = keep.path() / "config";
  std::filesystem::create_directories(config / "pennuzzo");
  std::ofstream(config / "pennuzzo/settings") << "calendar = " << caldav.vdir().string() << "\n";

  LaunchOptions options;
  // 6 May 2030 in Rome, 20 s before the server's event at 10:00.
  options.env = faketime_env("@2030-05-06 09:59:40");
  options.env.push_back("TZ=Europe/Rome");
  options.env.push_back("XDG_CONFIG_HOME=" + config.string());
  options.env.push_back(notices.bus_env());
  options.env.push_back("PENNUZZO_OPENER=true");
  const std::vector<std::string> sound = capture_sound_env(keep.path());
  options.env.insert(options.env.end(), sound.begin(), sound.end());
  ProgramUnderTest app(options);
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();

  // Created on the server and synced while the owl runs: read within 2 s and told (a minute
  // ahead, then due). Moving and deleting on the server are followed in the calendar's own
  // test of the same servers (tests/unit/calendar_caldav_test.cpp).
  ASSERT_LT(caldav.put("dentista", event_at("dentista", "Dentista", 10, 0)), 300);
  ASSERT_TRUE(caldav.sync());
  ASSERT_TRUE(notices.wait_for(1, kPatienceS)) << app.stderr_text();
  EXPECT_TRUE(received_body(notices, "Dentista")) << notices.received().front().body;
  ASSERT_TRUE(notices.wait_for(2, kPatienceS)) << "and when it is due\n" << app.stderr_text();
  EXPECT_TRUE(received_body(notices, "Dentista: è ora"));
  EXPECT_TRUE(
      wait_until_heard(keep.path(), audio_fixture::read_mono(PENNUZZO_ASSET_DIR "/notify.wav"), false, kPatienceS))
      << "the chime";
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

TEST(CaldavOwl, TheOwlsOwnEventPublishedToAFolderReachesTheServer) {
  if (!CaldavServer::installed()) GTEST_SKIP() << "radicale and vdirsyncer are installed by scripts/install-deps.sh";
  ScopedTempDir keep;
  CaldavServer caldav(keep.path() / "caldav");
  ASSERT_TRUE(caldav.ready());
  const std::filesystem::path config = keep.path() / "config", published = keep.path() / "published";
  std::filesystem::create_directories(config / "pennuzzo");
  std::ofstream(config / "pennuzzo/settings") << "publish = " << published.string() << "\n";

  LaunchOptions options = quiet_in(config, {"TZ=Europe/Rome"});
  options.prepare = [](const std::filesystem::path& dir) { write_appointment_calendar(dir, 17, 30); };
  ProgramUnderTest app(options);
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  // Published off the frame once the calendar is loaded: one file, the folder made for it.
  const auto items = [&] {
    std::error_code error;
    return std::distance(std::filesystem::directory_iterator(published, error), {});
  };
  ASSERT_TRUE(wait_until([&] { return items() == 1; })) << app.stderr_text();

  ASSERT_TRUE(caldav.sync_published(published));
  const std::string on_server = caldav.get(caldav.published_url());
  EXPECT_NE(on_server.find("SUMMARY:Dentista"), std::string::npos) << on_server;
  EXPECT_NE(on_server.find("DTSTART;TZID=Europe/Rome:20261217T173000"), std::string::npos) << on_server;
  EXPECT_NE(on_server.find("UID:pennuzzo-"), std::string::npos) << on_server;
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

}  // namespace
