// Placeholder until the calendar screens land: they draw only their background.
#include "calendar/screens.h"

void event_list_screen() {}
void event_editor_screen() {}
