// The real program against a real notification server (dunst on a private bus). A server that
// hangs (stopped with SIGSTOP: it keeps its name and never answers) holds neither the first
// frame nor the exit. Names typed with accents (Latin-1 in database.bin) reach the server as
// the same text in UTF-8.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "e2e_notifications.h"
#include "e2e_support.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// database.bin with hourly reminders of these names (bytes as stored: Latin-1). A loaded
// reminder is due at once, so each makes a notice with the first frame.
void write_reminders(const std::filesystem::path& dir, const std::vector<std::string>& names) {
  constexpr std::size_t kRecord = 572, kName = 0, kFields = 532, kTypeField = 6;
  std::vector<std::uint8_t> bytes(4 + kRecord * names.size(), 0);
  const auto count = static_cast<std::int32_t>(names.size());
  std::memcpy(bytes.data(), &count, sizeof count);  // little-endian host
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::uint8_t* record = &bytes[4 + i * kRecord];
    std::memcpy(record + kName, names[i].data(), std::min<std::size_t>(names[i].size(), 19));
    std::int32_t fields[8] = {1, 1, 2027, 9, 0, 5, 0, 0};  // day, month, year, hour, minute, wday, type, remind_every
    fields[kTypeField] = 2;                                // a reminder
    std::memcpy(record + kFields, fields, sizeof fields);
  }
  std::filesystem::remove(dir / "database.bin");
  std::ofstream(dir / "database.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

LaunchOptions talking_to(const NotificationServer& server, std::vector<std::string> names) {
  LaunchOptions options;
  options.env = {server.bus_env()};
  options.prepare = [names](const std::filesystem::path& dir) { write_reminders(dir, names); };
  return options;
}

TEST(NotificationServer, OneThatHangsHoldsNeitherTheFirstFrameNorTheExit) {
  NotificationServer server;
  ASSERT_TRUE(server.ready());
  ASSERT_TRUE(server.watch_calls());
  ASSERT_TRUE(server.stop_answering());
  std::vector<std::string> names;
  for (int i = 1; i <= 8; ++i) names.push_back("Acqua " + std::to_string(i));
  const Clock::time_point started = Clock::now();
  ProgramUnderTest app(talking_to(server, names));
  ASSERT_TRUE(app.wait_for_window(20)) << app.stderr_text();
  const double first_frame_s = seconds_since(started);
  EXPECT_LT(first_frame_s, 5);
  // Now a call waits on the server for an answer that never comes; the frames go on.
  ASSERT_TRUE(server.wait_for_call("GetServerInformation", 10));
  kill(app.pid(), SIGUSR1);
  EXPECT_TRUE(app.wait_for_stderr("pennuzzo: counters", 2)) << "the main loop answers";
  const Clock::time_point asked_to_end = Clock::now();
  EXPECT_EQ(app.stop(10), 0) << app.stderr_text();
  const double exit_s = seconds_since(asked_to_end);
  EXPECT_LT(exit_s, 2);
  std::printf("with the server stopped: first frame after %.2f s, ended %.2f s after SIGTERM\n", first_frame_s, exit_s);
}

TEST(NotificationServer, AccentedNamesArriveAsUtf8) {
  NotificationServer server;
  ASSERT_TRUE(server.ready());
  // Latin-1 bytes, as the keyboard gave them and database.bin keeps them.
  ProgramUnderTest app(talking_to(server, {"Caff\xE8", "Citt\xE0 \xABRoma\xBB"}));
  ASSERT_TRUE(app.wait_for_window(20)) << app.stderr_text();
  EXPECT_TRUE(server.wait_for(2, 10)) << app.stderr_text();
  std::vector<std::string> bodies;
  for (const ReceivedNotification& got : server.received()) bodies.push_back(got.body);
  std::sort(bodies.begin(), bodies.end());
  EXPECT_EQ(bodies, (std::vector<std::string>{"Caffè: promemoria", "Città «Roma»: promemoria"}));
  EXPECT_EQ(app.stop(), 0);
  EXPECT_EQ(app.stderr_text().find("CRITICAL"), std::string::npos) << app.stderr_text();
}

}  // namespace
