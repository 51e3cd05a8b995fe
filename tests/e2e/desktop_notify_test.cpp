// Desktop notifications against a real notification server (dunst on a private session
// bus): what it receives, a click coming back, a server that hangs, no service at all, and
// each of the watcher's notices going out once.
#include "platform/desktop_notify.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "calendar/event.h"
#include "e2e_notifications.h"
#include "home/desktop_notices.h"
#include "support/calendar_time.h"

namespace {

// Every test runs in a process of its own, so the first notification meets this bus.
void talk_to(const NotificationServer& server) { setenv("DBUS_SESSION_BUS_ADDRESS", server.bus_address().c_str(), 1); }

// Markup a server may have been sent, read back as the text shown.
std::string shown_text(std::string body) {
  // The ampersand comes last. Were it first, a sent "&amp;lt;", which stands for the text "&lt;",
  // would become "&lt;" and then wrongly "<".
  for (auto [entity, plain] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
    // The search goes on one character after the replacement, so a restored ampersand is not read
    // again: "&amp;amp;" gives "&amp;" and stops there.
    for (std::size_t at = body.find(entity); at != std::string::npos; at = body.find(entity, at + 1))
      body.replace(at, std::strlen(entity), plain);
  }
  return body;
}

// Polls because the click travels over the bus and arrives a little later. The call that returns
// true also uses the activation up, so a second one right after finds nothing.
bool activation_within(double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (desktop_notify_take_activation()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(DesktopNotify, TheServerReceivesTitleBodyAndIconAndAClickComesBack) {
  NotificationServer server;
  ASSERT_TRUE(server.ready());
  talk_to(server);
  // The ampersand and the angle brackets are there to go wrong: unescaped, a server that reads
  // markup could drop or garble them. The comparison below turns entities back into text first.
  ASSERT_TRUE(desktop_notify({"Pennuzzo", "Caffè & <torta>: tra 30 minuti", "pennuzzo"}));
  ASSERT_TRUE(server.wait_for(1, 5));
  const ReceivedNotification got = server.received()[0];
  EXPECT_EQ(got.summary, "Pennuzzo");
  EXPECT_EQ(shown_text(got.body), "Caffè & <torta>: tra 30 minuti") << got.body;
  EXPECT_EQ(got.icon, "pennuzzo");
  // Shows that nothing is pending before the click, so the activation found afterwards can come
  // from that click alone.
  EXPECT_FALSE(desktop_notify_take_activation()) << "nobody has clicked yet";
  ASSERT_TRUE(server.invoke_newest_action());
  EXPECT_TRUE(activation_within(5)) << "the click reaches the program";
  EXPECT_FALSE(desktop_notify_take_activation()) << "one click, one activation";
}

TEST(DesktopNotify, TextThatIsNotUtf8ArrivesMendedAndNothingComplains) {
  NotificationServer server;
  ASSERT_TRUE(server.ready());
  talk_to(server);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(desktop_notify({"Pennuzzo", "Caff\xE8: \xC3\xA8 ora", "pennuzzo"}));  // a Latin-1 name, UTF-8 after
  // Kept in a variable and asserted after the capture has ended, so that a failure does not leave
  // stderr captured and what was said can be shown.
  const bool arrived = server.wait_for(1, 5);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(arrived) << said;
  // The lone E8 byte is followed by a colon, which cannot continue a UTF-8 character, so it
  // becomes a question mark. The valid pair C3 A8 after it has to come through untouched.
  EXPECT_EQ(server.received()[0].body, "Caff?: \xC3\xA8 ora");
  EXPECT_EQ(said, "");
}

// libnotify waits 25 s for an answer: this test takes that long.
TEST(DesktopNotify, AHungServerHoldsNoCallerAndIsSkippedOnceACallTimesOut) {
  NotificationServer server;
  ASSERT_TRUE(server.ready());
  ASSERT_TRUE(server.stop_answering());
  talk_to(server);
  testing::internal::CaptureStderr();
  const auto began = std::chrono::steady_clock::now();
  int taken = 0;
  // Each accepted call adds 1. Of the 40 at most 17 may be taken, so at least 23 return false at
  // once instead of piling up behind the silent server.
  for (int i = 0; i < 40; ++i) taken += desktop_notify({"Pennuzzo", "Acqua: promemoria", "pennuzzo"});
  const double calling_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  EXPECT_LT(calling_s, 0.5) << "no call waits on the server";
  EXPECT_GE(taken, 16);
  EXPECT_LE(taken, 17) << "what waits is bounded";
  // The limit of 40 s leaves room for the 25 s that the first call needs to time out.
  const bool settled = desktop_notify_flush(40);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(settled);
  // Compares the whole of stderr: however many notifications were accepted, the failure is
  // reported in a single line.
  EXPECT_EQ(said,
            "pennuzzo: desktop notifications unavailable (the notification service does not answer; tried again "
            "after a while)\n");
  EXPECT_FALSE(desktop_notify({"Pennuzzo", "Acqua: promemoria", "pennuzzo"})) << "skipped for a while";
}

TEST(DesktopNotify, WithoutAServiceItSaysSoOnceAndGoesOn) {
  // The false leaves the bus without a notification service: there is something to connect to, but
  // nobody there to take the message.
  NotificationServer bus_only(false);
  ASSERT_TRUE(bus_only.ready());
  talk_to(bus_only);
  testing::internal::CaptureStderr();
  desktop_notify({"Pennuzzo", "Dentista: tra 30 minuti", "pennuzzo"});
  desktop_notify({"Pennuzzo", "Dentista: è ora", "pennuzzo"});
  // Waits until both notifications have been dealt with, since a complaint made after the capture
  // ends would be missed.
  ASSERT_TRUE(desktop_notify_flush(10));
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string line = "pennuzzo: desktop notifications unavailable";
  ASSERT_NE(said.find(line), std::string::npos) << said;
  EXPECT_EQ(said.find(line, said.find(line) + 1), std::string::npos) << "one line only:\n" << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST(DesktopNotify, WithoutASessionBusNoneIsStarted) {
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  char runtime[] = "/tmp/pennuzzo-runtime-XXXXXX";  // a runtime folder with no bus in it
  ASSERT_NE(mkdtemp(runtime), nullptr);
  // Unsetting the address is not enough: D-Bus libraries also look for a socket named bus in the
  // runtime folder, and the one of the real session would be found there.
  setenv("XDG_RUNTIME_DIR", runtime, 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(desktop_notify({"Pennuzzo", "Dentista: è ora", "pennuzzo"}));
  EXPECT_FALSE(desktop_notify({"Pennuzzo", "Dentista: è ora", "pennuzzo"}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "pennuzzo: desktop notifications unavailable (no session bus)\n");
  rmdir(runtime);
}

// An appointment in March 2027 with its three notice marks cleared, so that none counts as given.
// The name is zeroed first and copied one byte short, which keeps it terminated and cuts a longer
// one.
Event appointment_at(const char* name, int day, int hour, int minute) {
  Event e;
  std::memset(e.name, 0, sizeof e.name);
  std::strncpy(e.name, name, sizeof e.name - 1);
  e.type = 0;
  e.date = {day, 3, 2027};
  e.time = {hour, minute};
  e.notified_60 = e.notified_30 = e.notified_due = false;
  return e;
}

// Wednesday 10 March 2027 at the given time.
std::tm wednesday(int hour, int minute) { return local_tm(10, 3, 2027, hour, minute, 3); }

TEST(DesktopNotices, EachNoticeGoesOutOnceAndAgainOnlyWhenANewOneComes) {
  NotificationServer server;
  ASSERT_TRUE(server.ready());
  talk_to(server);
  calendar().set_events({appointment_at("Dentista", 10, 10, 0)});
  // A pointer to the calendar's own event, not to the one built above, because see() is later told
  // which event was looked at.
  const Event* dentist = &calendar().row(0, wednesday(8, 50));
  set_desktop_notices(true);

  // The steps build on one another and have to run in this order: the count received is a running
  // total, and a null body means that the step must add nothing.
  struct Step {
    std::tm now;
    bool view_seen;        // the user opened the 60-minute notice in the view, which records it
    std::size_t received;  // notifications the server has after this scan
    const char* newest_body;
  } steps[] = {
      {wednesday(8, 50), false, 0, nullptr},  // 70 minutes ahead: nothing yet
      {wednesday(9, 15), false, 1, "Dentista: tra 45 minuti"},
      {wednesday(9, 16), false, 1, nullptr},  // still the same notice: not sent again
      {wednesday(9, 20), true, 1, nullptr},   // seen: no longer counted
      {wednesday(9, 30), false, 2, "Dentista: tra 30 minuti"},
      {wednesday(9, 45), false, 2, nullptr},
      {wednesday(10, 0), false, 3, "Dentista: è ora"},
      {wednesday(10, 5), false, 3, nullptr},
  };
  for (const Step& step : steps) {
    if (step.view_seen) calendar().see(dentist, step.now);
    announce_new_notices(calendar().scan(step.now, 0));
    // The result is asserted further down, after the flush and the pause, so that the count is
    // taken once late or surplus notifications have had time to arrive.
    const bool arrived = server.wait_for(step.received, 5);
    ASSERT_TRUE(desktop_notify_flush(5));
    if (!step.newest_body) std::this_thread::sleep_for(std::chrono::milliseconds(200));  // room for a wrong one
    const auto got = server.received();
    ASSERT_TRUE(arrived) << step.now.tm_hour << ":" << step.now.tm_min;
    ASSERT_EQ(got.size(), step.received) << step.now.tm_hour << ":" << step.now.tm_min;
    if (step.newest_body) {
      EXPECT_EQ(shown_text(got.back().body), step.newest_body);
    }
  }

  // A reminder whose interval has run out is told once; with the setting off, nothing is.
  Event water = appointment_at("Acqua", 10, 0, 0);
  water.type = 2;
  water.remind_every = 0;
  water.remind_timer = 3601;
  const Event* reminder = calendar().add(water);
  announce_new_notices(calendar().scan(wednesday(10, 6), 0));
  ASSERT_TRUE(server.wait_for(4, 5));
  EXPECT_EQ(shown_text(server.received().back().body), "Acqua: promemoria");
  water.remind_timer = 0;  // confirmed in the editor
  calendar().replace(reminder, water);
  // The scan with the timer back at 0 lets the reminder lapse, so its next expiry is a new notice.
  // Without it, the silence below could be put down to the rule of telling once instead of the
  // switch.
  announce_new_notices(calendar().scan(wednesday(10, 7), 0));
  set_desktop_notices(false);
  water.remind_timer = 3601;
  calendar().replace(reminder, water);
  announce_new_notices(calendar().scan(wednesday(11, 8), 0));
  ASSERT_TRUE(desktop_notify_flush(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(server.received().size(), 4u) << "switched off, nothing is sent";
  calendar().clear();
}

TEST(DesktopNotices, ManyDueAtOnceGoOutAFewPerScanAndAlikeOnesOnce) {
  NotificationServer server;
  ASSERT_TRUE(server.ready());
  talk_to(server);
  std::list<Event> events;
  // The thousand share a name and a time and so make the same text. With the twelve different ones
  // below that is 13 notices in all.
  for (int i = 0; i < 1000; ++i) events.push_back(appointment_at("Uguale", 10, 9, 0));  // one notice
  for (int i = 0; i < 12; ++i) events.push_back(appointment_at(("Evento " + std::to_string(i)).c_str(), 10, 9, 0));
  calendar().set_events(std::move(events));
  set_desktop_notices(true);
  // Running totals: eight after the first scan, the remaining five after the second, nothing more
  // after the third. The scans use the same time, so what the second sends was held back by the
  // first and has not just fallen due.
  const std::size_t after_scan[] = {8, 13, 13};
  for (std::size_t expected : after_scan) {
    announce_new_notices(calendar().scan(wednesday(10, 0), 0));
    ASSERT_TRUE(server.wait_for(expected, 5)) << expected;
    ASSERT_TRUE(desktop_notify_flush(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // room for a wrong one
    ASSERT_EQ(server.received().size(), expected);
  }
  std::vector<std::string> bodies;
  for (const auto& got : server.received()) bodies.push_back(shown_text(got.body));
  // adjacent_find sees just neighbours, so the texts are sorted to bring equal ones side by side.
  std::sort(bodies.begin(), bodies.end());
  EXPECT_EQ(std::adjacent_find(bodies.begin(), bodies.end()), bodies.end()) << "each notice once";
  EXPECT_EQ(std::count(bodies.begin(), bodies.end(), "Uguale: è ora"), 1);
  // The switch and the calendar are shared by the whole process, so both are put back at the end.
  set_desktop_notices(false);
  calendar().clear();
}

}  // namespace
