// One reset of everything the modules keep between frames.
#include "app/program_state.h"

#include "calendar/calendar.h"
#include "calendar/event_editor.h"
#include "calendar/event_list.h"
#include "engine/input_state.h"
#include "fx/vortex_fx.h"
#include "home/desktop_notices.h"
#include "home/due_event_watcher.h"
#include "home/home_menu.h"
#include "home/owl_behaviour.h"
#include "platform/local_time.h"
#include "platform/pointer.h"
#include "quiz/question.h"
#include "quiz/quiz_state.h"
#include "shared/navigation.h"
#include "shared/state.h"

// Counters and flags private to the pacing and tick code carry over: a quit already requested
// stays requested, and frame and tick counts keep growing, so compare differences between cases,
// not totals.
void reset_program_state() {
  reset_shared_flags();
  reset_input_state();
  // Null lifts a pin left by an earlier case; otherwise its fixed time would leak into the next.
  pin_local_time(nullptr);
  pin_desktop_pointer(nullptr);
  calendar().reset();
  reset_event_list_state();
  reset_event_editor_state();
  question_id = 0;
  reset_quiz_state();
  reset_owl_state();
  reset_home_menu_state();
  reset_desktop_notices();
  reset_watcher_state();
  sleep_fx.reset();
  smoke_fx.reset();
}
