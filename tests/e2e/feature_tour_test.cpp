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
  options.env.push_back("PENNUZZO_REPORT_SCREENS=1");
  options.prepare = write_tour_calendar;
  ProgramUnderTest app(options);
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  app.move_to(400, -200);  // above and right of the window: the owl looks up at it
  sleep_seconds(0.6);
  Tour tour(app);
  if (const char* dir = std::getenv("PENNUZZO_DOCS_DIR"); dir && *dir) {
    EXPECT_TRUE(app.screenshot().save_png(std::filesystem::path(dir) / "home.png"));  // the owl alone
  }

  app.move_to(window_px(44.5f), window_py(255));
  sleep_seconds(0.4);
  tour.shot("menu_label", "home");  // the label of the web search entry, beside the pointer; badge 2

  click_screen(app, kBubbleRect.x, kBubbleRect.y, 0.5);
  tour.shot("due_event_view", "due-event view");  // the appointment 20 minutes ahead
  click_screen(app, kCloseRect.x, kCloseRect.y, 0.5);
  app.move_to(window_px(300), window_py(250));
  sleep_seconds(0.3);
  tour.shot("due_reminder", "home");  // back home: the reminder is still due
  click_screen(app, kBubbleRect.x, kBubbleRect.y, 0.5);
  tour.shot("reminder_editor", "event editor");            // the bubble opens a due reminder in the editor
  click_screen(app, kConfirmRect.x, kConfirmRect.y, 0.5);  // confirm: its interval starts anew, home again

  click_screen(app, kMenuEntryRects[0].x, kMenuEntryRects[0].y, 0.5);
  tour.shot("event_list", "event list");
  click_screen(app, kFirstRowRect.x, kFirstRowRect.y - kRowPitch, 0.5);  // the second row: the appointment
  tour.shot("event_editor", "event editor");
  click_screen(app, kConfirmRect.x, kConfirmRect.y, 0.4);  // confirm: back to the list
  click_screen(app, kCloseRect.x, kCloseRect.y, 0.4);      // close: home

  click_screen(app, kMenuEntryRects[1].x, kMenuEntryRects[1].y, 0.25);
  tour.shot("question_offer", "home");  // the hat, the cloud with its question mark, the puff
  click_screen(app, kBubbleRect.x, kBubbleRect.y, 0.4);
  click_screen(app, kAnswerRects[1].x, kAnswerRects[1].y, 0.4);
  tour.shot("quiz", "quiz");  // an answer chosen: the right one green, a wrong pick red
  click_screen(app, kCloseRect.x, kCloseRect.y, 0.4);
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

}  // namespace
