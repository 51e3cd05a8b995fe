// Button widget: drawing, hover and click tests in the 512-unit screen space.
#include "engine/button.h"

#include <GL/freeglut.h>

#include <cstdlib>

#include "engine/debug_overlay.h"
#include "engine/engine.h"

namespace {
// A button is a square from -1 to 1, stretched by its half extents and moved to its centre plus
// offset_y. isSelected tests the pointer against those same fields, so the area that reacts
// follows the picture when they change.
const GLfloat plane_vertex_buffer[18] = {-1, 1, 0, -1, -1, 0, 1, 1, 0, 1, 1, 0, 1, -1, 0, -1, -1, 0};
const GLfloat plane_txtcoord_buffer[12] = {0, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0};
}  // namespace

Button::Button(const FrameInput& input_, GLuint texture_, float x, float y, float w, float h)
    : input(&input_), texture(texture_) {
  pos.set(0, 0, 0);
  Repos(x, y);
  Reshape(w, h);
  phase = static_cast<float>(std::rand() % 180);
  offset_y = 0;
  // The outline is noted from the constructor's arguments, so a later Repos or Reshape does not
  // move it.
  note_button_rect(x, y, w, h);
}

void Button::Repos(float x, float y) { pos.set(x, y, 0); }

void Button::Reshape(float w, float h) {
  half_width = w;
  half_height = h;
}

bool Button::isSelected() const {
  const float py = static_cast<float>(input->screen_y());
  const float px = static_cast<float>(input->screen_x());
  // The comparisons are strict: a pointer exactly on the edge is outside.
  return pos.x - half_width < px && px < pos.x + half_width && pos.y - half_height + offset_y < py &&
         py < pos.y + half_height + offset_y;
}

bool Button::isClicked() const { return input->click && isSelected(); }

bool Button::isHeld() const { return input->held && isSelected(); }

void Button::Display(bool highlight) {
  // clang-format off
  PushScreenSpace();
    glEnable(GL_BLEND);
    // The blended square leaves the depth buffer unchanged; depth writing is turned on again
    // below.
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (highlight) {
      if (isSelected()) glColor4f(1, 1, 0.5f, 1);
      else glColor4f(1, 1, 1, 1);
    }
    glTranslatef(pos.x, pos.y + offset_y, 0);
    glScalef(half_width, half_height, 1);
    DrawTexturedSquare(plane_vertex_buffer, plane_txtcoord_buffer);
    // Back to white, so the hover tint does not colour what is drawn next.
    if (highlight) glColor4f(1, 1, 1, 1);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  PopScreenSpace();
  // clang-format on
}
