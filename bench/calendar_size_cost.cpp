// calendar_size_cost: what the size of the calendar costs the running program, in one run on
// one X server. The real binary starts on a database.bin of 0, 10 000 and 99 999 events,
// none due (appointments a year and more ahead, weekly events two to six days off; no
// reminders, which are due as soon as they are loaded), each in a private data folder. For
// each size: the CPU seconds per wall second (all threads) calm and awake, left alone until
// its frames slow, and hidden (window unmapped), each divided by the yardstick of frame_cost,
// measured in the same run; then the longest frame while a save runs, the save a user makes
// by adding a reminder in the calendar and confirming it (XTest clicks at the buttons of
// shared/layout.h; the program tells each frame's time with PENNUZZO_REPORT_FRAME_TIMES).
// The goals are printed beside the figures; nothing here passes or fails.
// Needs DISPLAY (make bench starts a private Xvfb).
// Usage: calendar_size_cost [seconds calm]   (default 10; the hidden look is twice that)
// PENNUZZO_BENCH_PROGRAM names another build of the program to measure instead (one that
// does not report frame times shows no frame figures).
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "calendar/event.h"
#include "calendar/notices.h"
#include "platform/local_time.h"
#include "program_probe.h"
#include "shared/layout.h"

namespace {

using namespace probe;

// The owl's own events in database.bin, and items of another calendar (a folder of .ics files
// named by the settings' `calendar =`), none due; the goal: the cost against the empty
// calendar's. The largest is one event short of the most a file keeps, so the save of the
// confirmed event can happen.
struct SizeCase {
  int own, other;
  double goal;
};
constexpr SizeCase kCases[] = {{0, 0, 1}, {10000, 0, 1.2}, {99999, 0, 2}, {0, 10000, 1.2}};
constexpr int kSizeCount = sizeof kCases / sizeof kCases[0];
constexpr double kGoalFrameMs = 20;
// Frames are looked at until this long after the saved file is in place.
constexpr double kAfterSaveSeconds = 1;
constexpr double kSaveTimeoutSeconds = 30;

// `count` events of which none falls due for days: appointments one to five years ahead,
// weekly events on the weekdays two to six days from today, set up today.
std::list<Event> events_none_due(int count, const std::tm& now) {
  std::list<Event> list;
  for (int i = 0; i < count; ++i) {
    Event& e = list.emplace_back();
    std::snprintf(e.name, sizeof e.name, "Evento %d", i);
    std::snprintf(e.description, sizeof e.description, "Appuntamento di prova numero %d", i);
    e.time = {i % 24, (i * 7) % 60};
    if (i % 2 == 0) {
      e.type = kTypeAppointment;
      e.date = {1 + i % 28, 1 + i % 12, now.tm_year + 1901 + i % 5};
    } else {
      e.type = kTypeWeekly;
      arm_weekly_from_today(e, now);
      e.wday = (now.tm_wday + 2 + i % 5) % 7;
    }
  }
  return list;
}

bool write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// One item of another calendar, none due for months: a yearly event or a weekly one whose
// repeats start next year.
std::string other_item_none_due(int i, const std::tm& now) {
  char text[512];
  std::snprintf(text, sizeof text,
                "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//pennuzzo bench//EN\r\nBEGIN:VEVENT\r\n"
                "UID:bench-%d\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Evento %d\r\n"
                "DTSTART:%04d%02d%02dT%02d%02d00Z\r\nRRULE:FREQ=%s\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
                i, i, now.tm_year + 1901 + i % 3, 1 + i % 12, 1 + i % 28, i % 24, (i * 7) % 60,
                i % 2 ? "WEEKLY" : "YEARLY");
  return text;
}

// A fresh folder for one start: the working directory (no runtime files in it, so the program
// keeps its calendar in XDG_DATA_HOME), with data/pennuzzo/database.bin holding `own` events
// and, for `other` items, a folder of them named in config/pennuzzo/settings.
std::filesystem::path make_calendar_home(const SizeCase& size) {
  std::string pattern = (std::filesystem::temp_directory_path() / "pennuzzo-bench-calendar-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::exit(1);
  const std::filesystem::path home = pattern;
  std::filesystem::create_directories(home / "data/pennuzzo");
  std::filesystem::create_directories(home / "config/pennuzzo");
  const std::tm now = local_time_now();
  if (!write_file(home / "data/pennuzzo" / kDatabaseFile, encode_events(events_none_due(size.own, now)))) std::exit(1);
  if (size.other == 0) return home;
  std::filesystem::create_directories(home / "other");
  for (int i = 0; i < size.other; ++i) {
    const std::string item = other_item_none_due(i, now);
    if (!write_file(home / "other" / ("item-" + std::to_string(i) + ".ics"),
                    std::vector<std::uint8_t>(item.begin(), item.end())))
      std::exit(1);
  }
  std::ofstream(home / "config/pennuzzo/settings") << "calendar = " << (home / "other").string() << "\n";
  return home;
}

std::string case_name(const SizeCase& size) {
  return size.other ? std::to_string(size.other) + " other" : std::to_string(size.own);
}

struct Frame {
  std::uint64_t at_us = 0, took_us = 0;
};

constexpr const char* kFrameLine = "pennuzzo: frame at ";

// The frames the program reported, from its "frame at A us took B us" lines.
std::vector<Frame> frames_in(const std::string& log) {
  std::vector<Frame> frames;
  for (std::size_t p = log.find(kFrameLine); p != std::string::npos; p = log.find(kFrameLine, p + 1)) {
    Frame f;
    const char* numbers = log.c_str() + p + std::strlen(kFrameLine);
    if (std::sscanf(numbers, "%" SCNu64 " us took %" SCNu64 " us", &f.at_us, &f.took_us) == 2) frames.push_back(f);
  }
  return frames;
}

std::uint64_t monotonic_us() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count());
}

