// The application shell: start-up, the frame routine, input callbacks and frame pacing.
#pragma once

#include <cstdint>

// Graphics state, the 35 textures, the effects, the question bank and the saved events.
void init();

// Toolkit callbacks.
void reshape(int width, int height);
void mouse(int x, int y);
void mouse_event(int button, int state, int x, int y);
void keyboard_down(unsigned char key, int x, int y);
void keyboard_up(unsigned char key, int x, int y);

// Frame pacing: frames per second (0 = unpaced, every frame requests the next at once).
// Reads PENNUZZO_FPS (default 60) and starts the timer that notices request_quit().
void configure_frame_pacing_from_environment();
void set_frame_rate(double frames_per_second);
double frame_rate();
// Requests the next frame: at once when unpaced, else when the rest of the frame period
// has passed, through the toolkit's timer, so the event loop waits without spinning.
void schedule_next_frame();

// The pacing rule, apart from the toolkit: the next frame starts one period after the last
// scheduled start, or at once when that has passed; the wait is rounded up to whole ms.
std::uint64_t next_frame_deadline(std::uint64_t last_deadline_ns, std::uint64_t now_ns, std::uint64_t period_ns);
unsigned wait_ms_until(std::uint64_t deadline_ns, std::uint64_t now_ns);

// Set by SIGTERM/SIGINT (async-signal-safe); within 0.1 s the program exits with status 0
// through its exit handlers (which close the audio device).
void request_quit();

// The texture files in load order, with the handle each fills.
struct TextureEntry {
  const char* file;
  unsigned* handle;
};
extern const TextureEntry kTextureTable[35];
