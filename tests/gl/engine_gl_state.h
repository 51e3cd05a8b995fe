// What the engine's drawing helpers promise to leave behind: read back in one snapshot.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>

struct GlStateSnapshot {
  GLboolean blend, depth_mask, texture_2d;
  GLint blend_src, blend_dst, bound_texture, matrix_mode, modelview_depth, projection_depth;
  std::array<GLfloat, 4> colour;
  std::array<GLfloat, 16> modelview, projection;

  static GlStateSnapshot take() {
    GlStateSnapshot s{};
    s.blend = glIsEnabled(GL_BLEND);
    s.texture_2d = glIsEnabled(GL_TEXTURE_2D);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depth_mask);
    glGetIntegerv(GL_BLEND_SRC, &s.blend_src);
    glGetIntegerv(GL_BLEND_DST, &s.blend_dst);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.bound_texture);
    glGetIntegerv(GL_MATRIX_MODE, &s.matrix_mode);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.modelview_depth);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &s.projection_depth);
    glGetFloatv(GL_CURRENT_COLOR, s.colour.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview.data());
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
    return s;
  }
};

// A state unlike the one the helpers leave, so every promised change shows.
inline void set_contrary_state(GLuint texture) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glDepthMask(GL_FALSE);
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  glColor4f(0.5f, 0.25f, 1, 0.75f);
  glMatrixMode(GL_MODELVIEW);
  glTranslatef(3, 4, 0);
}

// Blending off, depth writes on, texturing on, the usual blend function, `texture` bound;
// colour, matrices and stacks as before.
inline void expect_left_as_promised(const GlStateSnapshot& before, GLuint texture) {
  const GlStateSnapshot after = GlStateSnapshot::take();
  EXPECT_FALSE(after.blend);
  EXPECT_TRUE(after.depth_mask);
  EXPECT_TRUE(after.texture_2d);
  EXPECT_EQ(after.blend_src, GL_SRC_ALPHA);
  EXPECT_EQ(after.blend_dst, GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(after.bound_texture, static_cast<GLint>(texture));
  EXPECT_EQ(after.colour, before.colour);
  EXPECT_EQ(after.matrix_mode, GL_MODELVIEW);
  EXPECT_EQ(after.modelview_depth, before.modelview_depth);
  EXPECT_EQ(after.projection_depth, before.projection_depth);
  EXPECT_EQ(after.modelview, before.modelview);
  EXPECT_EQ(after.projection, before.projection);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
