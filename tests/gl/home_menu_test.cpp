// The home menu and the bubble button, frame by frame: greyed entries while something is
// due, labels, the sound switch, the web entries through the opener, and the bubble's roads.
#include "home/home_menu.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/program_state.h"
#include "audio/audio_engine.h"
#include "calendar/calendar.h"
#include "calendar/event.h"
#include "engine/input_state.h"
#include "home/owl_behaviour.h"
#include "platform/browser.h"
#include "platform/local_time.h"
#include "platform/program_settings.h"
#include "quiz/question.h"
#include "quiz/quiz_screen.h"
#include "shared/layout.h"
#include "shared/navigation.h"
#include "shared/state.h"
#include "support/calendar_time.h"
#include "support/gl_test_env.h"
#include "support/temp_dir.h"

namespace {

constexpr float kMenuX = kMenuEntryRects[0].x;
constexpr float kMenuY[5] = {kMenuEntryRects[0].y, kMenuEntryRects[1].y, kMenuEntryRects[2].y, kMenuEntryRects[3].y,
                             kMenuEntryRects[4].y};

class HomeMenu : public testing::Test {
 protected:
  void SetUp() override {
    // The web settings are the GL tests' own (support/gl_test_env.h), set before any frame.
    link_assets_into(dir_.path());
    record_ = dir_.file("opened.txt");
    const std::filesystem::path opener = dir_.file("record-opener");
    std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record_.string()
                          << "'; done\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    ProgramSettings settings = saved_settings_;
    settings.opener = opener.string();
    use_program_settings(settings);
    std::filesystem::remove("/tmp/pennuzzo-shell-ran");
    static const GLuint white_icon = make_solid_texture(255, 255, 255);
    for (GLuint& icon : icns) saved_icons_[&icon - icns] = icon, icon = white_icon;
    reset_program_state();
    pin_local_time(&now_);
    glColor4f(1, 1, 1, 1);
  }
  void TearDown() override {
    for (int i = 0; i < 9; ++i) icns[i] = saved_icons_[i];
    reset_program_state();
    use_program_settings(saved_settings_);  // the opener lives in this test's folder, gone after it
  }

  Transition menu_frame(const FrameInput& input) {
    begin_test_frame();
    const Transition next = home_menu(input, clocks(), !calendar().notices().empty());
    draw_hover_label(input);
    end_test_frame();
    return next;
  }
  Transition menu_frame_at(float sx, float sy) { return menu_frame(input_at_screen(sx, sy)); }
  Transition click_entry(int entry) { return menu_frame(input_at_screen(kMenuX, kMenuY[entry], true)); }
  // A click on the bubble where it bobs at bt_.
  Transition click_bubble() {
    begin_test_frame();
    const Transition next =
        bubble_button(input_at_screen(kBubbleRect.x, kBubbleRect.y + 3.5f * std::sin(4 * bt_), true), clocks());
    end_test_frame();
    return next;
  }
  // The calendar holding one event of this type that is owed a notice now: a reminder whose
  // hour has run out, an appointment or weekly event whose time is now.
  const Event* owe_notice_of_type(int type) {
    Event due;
    due.type = type;
    due.date = {now_.tm_mday, now_.tm_mon + 1, now_.tm_year + 1900};
    due.wday = now_.tm_wday;
    due.time = {now_.tm_hour, now_.tm_min};
    due.remind_timer = 3700;  // past its hour
    calendar().set_events({due});
    const Event* stored = &calendar().row(0, now_);
    calendar().scan(now_, 0);
    return stored;
  }
  SceneClocks clocks() { return {bt_, laugh_, lte_}; }

