// Every text of every screen against what it sits on, from drawn pixels, with the real art.
// Each screen is drawn three times, alike but for the glyph atlas: one that draws nothing
// (what the text sits on), one whose glyph cells are solid white in their middle half (the
// text's own colour, exactly as tinted and blended) and one solid red (which finds text whose
// colour happens to equal what lies under it). Wherever text lies, the contrast ratio of
// text colour to background (relative luminance, (L1 + 0.05) / (L2 + 0.05)) is at least 4.5.
// PENNUZZO_SHOTS=<folder> saves each screen as drawn with the real atlas.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/program_state.h"
#include "calendar/calendar.h"
#include "calendar/event.h"
#include "calendar/event_editor.h"
#include "calendar/event_list.h"
#include "calendar/screens.h"
#include "engine/engine.h"
#include "engine/input_state.h"
#include "gl/calendar_screens_support.h"
#include "home/owl_behaviour.h"
#include "home/render.h"
#include "platform/local_time.h"
#include "platform/pointer.h"
#include "quiz/question.h"
#include "quiz/quiz_screen.h"
#include "quiz/quiz_state.h"
#include "shared/navigation.h"
#include "shared/state.h"
#include "support/calendar_time.h"
#include "support/gl_test_env.h"
#include "support/temp_dir.h"

namespace {

constexpr double kMinimumContrast = 4.5;

// 16 x 16 cells of 16 texels; every cell but the space is filled in its middle half, where
// the real atlas puts its ink.
GLuint solid_atlas(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  constexpr int kSize = 256, kCell = 16;
  std::vector<std::uint8_t> rgba(kSize * kSize * 4, 0);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const int cell = ((kSize - 1 - y) / kCell) * 16 + x / kCell;
      const int cx = x % kCell, cy = y % kCell;
      if (cell == 0 || cx < 4 || cx > 11 || cy < 2 || cy > 13) continue;
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kSize + x) * 4];
      p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
  return make_test_texture(kSize, kSize, rgba);
}

double channel(int v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(const Rgba& c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b); }
double contrast(const Rgba& a, const Rgba& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
bool differs(const Rgba& a, const Rgba& b) {
  return std::abs(a.r - b.r) > 2 || std::abs(a.g - b.g) > 2 || std::abs(a.b - b.b) > 2;
}

std::vector<Rgba> read_window() {
  std::vector<Rgba> pixels;
  pixels.reserve(kTestWindowSize * kTestWindowSize);
  for (int y = 0; y < kTestWindowSize; ++y)
    for (int x = 0; x < kTestWindowSize; ++x) pixels.push_back(read_window_pixel(x, y));
  return pixels;
}

// What the text sits on, with the text pixels below the minimum in magenta.
void save_poor_map(const std::string& path, const std::vector<Rgba>& under, const std::vector<Rgba>& text) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return;
  std::fprintf(out, "P6 %d %d 255\n", kTestWindowSize, kTestWindowSize);
  for (std::size_t i = 0; i < under.size(); ++i) {
    const bool poor = differs(text[i], under[i]) && contrast(text[i], under[i]) < kMinimumContrast;
    const Rgba c = poor ? Rgba{255, 0, 255, 255} : under[i];
    const unsigned char rgb[3] = {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                                  static_cast<unsigned char>(c.b)};
    std::fwrite(rgb, 1, 3, out);
  }
  std::fclose(out);
}

class TextContrast : public testing::Test {
 protected:
  void SetUp() override {
    reset_program_state();
    link_assets_into(dir_.path());
    pin_local_time(&kNow);
    point_at(500, 250);
    const DesktopPoint far_away{5000, 5000};
    pin_desktop_pointer(&far_away);
    real_font_ = font;
    blank_ = solid_atlas(0, 0, 0, 0);
    white_ = solid_atlas(255, 255, 255, 255);
    red_ = solid_atlas(255, 0, 0, 255);
    glColor4f(1, 1, 1, 1);
  }
  void TearDown() override {
    font = real_font_;
    GLuint made[3] = {blank_, white_, red_};
    glDeleteTextures(3, made);
    reset_program_state();
  }

  static constexpr std::tm kNow = [] {
    std::tm t{};
    t.tm_mday = 17, t.tm_mon = 11, t.tm_year = 126, t.tm_hour = 17, t.tm_min = 10, t.tm_wday = 4;  // Thursday
    return t;
  }();

  void point_at(float sx, float sy) {
    input_ = input_at_screen(sx, sy);
    input_.now = kNow;
  }
  // Shows a screen as the frame routine enters it.
  static void open(Screen screen, const Event* event = nullptr) {
    if (screen == Screen::kEditor) enter_event_editor(event);
    if (screen == Screen::kDueEventView) enter_due_event_view(event);
    if (screen == Screen::kQuiz) enter_quiz();
    show_screen(screen);
  }

