// The calendar's screens: the event list (screen 0) and the editor / due-event view (1, 2).
#pragma once

void event_list_screen();
void event_editor_screen();
