// Home scene frame. Until the owl is drawn, only the backdrop shows.
#include "home/render.h"

#include "app/shared_state.h"
#include "engine/engine.h"

void Render() {
  glBindTexture(GL_TEXTURE_2D, background);
  RenderOnViewport();
}
