// The calendar's screens: the event list (screen 0) and the editor / due-event view (1, 2).
#pragma once

#include "engine/frame_input.h"
#include "shared/navigation.h"

Transition event_list_screen(const FrameInput& input);
// The editor and the view: calendar/event_editor.h.
