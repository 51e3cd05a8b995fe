// Cost of one home-scene frame with 1, 100 and 10 000 events in the list (sorting and the
// due-event scan run every frame), beside an empty frame's floor, measured in one run.
// Usage: home_events_cost [frames]   (run in build/assets under an X server)
#include <GL/freeglut.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "calendar/calendar.h"
#include "engine/engine.h"
#include "engine/input_state.h"
#include "home/due_event_watcher.h"
#include "home/render.h"
#include "platform/local_time.h"
#include "platform/pointer.h"
#include "shared/state.h"

namespace {

void open_window() {
  int argc = 1;
  char name[] = "home_events_cost";
  char* argv[] = {name, nullptr};
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
  glutInitWindowSize(300, 300);
  glutCreateWindow("Pennuzzo Assistant bench");
  reshape(300, 300);
}

// A mix of events none of which is due: appointments in the coming months, weekly events on
// other weekdays, reminders early in their interval.
void fill_events(int count, const std::tm& now) {
  std::list<Event> events;
  for (int i = 0; i < count; ++i) {
    events.emplace_back();
    Event& e = events.back();
    e.type = i % 3;
    e.date = {1 + i % 28, 1 + (now.tm_mon + 2 + i % 9) % 12, now.tm_year + 1901};
    e.time = {i % 24, (i * 7) % 60};
    e.wday = (now.tm_wday + 1 + i % 6) % 7;
    e.remind_every = i % 3;
    e.remind_timer = 0;
  }
  calendar().set_events(std::move(events));
}

void frame_setup() {
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glLoadIdentity();
  PushScreenSpace();
  glEnable(GL_TEXTURE_2D);
}

void frame_finish() {
  PopScreenSpace();
  glFinish();
  glutSwapBuffers();
}

template <typename Draw>
double ms_per_frame(int frames, Draw draw) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    frame_setup();
    draw();
    frame_finish();
  }
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / frames;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  open_window();
  init();
  // Saves (weekly re-arming) must not touch a real database: work in a temporary folder.
  const std::filesystem::path assets = std::filesystem::current_path();
  const std::filesystem::path work = std::filesystem::temp_directory_path() / "pennuzzo-bench-events";
  std::filesystem::create_directories(work);
  std::filesystem::current_path(work);
  const std::tm now = local_time_now();
  pin_local_time(&now);
  const DesktopPoint outside{4000, 4000};
  pin_desktop_pointer(&outside);
  FrameInput input;
  input.dt = 1.0f / 60;
  input.now = now;

  std::printf("home frame, ms per frame over %d frames (Mesa software renderer, 300 x 300)\n", frames);
  std::printf("  floor (clear + finish + swap): %.3f\n", ms_per_frame(frames, [] {}));
  for (int count : {0, 1, 100, 10000}) {
    fill_events(count, now);
    const double ms = ms_per_frame(frames, [&] {
      watch_calendar(input.now, input.dt, input.dt);
      Render(input);
    });
    std::printf("  %5d events: %.3f\n", count, ms);
  }
  std::filesystem::current_path(assets);
  std::filesystem::remove_all(work);
  return 0;
}
