// The only widget: a textured rectangle in screen units that draws itself, tints on hover
// and reports clicks. Screens build buttons afresh every frame (immediate mode).
#pragma once

#include <GL/gl.h>

#include "engine/frame_input.h"
#include "engine/vector3f.h"

class Button {
 public:
  // (x, y) is the centre, w and h the half extents, all in screen units; `input` is the
  // frame's, which the button must not outlive.
  Button(const FrameInput& input, GLuint texture, float x, float y, float w, float h);

  void Repos(float x, float y);
  void Reshape(float w, float h);
  // highlight: white, yellow while hovered, leaving white; otherwise the caller's colour.
  void Display(bool highlight);
  bool isSelected() const;
  bool isClicked() const;
  // The left button is down now with the pointer over it (a control being held).
  bool isHeld() const;

  const FrameInput* input;
  GLuint texture;
  vector3f pos;
  float half_width = 0;
  float half_height = 0;
  float offset_y = 0;
  float phase = 0;  // drawn at construction from the shared generator; nothing reads it
};
