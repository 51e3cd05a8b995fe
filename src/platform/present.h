// Presenting the back buffer: a rectangle of it copied to the window where the GLX driver
// offers GLX_MESA_copy_sub_buffer (the back buffer then keeps its pixels), else a whole swap
// (after which the back buffer's pixels are undefined).
#pragma once

// Whether the current context's display offers the partial copy; asked once.
bool partial_present_available();
// Copies the rectangle (window pixels, origin bottom left) of the back buffer to the window.
// Does nothing without the extension.
void present_back_buffer_rect(int x, int y, int width, int height);
