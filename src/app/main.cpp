// Program entry: window, audio device, start-up loading, callbacks, event loop.
#include <GL/freeglut.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "audio/audio_engine.h"
#include "calendar/event_editor.h"
#include "platform/local_time.h"
#include "shared/state.h"

#ifndef PENNUZZO_VERSION
#define PENNUZZO_VERSION "0.0.0"
#endif

// Present only in sanitizer builds (LeakSanitizer); null otherwise.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace {

constexpr int kWindowSize = 300;

// The toolkit's exit handler closes the display, which unloads the graphics driver; a leak
// check after that cannot name the library a leak came from, so suppressions miss it.
// Registered after the window exists, this runs first. (Leaving the event loop would close
// the display at once, so a termination signal ends the program through exit().)
void check_leaks_while_libraries_are_loaded() {
  if (__lsan_do_leak_check) __lsan_do_leak_check();
}

void on_terminate_signal(int) { request_quit(); }

bool handle_info_flags(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--version")) {
      std::printf("pennuzzo %s\n", PENNUZZO_VERSION);
      return true;
    }
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::printf(
          "Usage: pennuzzo [--help] [--version]\n"
          "Pennuzzo Assistant: a desktop owl that keeps your calendar and asks trivia questions.\n"
          "Runs in the current directory, which holds its pictures, sounds and effects and\n"
          "where it keeps database.bin. Settings are environment variables; see the README.\n");
      return true;
    }
  }
  return false;
}

void create_centred_window() {
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
  const int screen_w = glutGet(GLUT_SCREEN_WIDTH), screen_h = glutGet(GLUT_SCREEN_HEIGHT);
  glutInitWindowSize(kWindowSize, kWindowSize);
  glutInitWindowPosition((screen_w - kWindowSize) / 2, (screen_h - kWindowSize) / 2);
  glutCreateWindow("Pennuzzo Assistant");
}

}  // namespace

int main(int argc, char** argv) {
  if (handle_info_flags(argc, argv)) return 0;
  glutInit(&argc, argv);
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
  create_centred_window();
  std::atexit(check_leaks_while_libraries_are_loaded);
  std::srand(static_cast<unsigned>(calendar_time_now()));
  open_audio_device();
  // However the program ends (a termination signal, the window closed), captured sound is
  // complete and the device released.
  std::atexit(close_audio_device);
  AudioEngine.initialize();
  init();
  // Registered after the events are loaded, so it runs before the list is destroyed: what
  // was typed into an event open in the editor survives the window closed or a SIGTERM.
  std::atexit(save_edit_at_exit);
  configure_frame_pacing_from_environment();
  std::signal(SIGTERM, on_terminate_signal);
  std::signal(SIGINT, on_terminate_signal);
  glutDisplayFunc(display);
  glutReshapeFunc(reshape);
  glutKeyboardFunc(keyboard_down);
  glutKeyboardUpFunc(keyboard_up);
  glutMouseFunc(mouse_event);
  glutPassiveMotionFunc(mouse);
  glutMotionFunc(mouse);
  glutEntryFunc(pointer_entry);
  glutMainLoop();
  return 0;
}
