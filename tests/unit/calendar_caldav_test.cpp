// A CalDAV calendar through vdirsyncer, with real servers: Radicale on 127.0.0.1 (a free port,
// no authentication, its collections in a temporary folder) and vdirsyncer syncing it into the
// folder the owl reads. An event PUT on the server is told after a sync; moved on the server,
// it is told at the new time only; deleted, it leaves the list. The owl opens no socket.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "calendar/calendar.h"
#include "calendar/other_calendars.h"
#include "support/calendar_time.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

std::string run_output(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

int free_port() {
  return std::atoi(run_output("python3 -c 'import socket; s=socket.socket(); s.bind((\"127.0.0.1\",0)); "
                              "print(s.getsockname()[1])'")
                       .c_str());
}

// One HTTP request to the server; its status code.
int http(const std::string& method, const std::string& url, const std::string& body_file = "") {
  const std::string script =
      "import sys,urllib.request as u\n"
      "d=open(sys.argv[3],'rb').read() if len(sys.argv)>3 else None\n"
      "r=u.Request(sys.argv[2],data=d,method=sys.argv[1],"
      "headers={'Content-Type':'text/calendar; charset=utf-8'})\n"
      "try: print(u.urlopen(r,timeout=10).status)\n"
      "except u.HTTPError as e: print(e.code)\n";
  std::ofstream("owl_http.py") << script;
  return std::atoi(
      run_output("python3 owl_http.py " + method + " '" + url + "' " + body_file + " 2>/dev/null").c_str());
}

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
    if (std::system("command -v radicale >/dev/null && command -v vdirsyncer >/dev/null") != 0)
      GTEST_SKIP() << "radicale and vdirsyncer are installed by scripts/install-deps.sh";
    calendar().reset();
    port = free_port();
    const std::string root = dir.path().string();
    std::ofstream(dir.file("radicale.conf")) << "[server]\nhosts = 127.0.0.1:" << port
                                             << "\n[auth]\ntype = none\n[rights]\ntype = authenticated\n"
                                                "[storage]\nfilesystem_folder = "
                                             << root << "/collections\n[logging]\nlevel = warning\n";
    std::ofstream(dir.file("vdirsyncer.conf"))
        << "[general]\nstatus_path = \"" << root << "/status/\"\n\n[pair owl]\na = \"owl_local\"\n"
        << "b = \"owl_remote\"\ncollections = null\n\n[storage owl_local]\ntype = \"filesystem\"\npath = \"" << root
        << "/vdir/\"\nfileext = \".ics\"\n\n[storage owl_remote]\ntype = \"caldav\"\nurl = \"" << url() << "\"\n";
    std::filesystem::create_directories(dir.path() / "vdir");
    const std::string conf = dir.file("radicale.conf").string();
    const char* argv[] = {"radicale", "--config", conf.c_str(), nullptr};
    ASSERT_EQ(posix_spawnp(&server, "radicale", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    const std::string owner = "http://127.0.0.1:" + std::to_string(port) + "/owl/";
    for (int i = 0; i < 100 && http("MKCOL", owner) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(http("MKCALENDAR", url()), 201);
  }
  void TearDown() override {
    other_calendars().stop();
    calendar().reset();
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/owl/calendar/"; }
  void put(const std::string& uid, int day, int hour) {
    std::ofstream("event.ics", std::ios::binary) << event_text(uid, day, hour);
    const int status = http("PUT", url() + uid + ".ics", "event.ics");
    ASSERT_TRUE(status == 201 || status == 204) << status;
  }
  void sync() {
    const std::string conf = dir.file("vdirsyncer.conf").string();
    ASSERT_EQ(std::system(("yes | vdirsyncer -c '" + conf + "' discover >/dev/null 2>&1 && vdirsyncer -c '" + conf +
                           "' sync >/dev/null 2>&1")
                              .c_str()),
              0);
  }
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
  int port = 0;
  pid_t server = -1;
};

TEST_F(CaldavThroughVdirsyncer, CreatedMovedAndDeletedOnTheServer) {
  other_calendars().start({(dir.path() / "vdir").string()}, dir.file("told").string());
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

  ASSERT_EQ(http("DELETE", url() + "caldav-1.ics"), 200);
  sync();
  EXPECT_TRUE(wait_rows(1));
  EXPECT_EQ(calendar().row(0, local_tm_at(0)).date.day, 20);
}

}  // namespace
