// Answering the owl, on the real program under Openbox and dunst: a snoozed notice comes back
// after its minutes (faked clock), the desktop notice's buttons are answered through the
// notification server, the owl comes to the user's workspace and asks for attention while
// something is due unseen, and Escape leaves each screen as its close does.
#include <gtest/gtest.h>
// After gtest: Xlib's None would clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_calendar.h"
#include "e2e_clock.h"
#include "e2e_notifications.h"
#include "e2e_screen.h"
#include "e2e_support.h"

namespace {

// The view's snooze buttons and the bubble, in screen units (shared/layout.h).
constexpr float kFiveMinutesX = 306, kSnoozeY = 224;
constexpr float kBubbleX = 435, kBubbleY = 440;

// The calendar holds one appointment at 11:00, so `clock` alone decides how near it is: 10:00 is
// an hour before, 11:00 is already due. TZ=UTC keeps that distance the same whatever zone the
// machine is set to.
LaunchOptions dentist_at(const std::string& clock, const NotificationServer& server) {
  LaunchOptions options;
  options.env = faketime_env(clock);
  options.env.push_back("TZ=UTC");
  options.env.push_back(server.bus_env());
  options.env.push_back("PENNUZZO_OPENER=true");
  options.report_progress = true;
  options.prepare = [](const std::filesystem::path& dir) { write_appointment_calendar(dir, 11, 0); };
  return options;
}

// The replaces_id of each Notify call dbus-monitor recorded, in order.
std::vector<unsigned long> replaced_ids(const std::string& calls) {
  std::vector<unsigned long> ids;
  // The first "uint32 " after a Notify header is replaces_id, because the only argument before it,
  // the application's name, is a string. The 7 below skips the seven characters of "uint32 ",
  // leaving stoul at the digits. Each search starts one past the last match, so the same call is
  // not found twice.
  for (std::size_t at = calls.find("member=Notify"); at != std::string::npos;
       at = calls.find("member=Notify", at + 1)) {
    const std::size_t id = calls.find("uint32 ", at);
    if (id != std::string::npos) ids.push_back(std::stoul(calls.substr(id + 7)));
  }
  return ids;
}

// The README's pictures, when PENNUZZO_DOCS_DIR names where they go.
void save_doc_picture(const ProgramUnderTest& app, const char* name) {
  if (const char* dir = std::getenv("PENNUZZO_DOCS_DIR"); dir && *dir) {
    EXPECT_TRUE(app.screenshot().save_png(std::filesystem::path(dir) / name));
  }
}

std::size_t bodies_with(const NotificationServer& server, const std::string& text) {
  std::size_t count = 0;
  // Adds 0 or 1 for each notification, so a body that holds the text twice still counts once.
  for (const ReceivedNotification& n : server.received()) count += n.body.find(text) != std::string::npos;
  return count;
}

// Reads the first 32-bit item of a property on the given window, which need not be the root.
// Returns ~0UL when the property is missing, empty or of another type than `kind`, so a failed
// read never passes for desktop 0 or 1.
unsigned long root_cardinal(Display* display, Window window, const char* property, Atom kind = XA_CARDINAL) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0, value = ~0UL;
  unsigned char* data = nullptr;
  // A property of another type still gives Success, only with no items, which is why count is
  // tested too. Xlib hands out items of format 32 as C longs, 64 bits wide on common 64-bit
  // systems, hence the cast to unsigned long.
  if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 1, False, kind, &type, &format,
                         &count, &after, &data) == Success &&
      data && count == 1)
    value = *reinterpret_cast<unsigned long*>(data);
  // Freed apart from the test above, since Xlib allocates a buffer even for a property of zero
  // length.
  if (data) XFree(data);
  return value;
}

// Asks the window manager to switch, as EWMH has pagers do: a client message about the root
// window, sent to the root with the substructure masks that the manager listens on. Desktops count
// from 0, so 1 is the second.
void switch_to_desktop(Display* display, long desktop) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = DefaultRootWindow(display);
  event.xclient.message_type = XInternAtom(display, "_NET_CURRENT_DESKTOP", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = desktop;
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  // This only makes sure the server has the request. The manager acts on it in its own time, so
  // callers poll _NET_CURRENT_DESKTOP before they rely on the switch.
  XSync(display, False);
}