  // One frame of the screen shown as the frame routine draws it: the calendar's scan, then
  // the picture (the home scene, or a screen's background picture and the screen). Every
  // draw starts from one seed.
  void draw_frame() {
    std::srand(7);
    calendar().scan(input_.now, 0);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_FALSE(draw_frame_picture(input_).leaves());
    glFinish();
  }
  std::vector<Rgba> drawn_with(GLuint atlas) {
    font = atlas;
    draw_frame();
    font = real_font_;
    return read_window();
  }

  // Draws the screen as it stands and checks every text pixel; returns how many there were.
  int expect_legible(const char* name) {
    draw_frame();  // settles what the first frame changes (the scan, the notices)
    const std::vector<Rgba> under = drawn_with(blank_), text = drawn_with(white_), marked = drawn_with(red_);
    draw_frame();
    if (const char* dir = std::getenv("PENNUZZO_SHOTS"); dir && *dir) {
      EXPECT_TRUE(save_back_buffer_png(std::string(dir) + "/contrast_" + name + ".png"));
    }
    int text_pixels = 0, poor = 0;
    double worst = 1e9;
    int worst_x = 0, worst_y = 0;
    for (int i = 0; i < kTestWindowSize * kTestWindowSize; ++i) {
      if (!differs(text[i], under[i]) && !differs(marked[i], under[i])) continue;
      ++text_pixels;
      const double ratio = contrast(text[i], under[i]);
      if (ratio < kMinimumContrast) ++poor;
      if (ratio < worst) worst = ratio, worst_x = i % kTestWindowSize, worst_y = i / kTestWindowSize;
    }
    if (const char* dir = std::getenv("PENNUZZO_SHOTS"); dir && *dir)
      save_poor_map(std::string(dir) + "/contrast_" + name + "_poor.ppm", under, text);
    EXPECT_EQ(poor, 0) << name << ": " << poor << " of " << text_pixels << " text pixels below " << kMinimumContrast
                       << "; the worst " << worst << " : 1 at window pixel (" << worst_x << ", " << worst_y << ")";
    return text_pixels;
  }

  // Into the calendar, not saved.
  static const Event* add(const Event& e) { return screens_test::add_without_saving(e); }

  ScopedTempDir dir_;
  FrameInput input_;
  GLuint real_font_ = 0, blank_ = 0, white_ = 0, red_ = 0;
};

Event appointment(const char* name, int day, int hour, int minute) {
  Event e;
  std::snprintf(e.name, sizeof e.name, "%s", name);
  std::snprintf(e.description, sizeof e.description, "%s",
                "Portare la tessera sanitaria e gli esami gi\xE0 fatti: \xE8 pi\xF9 veloce.");
  e.type = 0;
  e.date = {day, 12, 2026};
  e.time = {hour, minute};
  return e;
}

TEST_F(TextContrast, HomeSceneWithBadgeHoverLabelAndClock) {
  add(appointment("Dentista", 17, 17, 30));  // due in 20 minutes: the badge counts it
  point_at(44.5f, 255);                      // over the web entry: its label runs across the owl
  EXPECT_GT(expect_legible("home"), 200);
  EXPECT_EQ(calendar().notices().size(), 1u);
}

TEST_F(TextContrast, EventListRows) {
  Event r = appointment("Bere acqua", 17, 0, 0);
  r.type = 2;
  add(r);
  add(appointment("Dentista", 17, 17, 30));
  Event w = appointment("Palestra", 17, 19, 0);
  w.type = 1, w.wday = 1;
  add(w);
  add(appointment("Festa di Niccol\xF2", 20, 9, 5));
  open(Screen::kEventList);
  EXPECT_GT(expect_legible("list"), 500);
  point_at(241.5f, 358);  // over the second row: its hover shade
  EXPECT_GT(expect_legible("list_hovered"), 500);
}

TEST_F(TextContrast, EditorDueViewAndReminder) {
  struct Case {
    const char* name;
    bool view;
    int type;
  } cases[] = {{"editor", false, 0}, {"weekly_editor", false, 1}, {"due_view", true, 0}, {"reminder_editor", false, 2}};
  for (const Case& c : cases) {
    calendar().clear();
    Event e = appointment("Perch\xE9 \xE8 gi\xE0", 17, 17, 30);
    e.type = c.type;
    e.wday = 4;
    open(c.view ? Screen::kDueEventView : Screen::kEditor, add(e));
    EXPECT_GT(expect_legible(c.name), 500) << c.name;
  }
}

TEST_F(TextContrast, QuizBeforeAndAfterARightOrWrongAnswer) {
  open(Screen::kQuiz);
  question_id = 0;  // the whale: the right answer is 2
  point_at(256, 250);
  for (int chosen : {-1, 0, 2}) {
    quiz_state().user_answer = chosen;
    EXPECT_GT(expect_legible(("quiz_" + std::to_string(chosen)).c_str()), 500) << chosen;
  }
}

}  // namespace
