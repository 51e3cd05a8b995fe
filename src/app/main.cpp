// Program entry: command line, the calendar's lock, window, audio device, start-up loading,
// callbacks, event loop.
#include <GL/freeglut.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>

#include "app/app.h"
#include "app/desktop_start.h"
#include "app/quit_watch.h"
#include "audio/audio_engine.h"
#include "cli/terminal.h"
#include "home/desktop_notices.h"
#include "platform/display_loss.h"
#include "platform/local_time.h"
#include "platform/loop_wake.h"
#include "shared/state.h"

// Present only in sanitizer builds (LeakSanitizer); null otherwise.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace {

// The toolkit's exit handler closes the display, which unloads the graphics driver; a leak
// check after that cannot name the library a leak came from, so suppressions miss it.
// Registered after the window exists, this runs first. (Leaving the event loop would close
// the display at once, so a termination signal ends the program through exit().)
void check_leaks_while_libraries_are_loaded() {
  if (__lsan_do_leak_check) __lsan_do_leak_check();
}

void on_terminate_signal(int) {
  request_quit();
  quit_signal_arrived();
  wake_frame_loop();
}

// First thing: a SIGTERM or SIGHUP during the start ends the owl as asked (status 0, once the
// event loop runs), not through the signal's default action.
void end_as_asked_on_termination_signals() {
  start_quit_watch();
  std::signal(SIGTERM, on_terminate_signal);
  std::signal(SIGINT, on_terminate_signal);
  std::signal(SIGHUP, on_terminate_signal);  // the terminal or session went away: end as asked
}

void create_window() {
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
  prepare_window_from_settings();
  glutCreateWindow("Pennuzzo Assistant");
  settle_window();
  use_window_for_pointer();
}

// Mesa's software renderer starts a rasteriser thread per core, each woken every frame: far
// more than a 300 x 300 window needs. Set before the context exists; the user's value wins.
void use_one_render_thread_unless_asked() { setenv("LP_NUM_THREADS", "0", 0); }

void on_counters_signal(int) {
  request_counters();
  wake_frame_loop();
}

// A diagnostic to a closed stderr pipe must not end the program, and a file-size limit must
// not kill it mid-save: both become ordinary write errors (a save then reports it failed).
void ignore_write_signals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
  end_as_asked_on_termination_signals();
  ignore_write_signals();
  // --add, --list and the others: done in the terminal, before anything of X, GL or audio.
  if (const std::optional<int> status = run_terminal_command(argc, argv)) return *status;
  if (const std::optional<int> status = handle_command_line(argc, argv)) return *status;
  if (!claim_calendar(argc, argv)) return 0;
  use_one_render_thread_unless_asked();
  glutInit(&argc, argv);
  std::atexit(note_exit_work_done);  // runs before the toolkit's handler, after all others
  start_preparing_icon();
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
  create_window();
  std::atexit(check_leaks_while_libraries_are_loaded);
  std::srand(static_cast<unsigned>(calendar_time_now()));
  // The sound device opens (OpenAL's set-up and its mixer thread, some 10 ms) while the
  // pictures load; nothing of init() plays a sound. (Where no thread can start, it opens after.)
  std::future<bool> audio_opening = std::async(std::launch::async | std::launch::deferred, open_audio_device);
  init();
  audio_opening.get();
  // However the program ends (a termination signal, the window closed), captured sound is
  // complete and the device released.
  std::atexit(close_audio_device);
  // Registered after the events are loaded, so it runs before the calendar is destroyed: what
  // was typed into an event open in the editor survives the window closed or a SIGTERM, and
  // a save still running is finished.
  std::atexit(leave_at_exit);
  configure_frame_pacing_from_environment();
  std::signal(SIGUSR1, on_counters_signal);
  set_desktop_notices(desktop_notices_setting());
  end_normally_when_display_is_lost();
  glutDisplayFunc(display);
  glutReshapeFunc(reshape);
  glutWindowStatusFunc(window_status);
  glutKeyboardFunc(keyboard_down);
  glutMouseFunc(mouse_event);
  glutPassiveMotionFunc(mouse);
  glutMotionFunc(mouse);
  glutEntryFunc(pointer_entry);
  glutMainLoop();
  end_program();
}