// The program's own stderr lines other than frame times (a damaged file would say so here).
void print_program_lines(const std::string& log, int count) {
  std::size_t begin = 0;
  while (begin < log.size()) {
    std::size_t end = log.find('\n', begin);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(begin, end - begin);
    if (line.find(kFrameLine) == std::string::npos && line.find("first frame presented") == std::string::npos &&
        !line.empty())
      std::printf("    (%d events) %s\n", count, line.c_str());
    begin = end + 1;
  }
}

struct SaveFigures {
  bool saved = false;
  int frames = 0;                // frames reported from the confirm click to kAfterSaveSeconds after the save
  double longest_frame_ms = -1;  // -1: the build reports no frame times
  double longest_gap_ms = -1;    // between the starts of successive frames
  double median_frame_ms = -1;   // what the frames around the save take
};

struct SizeFigures {
  double first_frame_s = -1, calm = 0, hidden = 0, peak_mib = 0;
  SaveFigures save;
};

// CPU seconds per wall second over `seconds`, the program's stderr drained meanwhile.
double cpu_per_s(const Child& child, StderrLog& log, double seconds) {
  const CpuMeter meter(child.pid);
  const auto t0 = Clock::now();
  while (seconds_since(t0) < seconds) log.read_now(50);
  return meter.seconds_used() / seconds_since(t0);
}

