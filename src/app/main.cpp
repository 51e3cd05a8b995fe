// Program entry: window, audio device, start-up loading, callbacks, event loop.
#include <GL/freeglut.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "app/shared_state.h"
#include "audio/audio_engine.h"
#include "platform/local_time.h"

#ifndef PENNUZZO_VERSION
#define PENNUZZO_VERSION "0.0.0"
#endif

namespace {

constexpr int kWindowSize = 300;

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
  std::srand(static_cast<unsigned>(calendar_time_now()));
  open_audio_device();
  AudioEngine.initialize();
  init();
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
  glutMainLoop();
  close_audio_device();
  return 0;
}