  std::string opened_within_two_seconds() {
    for (int i = 0; i < 200 && !std::filesystem::exists(record_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(record_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  ScopedTempDir dir_;
  std::filesystem::path record_;
  GLuint saved_icons_[9] = {};
  const ProgramSettings saved_settings_ = program_settings();
  float bt_ = 3;
  bool laugh_ = true;
  float lte_ = 2;
  const std::tm now_ = local_tm(17, 12, 2026, 10, 40, 4);  // Thursday
};

TEST_F(HomeMenu, TheFirstTwoEntriesRestWhileSomethingIsDueAndTheirLabelsSayWhy) {
  owe_notice_of_type(kTypeReminder);
  ASSERT_EQ(calendar().notices().size(), 1u);
  EXPECT_FALSE(click_entry(0).leaves());
  EXPECT_STREQ(last_hover_label(), kRestingEntryLabel);
  EXPECT_TRUE(near_colour(read_screen_pixel(kMenuX, kMenuY[0] - 30), 128, 128, 128, 2)) << "drawn grey";
  EXPECT_FALSE(click_entry(1).leaves());
  EXPECT_FALSE(owl_state().question_offered);
  EXPECT_STREQ(last_hover_label(), kRestingEntryLabel);
  EXPECT_TRUE(near_colour(read_screen_pixel(kMenuX, kMenuY[2]), 255, 255, 255)) << "entry 3 is white";
  menu_frame_at(256, 256);
  EXPECT_STREQ(last_hover_label(), "") << "no label once the pointer has left every entry";
}

TEST_F(HomeMenu, RestingOnTheBubbleOrTheBadgeGlancesAtWhatIsDue) {
  owe_notice_of_type(kTypeReminder);
  menu_frame_at(kBubbleRect.x, kBubbleRect.y);
  EXPECT_STREQ(last_hover_label(), "Evento: promemoria");
  menu_frame_at(465, 410);  // the badge
  EXPECT_STREQ(last_hover_label(), "Evento: promemoria");
  calendar().clear();
  calendar().scan(now_, 0);
  menu_frame_at(kBubbleRect.x, kBubbleRect.y);
  EXPECT_STREQ(last_hover_label(), "") << "nothing due, nothing to glance at";
}

TEST_F(HomeMenu, TheGlanceSaysWhatAndWhen) {
  Event dentist, yoga, water;
  std::strcpy(dentist.name, "Dentista");
  std::strcpy(yoga.name, "Yoga");
  std::strcpy(water.name, "Acqua");
  struct Case {
    std::vector<Notice> notices;
    const char* text;
  };
  const Case cases[] = {
      {{{&dentist, NoticeKind::kThirty, 30}}, "Dentista tra 30 minuti"},
      {{{&dentist, NoticeKind::kSixty, 1.2}}, "Dentista tra 1 minuto"},
      {{{&dentist, NoticeKind::kDue, 0}}, "Dentista: \xE8 ora"},
      {{{&water, NoticeKind::kReminder, 999}}, "Acqua: promemoria"},
      {{{&dentist, NoticeKind::kThirty, 30}, {&yoga, NoticeKind::kDue, 0}}, "2 eventi: Dentista, Yoga"},
      {{{&dentist, NoticeKind::kDue, 0},
        {&yoga, NoticeKind::kDue, 0},
        {&water, NoticeKind::kReminder, 999},
        {&water, NoticeKind::kReminder, 999}},
       "4 eventi: Dentista, Yoga, Acqua, ..."},
  };
  for (const Case& c : cases) EXPECT_EQ(due_glance_text(c.notices), c.text);
}

TEST_F(HomeMenu, ALabelNeverCoversTheClockLine) {
  // The lowest entry's label, the pointer at its bottom edge: the clock line's pixels stay.
  const float clock_y[] = {14, 20, 26};
  const auto clock_pixels = [&] {
    std::vector<Rgba> pixels;
    for (float x = 100; x < 510; x += 3)
      for (float y : clock_y) pixels.push_back(read_screen_pixel(x, y));
    return pixels;
  };
  menu_frame_at(256, 256);
  const std::vector<Rgba> bare = clock_pixels();
  menu_frame_at(kMenuX + 30, kMenuY[4] - 38);
  ASSERT_STREQ(last_hover_label(), "abilita/disabilita il sonoro");
  const std::vector<Rgba> labelled = clock_pixels();
  int changed = 0;
  for (std::size_t i = 0; i < bare.size(); ++i)
    changed += !near_colour(labelled[i], bare[i].r, bare[i].g, bare[i].b, 2);
  EXPECT_EQ(changed, 0);
}

// The frames take their input from the callbacks here, as the frame routine does.
TEST_F(HomeMenu, TheHoverLabelClearsWhenThePointerLeavesTheWindow) {
  const auto frame_from_callbacks = [this] {
    menu_frame(begin_input_frame());
    end_input_frame();
  };
  mouse(window_x_of(kMenuX), window_y_of(kMenuY[3]));
  frame_from_callbacks();
  EXPECT_STREQ(last_hover_label(), "visita il sito degli sviluppatori!");
  pointer_entry(GLUT_LEFT);
  frame_from_callbacks();
  EXPECT_STREQ(last_hover_label(), "");
  pointer_entry(GLUT_ENTERED);  // entering alone changes nothing: the next motion places it
  frame_from_callbacks();
  EXPECT_STREQ(last_hover_label(), "");
}

TEST_F(HomeMenu, TheCalendarEntryOpensTheListAndStopsTheLaugh) {
  const Transition next = click_entry(0);
  EXPECT_EQ(next.kind, Transition::Kind::kTo);
  EXPECT_EQ(next.to, Screen::kEventList);
  EXPECT_FALSE(laugh_);
  EXPECT_EQ(bt_, 0);
  EXPECT_EQ(lte_, 0);
  EXPECT_FALSE(AudioEngine.occupied[0]) << "slot 0 silenced";
}

TEST_F(HomeMenu, TheTalkEntryStartsAQuestionOffer) {
  EXPECT_FALSE(click_entry(1).leaves());
  EXPECT_TRUE(owl_state().question_offered);
}

TEST_F(HomeMenu, TheSoundEntrySwitchesEffectsAndSilencesSlotZero) {
  AudioEngine.spawn_static(0, "laugh.wav", false);
  EXPECT_FALSE(click_entry(4).leaves());
  EXPECT_FALSE(enable_sfx);
  EXPECT_FALSE(AudioEngine.occupied[0]);
  EXPECT_STREQ(last_hover_label(), "abilita/disabilita il sonoro");
  click_entry(4);
  EXPECT_TRUE(enable_sfx);
}

TEST_F(HomeMenu, TheSearchEntryHandsTheAddressToTheOpenerAsOneArgumentWithoutAShell) {
  menu_frame_at(kMenuX, kMenuY[2]);
  EXPECT_STREQ(last_hover_label(), (std::string("apri il browser su ") + kTestSearchName).c_str());
  EXPECT_FALSE(click_entry(2).leaves());
  EXPECT_EQ(opened_within_two_seconds(), std::string(kTestSearchUrl) + "\n");
  EXPECT_FALSE(std::filesystem::exists("/tmp/pennuzzo-shell-ran"));
}

// The hovered entry's icon just left of the pointer (the label starts right of it): tinted
// yellow while hovered, white otherwise (the test icons are white).
bool tinted(int entry) { return near_colour(read_screen_pixel(kMenuX - 5, kMenuY[entry]), 255, 255, 128, 8); }
bool plain_white(int entry) { return near_colour(read_screen_pixel(kMenuX - 5, kMenuY[entry]), 255, 255, 255, 8); }

// The browser opens over the owl, so the entry clicked shows no label and no tint, on the
// click's frame and the frames after it, until the pointer moves (one pixel is enough) or
// leaves the window and comes back. Pointer and clicks go through the input callbacks' path,
// whose frame end puts the pointer back where it is.
TEST_F(HomeMenu, OpeningASiteLeavesNoHoverUntilThePointerMoves) {
  auto input_frame = [&] {
    FrameInput in = begin_input_frame();
    in.now = now_;
    menu_frame(in);
    end_input_frame();
  };
  for (int entry : {2, 3}) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    const float x = static_cast<float>(window_x_of(kMenuX)) + 0.5f,
                y = static_cast<float>(window_y_of(kMenuY[entry])) + 0.5f;
    input_motion(x, y);
    input_frame();
    ASSERT_STRNE(last_hover_label(), "");
    ASSERT_TRUE(tinted(entry)) << "hovered before the click";
    input_press();
    input_release();
    input_frame();
    EXPECT_STREQ(last_hover_label(), "") << "the click's frame";
    for (int i = 0; i < 3; ++i) {
      input_frame();
      EXPECT_STREQ(last_hover_label(), "") << "frame " << i << " after the click";
      EXPECT_TRUE(plain_white(entry)) << "frame " << i << " after the click";
    }
    input_motion(x + 1, y);
    input_frame();
    EXPECT_STRNE(last_hover_label(), "") << "the pointer moved";
    EXPECT_TRUE(tinted(entry)) << "the pointer moved";

    input_press();
    input_release();
    input_frame();
    input_frame();
    EXPECT_STREQ(last_hover_label(), "");
    pointer_entry(GLUT_LEFT);
    input_frame();
    input_motion(x + 1, y);  // back where it was clicked
    input_frame();
    EXPECT_STRNE(last_hover_label(), "") << "the pointer left and came back";
    EXPECT_TRUE(tinted(entry)) << "the pointer left and came back";
  }
  for (int i = 0; i < 200 && running_openers() > 0; ++i) {
    reap_finished_openers();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TEST_F(HomeMenu, TheDevelopersEntryOpensTheirSite) {
  click_entry(3);
  EXPECT_EQ(opened_within_two_seconds(), std::string(kTestDeveloperUrl) + "\n");
  for (int i = 0; i < 100 && running_openers() > 0; ++i) {
    reap_finished_openers();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(running_openers(), 0) << "the finished opener was collected";
}

// Red pixels of the notice's line, just above the clock line.
int notice_pixels() {
  int red = 0;
  for (float x = kSaveNoticeX; x < kSaveNoticeX + 23 * 10.25f; x += 1.5f)
    for (float y = kSaveNoticeY; y < kSaveNoticeY + 20; y += 1.5f) {
      const Rgba c = read_screen_pixel(x, y);
      if (c.r > 200 && c.g < 90 && c.b < 90) ++red;
    }
  return red;
}

// A save that fails (here the folder cannot take the save's new file; for root too, a folder
// stands at its temporary name) shows until a save succeeds.
TEST_F(HomeMenu, AFailedSaveShowsOnTheClockLineUntilASaveSucceeds) {
  calendar().load(kDatabaseFile);  // saves go to the working folder's file
  ASSERT_TRUE(calendar().save_and_wait());
  menu_frame_at(256, 256);
  EXPECT_EQ(notice_pixels(), 0);
  const std::filesystem::path blocker = dir_.file("database.bin.tmp-" + std::to_string(getpid()));
  std::filesystem::create_directory(blocker);
  const bool root = geteuid() == 0;
  if (!root)
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(calendar().save_and_wait());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("not saved"), std::string::npos) << said;
  menu_frame_at(256, 256);
  EXPECT_GT(notice_pixels(), 60) << "\"calendario non salvato\" in red";
  save_back_buffer_png((std::filesystem::temp_directory_path() / "pennuzzo-save-notice.png").string());
  if (!root) std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all);
  std::filesystem::remove(blocker);
  EXPECT_TRUE(calendar().save_and_wait());
  menu_frame_at(256, 256);
  EXPECT_EQ(notice_pixels(), 0);
}

TEST(BrowserOpener, RefusesAddressesThatAreNotWebPages) {
  EXPECT_FALSE(open_url("--help"));
  EXPECT_FALSE(open_url("file:///etc/passwd"));
  EXPECT_FALSE(open_url("javascript:alert(1)"));
  EXPECT_FALSE(open_url("httpx://example.org"));
}

// Schemes are case-insensitive; "true" stands in for the browser.
TEST(BrowserOpener, TakesTheSchemeInAnyCase) {
  const ProgramSettings saved = program_settings();
  ProgramSettings settings = saved;
  settings.opener = "true";
  use_program_settings(settings);
  for (const char* url : {"HTTPS://example.org/", "Http://example.org/", "hTtPs://example.org/"})
    EXPECT_TRUE(open_url(url)) << url;
  use_program_settings(saved);
  for (int i = 0; i < 200 && running_openers() > 0; ++i) {
    reap_finished_openers();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TEST_F(HomeMenu, TheBubbleOpensTheQuizOnARandomQuestionDuringAnOffer) {
  owl_state().question_offered = true;
  const Transition next = click_bubble();
  EXPECT_EQ(next.kind, Transition::Kind::kTo);
  EXPECT_EQ(next.to, Screen::kQuiz);
  question_id = -1;
  enter_quiz();  // what the frame routine does on the way in
  EXPECT_GE(question_id, 0);
  EXPECT_LT(question_id, static_cast<int>(questions.size()));
  EXPECT_FALSE(laugh_);
  EXPECT_EQ(bt_, 0);
  EXPECT_EQ(lte_, 0);
}

TEST_F(HomeMenu, TheBubbleOpensADueReminderInTheEditorAndOtherEventsInTheView) {
  for (int type : {kTypeReminder, kTypeAppointment, kTypeWeekly}) {
    SCOPED_TRACE("type " + std::to_string(type));
    const Event* stored = owe_notice_of_type(type);
    ASSERT_EQ(calendar().bubble_event(), stored);
    owl_state().question_offered = type == kTypeAppointment;  // a coinciding offer: the due event still wins
    const Transition next = click_bubble();
    EXPECT_EQ(next.kind, Transition::Kind::kTo);
    EXPECT_EQ(next.to, type == kTypeReminder ? Screen::kEditor : Screen::kDueEventView);
    EXPECT_EQ(next.event, stored);
  }
}

TEST_F(HomeMenu, NoBubbleWithoutAnOfferOrADueEvent) { EXPECT_FALSE(click_bubble().leaves()); }

}  // namespace
