// Partial presentation through GLX_MESA_copy_sub_buffer on the current drawable.
#include "platform/present.h"

#include <GL/glx.h>

#include <cstring>

namespace {

using CopySubBuffer = void (*)(Display*, GLXDrawable, int, int, int, int);

// Finds the name only as a whole word of the space-separated list; a null list counts as not
// offering it.
bool has_extension(const char* list, const char* name) {
  const std::size_t length = std::strlen(name);
  for (const char* p = list; p && (p = std::strstr(p, name)); p += length) {
    const bool starts = p == list || p[-1] == ' ';
    const bool ends = p[length] == ' ' || p[length] == '\0';
    if (starts && ends) return true;
  }
  return false;
}

CopySubBuffer find_copy_sub_buffer() {
  Display* display = glXGetCurrentDisplay();
  if (!display) return nullptr;
  // The list must be asked first: glXGetProcAddressARB may return a non-null pointer even for a
  // function the driver does not support.
  if (!has_extension(glXQueryExtensionsString(display, DefaultScreen(display)), "GLX_MESA_copy_sub_buffer")) {
    return nullptr;
  }
  return reinterpret_cast<CopySubBuffer>(
      glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
}

CopySubBuffer copy_sub_buffer() {
  // The answer of the first call is kept for the whole run, even a null one, so a GL context must
  // be current by then.
  static const CopySubBuffer found = find_copy_sub_buffer();
  return found;
}

}  // namespace

bool partial_present_available() { return copy_sub_buffer() != nullptr; }

void present_back_buffer_rect(int x, int y, int width, int height) {
  const CopySubBuffer copy = copy_sub_buffer();
  if (!copy || width <= 0 || height <= 0) return;
  copy(glXGetCurrentDisplay(), glXGetCurrentDrawable(), x, y, width, height);
}