std::uintmax_t file_size_or_zero(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

// Adds a reminder (due only an hour after it is confirmed) through the calendar and confirms
// it: the program saves the whole list. The frames from the confirm click until a second after
// the file holds the new event.
SaveFigures measure_save(StderrLog& log, Pointer& pointer, const std::filesystem::path& database, int count) {
  pointer.click_screen(kMenuEntryRects[0].x, kMenuEntryRects[0].y);  // the calendar
  pointer.click_screen(kAddRect.x, kAddRect.y);                      // a new event in the editor
  pointer.click_screen(kTabRects[kTypeReminder].x, kTabRects[kTypeReminder].y);
  pointer.move_screen(kConfirmRect.x, kConfirmRect.y);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  log.read_now();
  const std::uintmax_t saved_size = kCountSize + (static_cast<std::uintmax_t>(count) + 1) * kEventRecordSize;
  const std::uint64_t from_us = monotonic_us();
  pointer.button(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  pointer.button(false);
  SaveFigures s;
  const auto t0 = Clock::now();
  while (seconds_since(t0) < kSaveTimeoutSeconds && !s.saved) {
    log.read_now(5);
    s.saved = file_size_or_zero(database) == saved_size;
  }
  const auto saved_at = Clock::now();
  while (seconds_since(saved_at) < kAfterSaveSeconds) log.read_now(50);
  const std::uint64_t to_us = monotonic_us();
  park_pointer_outside(pointer);
  const std::vector<Frame> frames = frames_in(log.read_now());
  std::vector<double> took_ms;
  std::uint64_t previous_at = 0;
  for (const Frame& f : frames) {
    if (f.at_us >= from_us && f.at_us <= to_us) {
      took_ms.push_back(f.took_us / 1000.0);
      if (previous_at) s.longest_gap_ms = std::max(s.longest_gap_ms, (f.at_us - previous_at) / 1000.0);
    }
    previous_at = f.at_us;
  }
  s.frames = static_cast<int>(took_ms.size());
  if (took_ms.empty()) return s;
  std::sort(took_ms.begin(), took_ms.end());
  s.longest_frame_ms = took_ms.back();
  s.median_frame_ms = took_ms[took_ms.size() / 2];
  return s;
}

SizeFigures measure_size(const std::string& program, const SizeCase& size, double seconds, Pointer& pointer) {
  const int count = size.own;
  const std::filesystem::path home = make_calendar_home(size);
  park_pointer_outside(pointer);
  const auto start = Clock::now();
  // Private folders for the calendar and the settings; no session bus, so the figures do not
  // depend on a notification service.
  const Child child =
      spawn({program}, home.string(),
            {"PENNUZZO_REPORT_FIRST_FRAME=1", "PENNUZZO_REPORT_FRAME_TIMES=1", "ALSOFT_DRIVERS=null",
             "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/pennuzzo-bench", "PENNUZZO_ASSETS=" PENNUZZO_ASSET_DIR,
             "HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
             "XDG_CONFIG_HOME=" + (home / "config").string()});
  StderrLog log(child.stderr_fd);
  SizeFigures m;
  m.first_frame_s = wait_first_frame(log, start, 60);
  cpu_per_s(child, log, kCalmAfterSeconds + 1);  // left alone until calm
  m.calm = cpu_per_s(child, log, seconds);
  hide_program_window(true);
  cpu_per_s(child, log, 1);
  m.hidden = cpu_per_s(child, log, 2 * seconds);  // little to count: a longer look
  hide_program_window(false);
  cpu_per_s(child, log, 1);
  m.save = measure_save(log, pointer, home / "data/pennuzzo" / kDatabaseFile, count);
  m.peak_mib = peak_mib(child.pid);
  stop(child);
  print_program_lines(log.read_now(), count);
  std::filesystem::remove_all(home);
  return m;
}

double measure_yardstick(const std::string& self, double seconds) {
  const auto start = Clock::now();
  const Child child = spawn({self, "--yardstick"}, PENNUZZO_ASSET_DIR, yardstick_env());
  StderrLog log(child.stderr_fd);
  wait_first_frame(log, start);
  cpu_per_s(child, log, 1);
  const double cpu = cpu_per_s(child, log, seconds);
  stop(child);
  return cpu;
}

const char* verdict(bool met) { return met ? "met" : "NOT met"; }

void print_table(const SizeFigures (&m)[kSizeCount], double yardstick) {
  std::printf("  %13s  %8s %6s %7s  %8s %6s %7s  %12s %7s %7s %6s  %11s %9s\n", "events", "calm s/s", "ratio",
              "x empty", "hidden", "ratio", "x empty", "save: frame", "gap", "median", "frames", "first frame", "peak");
  for (int i = 0; i < kSizeCount; ++i) {
    const SizeFigures& f = m[i];
    std::printf("  %13s  %8.4f %6.2f %7.2f  %8.4f %6.2f %7.2f", case_name(kCases[i]).c_str(), f.calm,
                f.calm / yardstick, f.calm / m[0].calm, f.hidden, f.hidden / yardstick, f.hidden / m[0].hidden);
    const SaveFigures& s = f.save;
    if (!s.saved) std::printf("  %12s %7s %7s %6s", "not saved", "-", "-", "-");
    else if (s.longest_frame_ms < 0) std::printf("  %12s %7s %7s %6s", "-", "-", "-", "-");
    else
      std::printf("  %9.1f ms %4.0f ms %4.1f ms %6d", s.longest_frame_ms, s.longest_gap_ms, s.median_frame_ms,
                  s.frames);
    std::printf("  %8.0f ms %5.1f MiB\n", f.first_frame_s * 1000, f.peak_mib);
  }
}

void print_goals(const SizeFigures (&m)[kSizeCount]) {
  std::printf("  goals:\n");
  for (int i = 1; i < kSizeCount; ++i) {
    const double calm = m[i].calm / m[0].calm, hidden = m[i].hidden / m[0].hidden;
    const double goal = kCases[i].goal;
    std::printf(
        "    %12s events: calm and hidden within %.1fx of the empty calendar's: calm %.2fx (%s), hidden %.2fx (%s)\n",
        case_name(kCases[i]).c_str(), goal, calm, verdict(calm <= goal), hidden, verdict(hidden <= goal));
  }
  for (int i = 0; i < kSizeCount; ++i) {
    const SaveFigures& s = m[i].save;
    std::printf("    %12s events: no frame longer than %.0f ms while a save runs: ", case_name(kCases[i]).c_str(),
                kGoalFrameMs);
    if (!s.saved) std::printf("the save did not happen\n");
    else if (s.longest_frame_ms < 0) std::printf("no frame times reported\n");
    else std::printf("longest %.1f ms (%s)\n", s.longest_frame_ms, verdict(s.longest_frame_ms <= kGoalFrameMs));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--yardstick") == 0) return run_yardstick(argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const char* other_program = std::getenv("PENNUZZO_BENCH_PROGRAM");
  const std::string program = other_program && *other_program ? other_program : PENNUZZO_BINARY;
  std::printf("calendar_size_cost: %s; %.0f s calm, %.0f s hidden per size; assets in %s\n", program.c_str(), seconds,
              2 * seconds, PENNUZZO_ASSET_DIR);
  std::fflush(stdout);
  Pointer pointer;
  SizeFigures m[kSizeCount];
  for (int i = 0; i < kSizeCount; ++i) m[i] = measure_size(program, kCases[i], seconds, pointer);
  const double y = std::max(measure_yardstick(self, seconds), 1e-9);
  std::printf("  yardstick (bare clear-and-swap, 60 frames/s, LP_NUM_THREADS=0): %.4f CPU s per s\n", y);
  std::printf("  CPU s/s of all threads; ratio = to the yardstick; x empty = to the 0-event calendar's.\n");
  std::printf("  save: the longest frame, the longest gap between frame starts and the median frame from the\n");
  std::printf("  confirm click to %.0f s after database.bin holds the new event, over that many frames.\n",
              kAfterSaveSeconds);
  print_table(m, y);
  print_goals(m);
  return 0;
}
