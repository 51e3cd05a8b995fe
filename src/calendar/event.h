// The event record, the global event list and its file database.bin, the minute count,
// the ordering of events and the weekday names. Screens live in event_list / event_editor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <list>
#include <string>
#include <vector>

struct Date {
  int day = 0;    // 1 to 31
  int month = 0;  // 1 to 12
  int year = 0;   // full year
};

// The kinds of event; the record stores one as its 32-bit `type` field.
enum EventType : std::int32_t { kTypeAppointment = 0, kTypeWeekly = 1, kTypeReminder = 2 };

struct Time {
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
};

// One calendar entry; its 572-byte little-endian record in database.bin is field by field.
struct Event {
  Event();  // defaults from the current local time: today, this hour at minute 0

  char name[20];
  char description[512];
  Date date;
  Time time;
  int wday;            // 0 Sunday .. 6 Saturday
  int type;            // an EventType; a damaged file may hold any other value
  int remind_every;    // 0 every hour, 1 every 2 hours, 2 every 3 hours
  float remind_timer;  // seconds since the reminder was last confirmed
  bool notified_60;
  bool notified_30;
  bool notified_due;
};

extern std::list<Event> events;  // node-based: pointers to elements stay valid
extern Event* edit_event;        // the event the editor or the view shows (shared/state.cpp)
extern char wdaystr[5];

// The file and its layout: a signed 32-bit count, then one record per event.
inline constexpr const char* kDatabaseFile = "database.bin";
inline constexpr std::size_t kCountSize = 4;
inline constexpr std::size_t kEventRecordSize = 572;
// The most events a load accepts, far more than anyone plans; the rest of a file is damage.
inline constexpr std::size_t kMaxLoadedEvents = 100000;
// Seconds a reminder is given at load: at least every interval, so each is announced at once.
inline constexpr float kLoadedReminderTimer = 10800;

// Minutes from a fixed epoch to a local wall-clock time by the Gregorian calendar; a day or
// month outside its range rolls into the neighbouring month or year, so the difference of
// two counts is the real number of minutes between them. Defined for every int input.
double ConvertDAM(int day, int month, int year, int hour, int minute);
// Days in `month` (1..12) of `year` by the Gregorian calendar; 31 for a month outside 1..12.
int days_in_month(int month, int year);
// Reminders first (stable), then appointments and weekly events by when they next fall due.
// Reads the local time itself.
bool sort_by_date(const Event& a, const Event& b);
// The same order with the local time given, so a whole sort reads the clock once.
bool sort_by_date_at(const Event& a, const Event& b, const std::tm& now);
// Sorts `events` stably with sort_by_date, reading the local time once.
void sort_events();
// The Italian weekday abbreviation in wdaystr ("" for numbers outside 0..6).
char* GetWdayStr(int wday);

// The notice rules. Minutes from the minute of `now` until the event falls due, counted
// between instants: an appointment at its date and time, a weekly event at its occurrence to
// tell (due_times.h). kNoTimeToday for reminders, unknown types and damaged weekdays.
inline constexpr double kNoTimeToday = 999;
double minutes_left(const Event& event, const std::tm& now);
// Whether an appointment or weekly event is announced with `minutes_left` to go: once due,
// and at 30 and 60 minutes unless that notice was already seen.
bool notice_due(const Event& event, double minutes_left);
// Whether a reminder's interval has run out: more than 1 or 2 hours, or at least 3 hours.
bool reminder_due(const Event& event);
// The view records the notices seen; an overdue event counts as 0 minutes left. A weekly
// occurrence is told by the dismiss, not here, so the view keeps showing the one it opened on.
void record_seen_notices(Event& event, double& minutes_left);
// The view's dismiss: true when the event is to be removed (its time has come and it is not
// weekly). A weekly event seen at or after its time has that occurrence told instead.
bool dismiss_seen_event(Event& event, double minutes_left, const std::tm& now);
// The editor re-arms the notices of an event moved later than them.
void rearm_notices(Event& event, double minutes_left);

// The calendar's path: database.bin in the user's data folder (platform/runtime_files.h).
std::string database_file();

// What a load found.
enum class LoadOutcome {
  kClean,       // every byte read as records
  kMissing,     // no file: an empty list, and the first save creates it
  kDamaged,     // read, but not cleanly: the first save keeps the old file under a dated name
  kUnreadable,  // there but not readable (permissions, a FIFO or folder in its place): never saved over
};

// Replaces `events` with the records of the file at `path` (empty when it is missing or
// unusable) and gives every reminder kLoadedReminderTimer. Damage is reported on one stderr
// line. The outcome decides what the saves to the same path do.
LoadOutcome load_events_from(const std::string& path);
// Replaces the file at `path` with `events`, atomically, keeping its identity (see
// store_file.h). A file loaded damaged is first kept as "<path>.damaged-YYYYMMDD-HHMMSS"; an
// unreadable one is never replaced. A failed save keeps the old file, the list unchanged, and
// prints one line on stderr. Returns whether it saved.
bool save_events_to(const std::string& path);
// Whether the latest save failed (until one succeeds): the home scene shows it.
bool calendar_save_failed();
// The same for database_file().
void LoadEvents();
void SaveEvents();

// The file's bytes for a list, count first.
std::vector<std::uint8_t> encode_events(const std::list<Event>& list);
// The events of a file's bytes: every whole record the count claims and every further whole
// record that decodes, at most kMaxLoadedEvents. Never reads past `size`; a tail shorter than
// a record is reported, never made an event. The damage found goes to *why (left empty for a
// sound file).
std::list<Event> decode_events(const std::uint8_t* data, std::size_t size, std::string* why);
// Whether 572 bytes look like a record the program writes: texts terminated, fields within
// the editor's ranges, flags 0 or 1. Records past the file's count are loaded only then.
bool record_decodes(const std::uint8_t* record);
// Every reminder gets kLoadedReminderTimer.
void arm_reminders(std::list<Event>& list);
// Writes `list` to `path` through a temporary file beside it, renamed over it once it is on
// disk. Returns false (old file untouched, temporary removed, cause in *why) on failure.
bool write_events_file(const std::list<Event>& list, const std::string& path, std::string* why);
// Removes temporary files of saves whose process has ended (a save killed midway).
void remove_abandoned_temp_files(const std::string& path);
