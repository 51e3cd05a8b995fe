// The application shell: start-up, the frame routine, input callbacks and frame pacing.
#pragma once

#include <cstdint>

#include "engine/texture.h"

struct FrameInput;
struct Transition;

// One whole frame (the toolkit's display callback).
void display();

// Every sound file checked (one that cannot be played ends the program), graphics state, the
// 35 textures, the effects, the question bank and the saved events.
void init();

// The frame's picture: the 512-unit projection and the screen shown, drawn (or recorded, in
// a retained frame) without clearing or presenting. Returns where the screen asks to go.
Transition draw_frame_picture(const FrameInput& input);
// A transition from outside the screens (a desktop notification clicked): the next frame
// applies it, through the current screen's leave.
void request_transition(const Transition& transition);
// At exit: the current screen is left as by any other way out (an edit open in the editor is
// saved), and every save asked for is finished.
void leave_at_exit();

// The screens sleep between the frames that change them: whether the one shown wants a frame
// now (input came, its next change is due, the window was wiped, the calendar's notices
// changed, or on home the desktop pointer moved; always true while it does not sleep), and
// when its next change is due.
bool sleeping_screen_wants_frame(std::uint64_t now_ns);
std::uint64_t sleeping_screen_wake_ns();

// Toolkit callbacks.
void reshape(int width, int height);
// The window's side is held from `least` to `most` pixels, square: a window made larger or
// out of shape from outside (xdotool windowsize, a window manager maximising) is asked back,
// and nothing is drawn while it is larger than `most` (its buffers could not be had).
void hold_window_size(int least, int most);
bool window_over_size();
void mouse(int x, int y);
void mouse_event(int button, int state, int x, int y);
// The pointer entering (GLUT_ENTERED) or leaving (GLUT_LEFT) the window.
void pointer_entry(int state);
void keyboard_down(unsigned char key, int x, int y);

// Frame pacing: frames per second (0 = unpaced, every frame requests the next at once), and
// the lower rate of a calm home scene (0 = never lower). Reads PENNUZZO_FPS (default 60)
// and PENNUZZO_CALM_FPS (default 15), and registers the idle function that paces frames.
// Rates are held to kLeastFrameRate..kMostFrameRate, the calm one to at most the full one;
// a setting that is no number is refused with one line naming it.
inline constexpr double kLeastFrameRate = 1;
inline constexpr double kMostFrameRate = 240;
void configure_frame_pacing_from_environment();
// The rate settings alone, without the toolkit (tests).
void configure_frame_rates_from_environment();
double calm_frame_rate();
// The calm rate in effect. While the owl sleeps its z's rise some 33 pixels a second: at this
// rate in 4-pixel steps, as limited animation moves "on threes"; a frame costs about as much
// whatever it draws, so the owl asleep costs what its frames a second do.
inline constexpr double kAsleepFrameRate = 8;
double calm_rate_for(bool owl_asleep, double calm_fps);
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
// The toolkit's timer, known to the idle function: its waits end when a timer is due, and
// without one pending they last until the screen's next change or the next tick.
void start_toolkit_timer(unsigned ms, void (*callback)(int), int value);

// The pacing rule, apart from the toolkit: frames start on a grid one period apart; a frame
// that starts after its slot keeps the grid unless it is a whole period late, when the grid
// restarts from now. Waits are rounded up to whole ms, which never starts a frame early.
std::uint64_t next_frame_deadline(std::uint64_t last_deadline_ns, std::uint64_t now_ns, std::uint64_t period_ns);
unsigned wait_ms_until(std::uint64_t deadline_ns, std::uint64_t now_ns);
// One look at the clock by the idle function: start a frame now (moving the schedule on), or
// wait this long first.
struct PaceStep {
  bool start_frame;
  unsigned wait_ms;
};
PaceStep pace_step(std::uint64_t& last_deadline_ns, std::uint64_t now_ns, std::uint64_t period_ns);
// The frame time the scene advances by. A frame much longer than the period it was paced at
// (a stall: a busy machine, a window shown again after a while) counts as no time, so nothing
// jumps: one longer than kStallSeconds and than two periods. Otherwise it counts as measured,
// so at one frame a second the owl still breathes and blinks. period_s is 0 when unpaced; after
// a sleep of the home scene it is the sleep planned.
inline constexpr float kStallSeconds = 0.25f;
float counted_frame_seconds(float measured_s, double period_s);
// The period the latest frame was paced at, seconds (0 unpaced, or before the first).
double paced_frame_period_s();
// The period of the next frame: the calm rate once the home scene has been calm and left
// alone for kCalmAfterSeconds, the full rate otherwise.
inline constexpr double kCalmAfterSeconds = 3;
std::uint64_t frame_period_ns(bool calm_scene, std::uint64_t since_activity_ns, double fps, double calm_fps);

// The tick apart from the picture: whenever no frame has been presented for kTickPeriodNs
// (the window is hidden, covered or not drawn for any reason), background_tick runs the
// home scene's watcher and notification sound with the real time since the last frame or
// tick, and draws nothing. between_frames runs from the idle function: the desktop
// notifications' answers (a click brings the owl forward), then the tick when it is due.
inline constexpr std::uint64_t kTickPeriodNs = 1000000000;
// Seconds on the boot clock (suspended time included) since the last frame began or the last
// tick ran: what reminders advance by, counted once whichever of the two came.
float take_reminder_seconds();
bool tick_due(std::uint64_t last_frame_or_tick_ns, std::uint64_t now_ns);
void background_tick(std::uint64_t now_ns);
void between_frames(std::uint64_t now_ns);
std::uint64_t next_tick_ns();
// Every frame that ran: when, and how many pixels it put on screen (a whole frame its window,
// a frame that redraws only what changed that area, one that presents nothing 0).
void note_frame_presented(std::uint64_t now_ns, std::uint64_t pixels);
// A sleeping screen looked and found nothing to draw: counted as a frame run that presented
// nothing (the counters tell a benchmark or a test that the program keeps up).
void note_frame_not_needed();
// The toolkit's window-status callback: hidden or fully covered windows are not drawn, so
// no frames are asked for; shown again, a whole frame is drawn at once.
void window_status(int status);
bool window_shown();
// SIGUSR1: the next idle call prints the frames, pixels and ticks so far on stderr (benchmarks).
void request_counters();
// The desktop pointer is read relative to the program's window (the current GLX drawable),
// which gives the window's place on the desktop from the same query.
void use_window_for_pointer();
// The grid of the home scene's slow motions for the next frame, seconds: the calm period
// while the scene is calm but the frames come at the full rate because the user is active
// (the pupils follow at the full rate, the breathing steps at the calm rate); 0 otherwise.
double slow_motion_grid(bool calm_scene, std::uint64_t since_activity_ns, double fps, double calm_fps);

// Set by SIGTERM/SIGINT (async-signal-safe); within 0.1 s the program exits with status 0
// through its exit handlers (which close the audio device).
void request_quit();

// The texture files in load order, with the handle each fills. The layers of the home scene
// (drawn through the sprite crops, which know a texture's picture part) keep their visible part.
struct TextureEntry {
  const char* file;
  unsigned* handle;
  TextureKeeps keeps = TextureKeeps::kWholePicture;
};
extern const TextureEntry kTextureTable[35];
