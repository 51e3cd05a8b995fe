// A tour of every feature in the real program, as a user meets them: the owl, a menu label,
// due events with the badge, the due-event view, a due reminder in the editor, the event
// list, a question offer and the quiz. Each step must show the screen it meant to open (the
// program names every screen it presents, PENNUZZO_REPORT_SCREENS=1) and change what the
// window shows; with PENNUZZO_DOCS_DIR set, every step's screenshot is kept there (the
// README's pictures).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "e2e_calendar.h"
#include "e2e_clock.h"
#include "e2e_screen.h"
#include "e2e_support.h"
#include "shared/layout.h"

namespace {

// Thursday 17 December 2026, 17:10 and running.
constexpr const char* kStart = "@2026-12-17 17:10:00";

constexpr const char* kScreenLine = "pennuzzo: screen shown: ";

// The screen named by the program's latest report.
std::string screen_shown(const std::string& stderr_text) {
  const std::size_t at = stderr_text.rfind(kScreenLine);
  if (at == std::string::npos) return "no report";
  const std::size_t begin = at + std::strlen(kScreenLine);
  return stderr_text.substr(begin, stderr_text.find('\n', begin) - begin);
}

class Tour {
 public:
  explicit Tour(ProgramUnderTest& app) : app_(app), last_(app.screenshot()) {}
  // Takes the step's picture: it must be of `screen` and differ from the previous step's.
  void shot(const char* name, const char* screen) {
    EXPECT_EQ(screen_shown(app_.stderr_text()), screen) << name;
    const Screenshot now = app_.screenshot();
    EXPECT_GT(mean_difference(now, last_), 0.5) << name << " looks like the step before";
    if (const char* dir = std::getenv("PENNUZZO_DOCS_DIR"); dir && *dir) {
      EXPECT_TRUE(now.save_png(std::filesystem::path(dir) / (std::string(name) + ".png")));
    }
    last_ = now;
  }

 private:
  ProgramUnderTest& app_;
  Screenshot last_;
};

TEST(FeatureTour, EveryScreenAsAUserMeetsIt) {
  if (!kFaketimeUsable) GTEST_SKIP() << "libfaketime cannot run inside a sanitized program";
  LaunchOptions options;
  options.env = faketime_env(kStart);
  options.env.push_back("PENNUZZO_OPENER=true");
  options.report_progress = true;
  options.prepare = write_tour_calendar;
  ProgramUnderTest app(options);
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  app.move_to(400, -200);  // above and right of the window: the owl looks up at it
  ASSERT_TRUE(app.wait_for_frames()) << app.stderr_text();
  Tour tour(app);
  if (const char* dir = std::getenv("PENNUZZO_DOCS_DIR"); dir && *dir) {
    EXPECT_TRUE(app.screenshot().save_png(std::filesystem::path(dir) / "home.png"));  // the owl alone
  }
  // Each click waits for the screen it opens; one that stays on its screen, for its frames.
  auto to_screen = [&app](float sx, float sy, const char* screen) {
    EXPECT_TRUE(click_to_screen(app, sx, sy, screen)) << screen << "\n" << app.stderr_text();
  };

  app.move_to(window_px(44.5f), window_py(255));
  ASSERT_TRUE(app.wait_for_frames());
  tour.shot("menu_label", "home");  // the label of the web search entry, beside the pointer; badge 2

  to_screen(kBubbleRect.x, kBubbleRect.y, "due-event view");
  tour.shot("due_event_view", "due-event view");  // the appointment 20 minutes ahead
  to_screen(kCloseRect.x, kCloseRect.y, "home");
  app.move_to(window_px(300), window_py(250));
  ASSERT_TRUE(app.wait_for_frames());
  tour.shot("due_reminder", "home");  // back home: the reminder is still due
  to_screen(kBubbleRect.x, kBubbleRect.y, "event editor");
  tour.shot("reminder_editor", "event editor");       // the bubble opens a due reminder in the editor
  to_screen(kConfirmRect.x, kConfirmRect.y, "home");  // confirm: its interval starts anew, home again

  to_screen(kMenuEntryRects[0].x, kMenuEntryRects[0].y, "event list");
  tour.shot("event_list", "event list");
  to_screen(kFirstRowRect.x, kFirstRowRect.y - kRowPitch, "event editor");  // the second row: the appointment
  tour.shot("event_editor", "event editor");
  to_screen(kConfirmRect.x, kConfirmRect.y, "event list");  // confirm: back to the list
  to_screen(kCloseRect.x, kCloseRect.y, "home");            // close: home

  EXPECT_TRUE(click_screen(app, kMenuEntryRects[1].x, kMenuEntryRects[1].y));
  tour.shot("question_offer", "home");  // the hat, the cloud with its question mark, the puff
  to_screen(kBubbleRect.x, kBubbleRect.y, "quiz");
  EXPECT_TRUE(click_screen(app, kAnswerRects[1].x, kAnswerRects[1].y));
  tour.shot("quiz", "quiz");  // an answer chosen: the right one green, a wrong pick red
  to_screen(kCloseRect.x, kCloseRect.y, "home");
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

}  // namespace