bool demands_attention(const ProgramUnderTest& app) {
  return xprop_output(app.window(), "_NET_WM_STATE").find("_NET_WM_STATE_DEMANDS_ATTENTION") != std::string::npos;
}

// Gives each test its own window manager and notification server. The program under test is a
// local of the test body, so it is destroyed before these members and never outlives the servers
// it talks to. A skip or a failed assertion in SetUp keeps the body from running.
class Answering : public testing::Test {
 protected:
  void SetUp() override {
    if (!kFaketimeUsable) GTEST_SKIP() << "libfaketime cannot run inside a sanitized program";
    ASSERT_TRUE(wm_.ready());
    ASSERT_TRUE(server_.ready());
  }
  WindowManager wm_;
  NotificationServer server_;
};

TEST_F(Answering, ASnoozedNoticeComesBackAfterItsMinutesWithBadgeAndDesktopNotice) {
  // Has to come before the program starts: a first Notify sent before the recording began would be
  // missing from the ids counted at the end.
  ASSERT_TRUE(server_.watch_calls());
  // The clock runs sixty times as fast: five minutes of snooze are five seconds.
  ProgramUnderTest app(dentist_at("@2026-12-17 10:00:00 x60", server_));
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  ASSERT_TRUE(server_.wait_for(1, 10)) << app.stderr_text();
  ASSERT_TRUE(wm_.sync());
  ASSERT_TRUE(app.wait_for_frames());
  app.move_to(window_px(kBubbleX), window_py(kBubbleY));  // a glance at what is due
  ASSERT_TRUE(app.wait_for_frames());
  save_doc_picture(app, "glance.png");
  ASSERT_TRUE(click_to_screen(app, kBubbleX, kBubbleY, "due-event view")) << app.stderr_text();
  // 306 + 72 = 378 is the centre of the ten-minute button. The pointer only rests there for the
  // picture; the click that follows is on the five-minute one.
  app.move_to(window_px(kFiveMinutesX + 72), window_py(kSnoozeY));
  ASSERT_TRUE(app.wait_for_frames());
  save_doc_picture(app, "snooze.png");
  ASSERT_TRUE(click_to_screen(app, kFiveMinutesX, kSnoozeY, "home")) << app.stderr_text();
  ASSERT_TRUE(app.wait_for_frames());
  // Has to be looked at soon after the click, since the badge is due back about five real seconds
  // later.
  EXPECT_EQ(badge_pixels(app.screenshot()), 0) << "snoozed: nothing due";
  // The 2 is the total received since the start, not two more. The 15 seconds are real ones, about
  // fifteen minutes on the program's clock, so the wait is over well before 10:30.
  ASSERT_TRUE(server_.wait_for(2, 15)) << "told again after the snooze\n" << app.stderr_text();
  EXPECT_EQ(bodies_with(server_, "Dentista: tra"), 2u);
  EXPECT_TRUE(wait_until([&] { return badge_pixels(app.screenshot()) > 0; }, 5)) << "the badge is back";
  // The ordinary 30-minute notice would also raise the count to two. Its absence shows that the
  // second notice came from the snooze.
  EXPECT_EQ(bodies_with(server_, "tra 30 minuti"), 0u) << "back before the 30-minute notice";
  const std::vector<unsigned long> ids = replaced_ids(server_.calls_text());
  ASSERT_EQ(ids.size(), 2u) << server_.calls_text();
  // In the notification protocol a replaces_id of 0 asks for a new notice, and any other value
  // names the one to take the place of.
  EXPECT_EQ(ids[0], 0u);
  EXPECT_NE(ids[1], 0u) << "the notice of the same event replaces the first on screen";
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

TEST_F(Answering, TheDesktopNoticesButtonsSnoozeAndDismiss) {
  ASSERT_TRUE(server_.watch_calls());
  // The clock starts at 10:00 and runs at normal speed here, so a ten-minute snooze cannot run out
  // while the test is still looking.
  ProgramUnderTest app(dentist_at("@2026-12-17 10:00:00", server_));
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  ASSERT_TRUE(server_.wait_for(1, 10)) << app.stderr_text();
  const ReceivedNotification first = server_.received().front();
  EXPECT_EQ(first.urgency, "NORMAL") << "before the event";
  const std::string calls = server_.calls_text();
  EXPECT_NE(calls.find("Rimanda 10 minuti"), std::string::npos) << calls;
  EXPECT_NE(calls.find("Fatto"), std::string::npos);
  EXPECT_NE(calls.find("image-data"), std::string::npos) << "the owl's picture goes with it";
  ASSERT_TRUE(wm_.sync());
  ASSERT_TRUE(app.wait_for_frames());
  // The badge must be seen first; otherwise the wait for zero badge pixels below would succeed
  // even if the button did nothing.
  ASSERT_GT(badge_pixels(app.screenshot()), 0);

  ASSERT_TRUE(server_.invoke_action("Rimanda 10 minuti"));
  EXPECT_TRUE(wait_until([&] { return badge_pixels(app.screenshot()) == 0; }, 10)) << "snoozed from the desktop";

  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

TEST_F(Answering, FattoOnTheDesktopNoticeDismissesAsTheViewDoes) {
  // Starts at the very minute of the appointment, so the first notice is the due one and not an
  // advance warning.
  ProgramUnderTest app(dentist_at("@2026-12-17 11:00:00", server_));
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  ASSERT_TRUE(server_.wait_for(1, 10)) << app.stderr_text();
  EXPECT_EQ(server_.received().front().urgency, "CRITICAL") << "the due notice";
  ASSERT_TRUE(wm_.sync());
  // Taken before the button is pressed, so that a save reported at once still falls after the
  // mark.
  const std::size_t mark = app.stderr_mark();
  ASSERT_TRUE(server_.invoke_action("Fatto"));
  ASSERT_TRUE(app.wait_for_save(mark)) << app.stderr_text();
  EXPECT_EQ(read_calendar_names(app.dir()), "") << "an appointment whose time has come is removed";
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

TEST_F(Answering, TheOwlComesToTheUsersWorkspaceFromANoticeAndAsksForAttentionUntilSeen) {
  // Ten seconds before the appointment: time enough to switch workspace before it falls due.
  ProgramUnderTest app(dentist_at("@2026-12-17 10:59:50", server_));
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  ASSERT_TRUE(wm_.sync());
  Display* display = app.display();
  switch_to_desktop(display, 1);  // the user went to another workspace
  ASSERT_TRUE(
      wait_until([&] { return root_cardinal(display, DefaultRootWindow(display), "_NET_CURRENT_DESKTOP") == 1; }));
  // The window must still be on the first desktop, or finding it on desktop 1 later would not show
  // that it moved.
  ASSERT_EQ(root_cardinal(display, app.window(), "_NET_WM_DESKTOP"), 0u);
  ASSERT_TRUE(server_.wait_for(1, 20)) << app.stderr_text();
  // Also the ground for the last check: that the request is withdrawn means something only once it
  // has been seen set.
  EXPECT_TRUE(wait_until([&] { return demands_attention(app); }, 10)) << "due and not seen: the taskbar entry flags\n"
                                                                      << xprop_output(app.window(), "_NET_WM_STATE");

  ASSERT_TRUE(server_.invoke_newest_action());  // "Apri"
  EXPECT_TRUE(wait_until([&] { return root_cardinal(display, app.window(), "_NET_WM_DESKTOP") == 1; }))
      << "moved to the user's workspace";
  // A manager could also bring user and window together by switching back to desktop 0. This rules
  // that out: the window moved, not the user.
  EXPECT_EQ(root_cardinal(display, DefaultRootWindow(display), "_NET_CURRENT_DESKTOP"), 1u) << "the user stays there";
  EXPECT_TRUE(wait_until([&] {
    // _NET_ACTIVE_WINDOW has type WINDOW, so the kind is passed; read as the default XA_CARDINAL
    // it would give ~0UL and never match.
    return root_cardinal(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW) == app.window();
  })) << "and given focus";
  EXPECT_TRUE(wait_until([&] { return !demands_attention(app); }, 10)) << "seen: the request is withdrawn";
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

TEST_F(Answering, ASecondStartBringsTheOwlToTheUsersWorkspaceAndSaysSoOnlyThen) {
  LaunchOptions first_options = dentist_at("@2026-12-17 09:00:00", server_);
  ProgramUnderTest first(first_options);
  ASSERT_TRUE(first.wait_for_window()) << first.stderr_text();
  ASSERT_TRUE(wm_.sync());
  Display* display = first.display();
  switch_to_desktop(display, 1);
  ASSERT_TRUE(
      wait_until([&] { return root_cardinal(display, DefaultRootWindow(display), "_NET_CURRENT_DESKTOP") == 1; }));
  LaunchOptions second_options = first_options;
  second_options.folder = first.dir();  // the same calendar and lock
  // The copied options would otherwise write the calendar again, in the folder the first program
  // is using.
  second_options.prepare = nullptr;
  ProgramUnderTest second(second_options);
  // The second program is expected to end by itself with status 0, so it is waited for and not
  // stopped.
  EXPECT_EQ(second.wait_for_exit(10), 0) << second.stderr_text();
  EXPECT_NE(second.stderr_text().find("brought its window to the front"), std::string::npos) << second.stderr_text();
  // Read once, without wait_until: the move and the activation must be complete by the time the
  // second program has exited.
  EXPECT_EQ(root_cardinal(display, first.window(), "_NET_WM_DESKTOP"), 1u) << "on the user's workspace";
  EXPECT_EQ(root_cardinal(display, DefaultRootWindow(display), "_NET_CURRENT_DESKTOP"), 1u);
  EXPECT_EQ(root_cardinal(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW), first.window());
  EXPECT_EQ(first.stop(), 0) << first.stderr_text();
}

TEST_F(Answering, EscapeLeavesTheListTheQuizAndTheViewAndReturnConfirmsTheEditor) {
  ProgramUnderTest app(dentist_at("@2026-12-17 09:00:00", server_));
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  ASSERT_TRUE(wm_.sync());
  ASSERT_TRUE(app.wait_for_frames());
  // Presses a key and tells whether the named screen is reported within wait_s. The mark is taken
  // before the key, so an earlier visit to the same screen does not count.
  const auto key_to = [&](const char* key, const char* screen, double wait_s = 10) {
    const std::size_t mark = app.stderr_mark();
    app.press_key(key);
    return app.wait_for_screen(screen, mark, wait_s);
  };
  ASSERT_TRUE(click_to_screen(app, 44.5f, 465, "event list")) << app.stderr_text();
  EXPECT_TRUE(key_to("Escape", "home")) << "the list";
  ASSERT_TRUE(click_screen(app, 44.5f, 360));  // ask for a question
  ASSERT_TRUE(click_to_screen(app, kBubbleX, kBubbleY, "quiz")) << app.stderr_text();
  EXPECT_TRUE(key_to("Escape", "home")) << "the quiz";
  // Last: the new event falls due at once (today, this hour) and the menu then rests.
  ASSERT_TRUE(click_to_screen(app, 44.5f, 465, "event list"));
  ASSERT_TRUE(click_to_screen(app, 447.12f, 436.5f, "event editor"));
  // Success here means the wait runs out, so it is cut to 2 seconds from the usual 10.
  EXPECT_FALSE(key_to("Escape", "event list", 2)) << "Escape in the editor only ends typing";
  // One mark serves both waits below, so the save and the change of screen may be reported in
  // either order.
  std::size_t mark = app.stderr_mark();
  app.press_key("Return");
  EXPECT_TRUE(app.wait_for_save(mark)) << "Return confirms: saved";
  EXPECT_TRUE(app.wait_for_screen("event list", mark));
  EXPECT_TRUE(key_to("Escape", "home"));
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

TEST_F(Answering, EscapeLeavesTheViewWithoutDismissing) {
  ProgramUnderTest app(dentist_at("@2026-12-17 11:00:00", server_));
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  ASSERT_TRUE(wm_.sync());
  ASSERT_TRUE(app.wait_for_frames());
  ASSERT_TRUE(click_to_screen(app, kBubbleX, kBubbleY, "due-event view")) << app.stderr_text();
  // Taken after the view has opened and before the key, so the home screen shown at the start
  // cannot satisfy the wait.
  const std::size_t mark = app.stderr_mark();
  app.press_key("Escape");
  EXPECT_TRUE(app.wait_for_screen("home", mark, 10));
  // The program is stopped before its calendar is read, so a removal written on the way out would
  // be noticed too.
  EXPECT_EQ(app.stop(), 0);
  EXPECT_EQ(read_calendar_names(app.dir()), "Dentista\n") << "no key deletes";
}

}  // namespace
