// Soak of the home scene: a real GL window and the program's start-up, then Render() frame
// after frame with home-scene time driven faster than real time (0.05 to 0.25 s a frame,
// 1/60 to 0.05 s during question offers),
// the local time advanced with it, the desktop pointer moved in and out of the window, events
// of every type in the list and a laugh now and then. After every frame it checks that the
// particle counts stay within the emitters' limits and that the owl's timers are finite and
// within their ranges; at the end it compares memory with the start.
// Usage: robustness_soak [HOURS=1] [SEED=1217]   (HOURS of home-scene time)
#include <GL/freeglut.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <list>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "audio/audio_engine.h"
#include "calendar/calendar.h"
#include "calendar/event.h"
#include "calendar/event_editor.h"
#include "calendar/event_store.h"
#include "engine/frame_input.h"
#include "fx/vortex_fx.h"
#include "home/due_event_watcher.h"
#include "home/owl_behaviour.h"
#include "home/render.h"
#include "platform/local_time.h"
#include "platform/pointer.h"
#include "shared/navigation.h"
#include "shared/state.h"
#include "support/gl_test_env.h"
#include "support/temp_dir.h"

namespace {

constexpr double kWarmUpSeconds = 600;      // memory is measured from here, after first use
constexpr double kPointerMoveSeconds = 40;  // the pointer stays put this long
constexpr double kMaxRssGrowthKiB = 16 * 1024;
constexpr float kBtBound = 3600;  // seconds; the scene's clock must never grow without bound
constexpr double kPi = 3.14159265358979323846;
constexpr double kUserConfirmSeconds = 1800;  // how often the soak's user confirms the notices

long rss_kib() {
  long pages_total = 0, pages_resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  if (std::fscanf(f, "%ld %ld", &pages_total, &pages_resident) != 2) pages_resident = -1;
  std::fclose(f);
  return pages_resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Monday 14 December 2026 at 07:50: the soak crosses midnight and the weekly events' days.
std::time_t soak_start() {
  std::tm t{};
  t.tm_mday = 14;
  t.tm_mon = 11;
  t.tm_year = 126;
  t.tm_hour = 7;
  t.tm_min = 50;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

void pin_clock(std::time_t when) {
  std::tm t{};
  localtime_r(&when, &t);
  pin_local_time(&t);
}

Event make_event(const char* name, int type, std::time_t when, int every) {
  std::tm t{};
  localtime_r(&when, &t);
  Event e;
  std::snprintf(e.name, sizeof e.name, "%s", name);
  std::snprintf(e.description, sizeof e.description, "soak %s", name);
  e.type = type;
  e.date = {t.tm_mday, t.tm_mon + 1, t.tm_year + 1900};
  e.time = {t.tm_hour, t.tm_min};
  e.wday = t.tm_wday;
  e.remind_every = every;
  return e;
}

// Appointments every few hours over the first two days, weekly events on three weekdays and
// one reminder of each interval, saved to database.bin for init() to load.
void write_soak_events(std::time_t start) {
  std::list<Event> list;
  for (int h = 1; h < 48; h += 5)
    list.push_back(make_event(("app" + std::to_string(h)).c_str(), 0, start + h * 3600 + 600, 0));
  for (int d = 0; d < 3; ++d)
    list.push_back(make_event(("week" + std::to_string(d)).c_str(), 1, start + d * 86400 + 9000, 0));
  for (int every = 0; every < 3; ++every)
    list.push_back(make_event(("rem" + std::to_string(every)).c_str(), 2, start, every));
  EventStore(database_file()).save(list);
}

void open_window() {
  int argc = 1;
  char name[] = "robustness_soak";
  char* argv[] = {name, nullptr};
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
  glutInitWindowSize(kTestWindowSize, kTestWindowSize);
  glutInitWindowPosition(0, 0);
  glutCreateWindow("Pennuzzo Assistant soak");
  reshape(kTestWindowSize, kTestWindowSize);
  glutDisplayFunc([] {});  // frames are drawn by the soak loop; the toolkit only needs a callback
}

std::size_t particle_limit(const VortexFX& fx) {
  std::size_t sum = 0;
  for (const VortexParticlesFX& e : fx.emitters) sum += static_cast<unsigned>(e.particles_limit);
  return sum;
}

bool within(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// The first out-of-range timer of the owl, or null when all are sane.
const char* insane_timer(const OwlState& s, double since_laugh) {
  const float step = 0.25f;
  if (!within(s.sqt, 0, 1800 + 120)) return "sqt";
  if (!within(s.next_sq, 900, 1800)) return "next_sq";
  if (!within(s.cet, 0, 6 + step)) return "cet";
  if (!within(s.next_ce, 1.5f, 6)) return "next_ce";
  if (!within(s.cst, 0, 0.1f + step)) return "cst";
  if (!within(s.ste, 0, 15 + 8 + step)) return "ste";
  if (!within(s.next_st, 5, 15) || !within(s.next_std, 3, 8)) return "next_st/next_std";
  if (!within(s.swap_te, 0, 60 + step)) return "swap_te";
  if (!within(s.next_swap, 10, 60)) return "next_swap";
  if (s.sleep_state < 0 || s.sleep_state > 3) return "sleep_state";
  if (!within(s.te, 0, 1 + step)) return "te";
  if (!within(s.lte, 0, 15.5f + step)) return "lte";
  if (!within(s.sqte, 0, 20 + step)) return "sqte";
  if (!within(watcher_state().play_sfx_te, 0, 999 + step)) return "play_sfx_te";
  // bt stays small (the scene winds it back by whole periods of pi outside a laugh, or a
  // float clock stutters and freezes after days) and keeps the phase of the frame times
  // summed since the last laugh began, allowing for float rounding.
  if (!within(s.bt, 0, kBtBound)) return "bt";
  const double phase = std::fmod(since_laugh - s.bt, kPi);
  if (std::min(phase, kPi - phase) > 1e-3 * since_laugh + 0.05) return "bt phase";
  if (owl_state().anim < 0 || owl_state().anim > 2) return "anim";
  return nullptr;
}

// What the user does, without the screens: every notice seen so far is seen in the due-event
// view and every reminder confirmed in the editor, so the owl has quiet spells in which it
// can sleep.
void confirm_notices(const std::tm& now) {
  std::vector<const Event*> rows;
  for (std::size_t i = 0; i < calendar().size(); ++i) rows.push_back(&calendar().row(i, now));
  for (const Event* e : rows) {
    if (e->type == kTypeReminder) {
      enter_event_editor(e);
      leave_event_editor();  // as a confirm: its interval starts afresh
      continue;
    }
    if (minutes_left(*e, now) <= 60) calendar().see(e, now);
  }
}

struct Figures {
  long frames = 0;
  std::size_t max_sleep_particles = 0, max_smoke_particles = 0;
  long sleep_frames = 0, offer_frames = 0, notify_frames = 0, laughs = 0, pointer_inside_frames = 0;
  long screen_changes = 0;
};

// One home frame as the frame routine runs it, without a click; whether the scene asked to
// go elsewhere.
bool frame(float dt) {
  FrameInput in;
  in.dt = dt;
  in.reminder_dt = dt;  // the home time is real time here: reminders fall due again after confirming
  in.now = local_time_now();
  watch_calendar(in.now, in.reminder_dt, in.dt);
  begin_test_frame();
  const Transition next = Render(in);
  end_test_frame();
  return next.leaves();
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // progress lines show as they come, also in a log
  const double hours = argc > 1 ? std::atof(argv[1]) : 1.0;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1217u;
  setenv("ALSOFT_DRIVERS", "null", 0);
  const double total_seconds = hours * 3600;

  ScopedTempDir dir;
  link_assets_into(dir.path());
  const std::time_t start = soak_start();
  pin_clock(start);
  write_soak_events(start);

  open_window();
  std::srand(seed);
  open_audio_device();
  init();
  const std::size_t sleep_limit = particle_limit(sleep_fx), smoke_limit = particle_limit(smoke_fx);
  std::printf("soak: %.1f h of home time, %zu events, particle limits sleep %zu smoke %zu\n", hours, calendar().size(),
              sleep_limit, smoke_limit);

  std::mt19937 random(seed);
  std::uniform_real_distribution<float> frame_time(0.05f, 0.25f);
  std::uniform_real_distribution<float> offer_frame_time(1.0f / 60, 0.05f);
  std::uniform_real_distribution<float> unit(0, 1);
  const int win_x = glutGet(GLUT_WINDOW_X), win_y = glutGet(GLUT_WINDOW_Y);

  Figures f;
  double home = 0, since_laugh = 0, next_pointer_move = 0, next_confirm = kUserConfirmSeconds;
  long rss_start = -1, rss_peak = 0;
  bool inside = false;
  const std::time_t wall_start = std::time(nullptr);
  while (home < total_seconds) {
    if (home >= next_pointer_move) {
      inside = unit(random) < 0.5f;
      // Inside the window, or anywhere on a large desktop around it (also left of and above it).
      const float left = static_cast<float>(win_x), top = static_cast<float>(win_y);
      const DesktopPoint p = inside
                                 ? DesktopPoint{left + 5 + unit(random) * 290, top + 5 + unit(random) * 290, left, top}
                                 : DesktopPoint{-800 + unit(random) * 3500, -600 + unit(random) * 2400, left, top};
      pin_desktop_pointer(&p);
      next_pointer_move = home + kPointerMoveSeconds * (0.5 + unit(random));
    }
    // About one laugh every ten minutes of home time.
    // The smoke plays five times faster and bursts only while its effect time is within its
    // time_step: around an offer, frames as short as the real program's, or a long first
    // frame would end the smoke's bursts before they begin.
    const OwlState& owl = owl_state();
    const bool offer_near = owl.question_offered || owl.sqt + 0.25f >= owl.next_sq;
    const float dt = offer_near ? offer_frame_time(random) : frame_time(random);
    const bool laugh = unit(random) < dt / 600;
    if (laugh) {
      owl_react(OwlReaction::kLaugh);
      ++f.laughs;
    }
    pin_clock(start + static_cast<std::time_t>(home));
    if (home >= next_confirm) {
      confirm_notices(local_time_now());
      next_confirm += kUserConfirmSeconds;
    }
    const bool left_home = frame(dt);
    home += dt;
    since_laugh = laugh ? 0 : since_laugh + dt;  // a laugh starts the scene's clock again
    ++f.frames;

    if (left_home) ++f.screen_changes;  // nothing clicks, so the scene must stay
    const std::size_t sleeping = sleep_fx.particle_count(), smoking = smoke_fx.particle_count();
    f.max_sleep_particles = std::max(f.max_sleep_particles, sleeping);
    f.max_smoke_particles = std::max(f.max_smoke_particles, smoking);
    if (sleeping > sleep_limit || smoking > smoke_limit) {
      std::fprintf(stderr, "soak: at %.0f s particles %zu / %zu over their limits\n", home, sleeping, smoking);
      return 1;
    }
    if (const char* bad = insane_timer(owl_state(), since_laugh)) {
      std::fprintf(stderr, "soak: at %.0f s the owl's %s is out of range\n", home, bad);
      return 1;
    }
    f.sleep_frames += sleeping > 0;
    f.offer_frames += owl_state().question_offered;
    f.notify_frames += !calendar().notices().empty();
    f.pointer_inside_frames += inside;
    if (f.frames % 500 == 0) glutMainLoopEvent();  // keep the X connection drained
    if (rss_start < 0 && home >= std::min(kWarmUpSeconds, total_seconds / 4)) rss_start = rss_kib();
    if (rss_start >= 0 && f.frames % 1000 == 0) rss_peak = std::max(rss_peak, rss_kib());
    if (f.frames % 100000 == 0)
      std::printf("soak: %.2f h home time, %ld frames, rss %ld KiB\n", home / 3600, f.frames, rss_kib());
  }
  const long rss_end = rss_kib();
  const GLenum gl_error = glGetError();

  std::printf("soak: %.2f h of home time in %ld frames, %ld s of real time\n", home / 3600, f.frames,
              static_cast<long>(std::time(nullptr) - wall_start));
  std::printf("soak: rss %ld KiB after warm-up, %ld KiB at the end (growth %ld KiB), peak %ld KiB\n", rss_start,
              rss_end, rss_end - rss_start, rss_peak);
  std::printf("soak: particles at most sleep %zu of %zu, smoke %zu of %zu\n", f.max_sleep_particles, sleep_limit,
              f.max_smoke_particles, smoke_limit);
  std::printf(
      "soak: frames with sleep effect %ld, question offer %ld, due notice %ld, pointer inside %ld; "
      "laughs %ld; sounds started in slot 0: %u; events now %zu; GL error 0x%x\n",
      f.sleep_frames, f.offer_frames, f.notify_frames, f.pointer_inside_frames, f.laughs, AudioEngine.spawn_count[0],
      calendar().size(), gl_error);
  const OwlState& s = owl_state();
  std::printf("soak: owl at the end: bt %.3f (home %.3f), sqt %.1f, next_sq %.1f, sleep_state %d, anim %d\n", s.bt,
              home, s.sqt, s.next_sq, s.sleep_state, owl_state().anim);

  bool ok = true;
  if (rss_end - rss_start > kMaxRssGrowthKiB) {
    std::fprintf(stderr, "soak: memory grew by %ld KiB\n", rss_end - rss_start);
    ok = false;
  }
  if (f.screen_changes > 0 || gl_error != GL_NO_ERROR) {
    std::fprintf(stderr, "soak: %ld screen changes without a click, GL error 0x%x\n", f.screen_changes, gl_error);
    ok = false;
  }
  // The soak must really have exercised sleep, offers, notices and both pointer sides.
  if (hours >= 1 && (f.sleep_frames == 0 || f.offer_frames == 0 || f.notify_frames == 0 ||
                     f.pointer_inside_frames == 0 || f.pointer_inside_frames == f.frames)) {
    std::fprintf(stderr, "soak: a behaviour never happened, the run proved little\n");
    ok = false;
  }
  close_audio_device();
  return ok ? 0 : 1;
}
