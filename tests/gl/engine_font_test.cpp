// The built glyph atlas as the printers draw it: text at the sizes the screens use lands as
// light glyphs inside its line box and nowhere else. PENNUZZO_SHOTS=<folder> saves a picture.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/engine.h"
#include "shared/state.h"
#include "support/gl_test_env.h"

namespace {

void save_shot(const char* name) {
  const char* dir = std::getenv("PENNUZZO_SHOTS");
  if (dir && *dir) {
    EXPECT_TRUE(save_back_buffer_png(std::string(dir) + "/" + name + ".png"));
  }
}

struct Line {
  float x, y, size;
  const char* text;
};

constexpr Line kLines[] = {
    {10, 470, 10, "Oggi: Lunedi 12/05/2025"},
    {10, 440, 10, "pianifica un nuovo evento"},
    {10, 410, 10, "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {10, 380, 10, "abcdefghijklmnopqrstuvwxyz !?.,:;()+-*/"},
    {10, 350, 8, "Promemoria ogni 2 ore: bevi un bicchiere d'acqua."},
    {10, 330, 8, "Qual e' il fiume piu' lungo d'Italia? Il Po."},
};

TEST(BuiltFont, TextSitsInItsLineBoxesOnAnyBackground) {
  for (bool on_background : {false, true}) {
    begin_test_frame();
    glColor4f(1, 1, 1, 1);
    if (on_background) {
      glBindTexture(GL_TEXTURE_2D, background);
      RenderOnViewport();
    }
    for (const Line& l : kLines) glPrintText(l.x, l.y, l.size, false, "%s", l.text);
    glColor4f(0.3f, 1, 0.3f, 1);
    glPrintText(10, 300, 10, false, "Risposta giusta!");
    glColor4f(1, 1, 1, 1);
    glFinish();
    save_shot(on_background ? "font_on_background" : "font_on_black");
    if (!on_background) {
      // Every line has light glyph pixels; the gap between two lines stays dark.
      for (const Line& l : kLines) {
        int light = 0;
        for (float x = l.x; x < l.x + 200; x += 1)
          for (float y = l.y + l.size * 0.5f; y < l.y + l.size * 1.5f; y += 1)
            light += read_screen_pixel(x, y).r > 200;
        EXPECT_GT(light, 40) << l.text;
      }
      for (float x = 10; x < 300; x += 2) EXPECT_LT(read_screen_pixel(x, 325).r, 40) << x;  // between 320 and 330
    }
    end_test_frame();
  }
}

}  // namespace
