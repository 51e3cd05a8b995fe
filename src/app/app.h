// The application shell: start-up, the frame routine, input callbacks and frame pacing.
#pragma once

#include <cstdint>

// One whole frame (the toolkit's display callback).
void display();

// Graphics state, the 35 textures, the effects, the question bank and the saved events.
void init();

// Toolkit callbacks.
void reshape(int width, int height);
void mouse(int x, int y);
void mouse_event(int button, int state, int x, int y);
// The pointer entering (GLUT_ENTERED) or leaving (GLUT_LEFT) the window.
void pointer_entry(int state);
void keyboard_down(unsigned char key, int x, int y);
void keyboard_up(unsigned char key, int x, int y);

// Frame pacing: frames per second (0 = unpaced, every frame requests the next at once), and
// the lower rate of a calm home scene (0 = never lower). Reads PENNUZZO_FPS (default 60)
// and PENNUZZO_CALM_FPS (default 15), and registers the idle function that paces frames.
void configure_frame_pacing_from_environment();
void set_frame_rate(double frames_per_second);
double frame_rate();
void set_calm_frame_rate(double frames_per_second);
// Called at the end of every frame: the next one comes when its period has passed (or at
// once when unpaced). Input posts a frame at once.
void schedule_next_frame();
// The toolkit's idle function: starts the next frame when it is due, otherwise waits on the
// X connection until it is due or input arrives (whichever is first). The wait follows the
// monotonic clock, so a change of the wall clock never stalls the owl.
void pace_idle();

// The pacing rule, apart from the toolkit: the next frame starts one period after the last
// scheduled start, or at once when that has passed; the wait is rounded up to whole ms.
std::uint64_t next_frame_deadline(std::uint64_t last_deadline_ns, std::uint64_t now_ns, std::uint64_t period_ns);
unsigned wait_ms_until(std::uint64_t deadline_ns, std::uint64_t now_ns);
// The period of the next frame: the calm rate once the home scene has been calm and left
// alone for kCalmAfterSeconds, the full rate otherwise.
inline constexpr double kCalmAfterSeconds = 3;
std::uint64_t frame_period_ns(bool calm_scene, std::uint64_t since_activity_ns, double fps, double calm_fps);

// Set by SIGTERM/SIGINT (async-signal-safe); within 0.1 s the program exits with status 0
// through its exit handlers (which close the audio device).
void request_quit();

// The texture files in load order, with the handle each fills.
struct TextureEntry {
  const char* file;
  unsigned* handle;
};
extern const TextureEntry kTextureTable[35];
