// The event record and its encoding in database.bin, the ordering of events and the weekday
// names. The calendar that owns the events is calendar.h; screens live in event_list / event_editor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <list>
#include <span>
#include <string>
#include <vector>

#include "calendar/civil_time.h"

// The kinds of event; the record stores one as its 32-bit `type` field.
enum EventType : std::int32_t { kTypeAppointment = 0, kTypeWeekly = 1, kTypeReminder = 2 };

// One calendar entry; its 572-byte little-endian record in database.bin is field by field.
struct Event {
  Event();                             // defaults from the current local time: today, this hour at minute 0
  explicit Event(const std::tm& now);  // the same from `now`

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

// The file and its layout: a signed 32-bit count, then one record per event.
inline constexpr const char* kDatabaseFile = "database.bin";
inline constexpr std::size_t kCountSize = 4;
inline constexpr std::size_t kEventRecordSize = 572;
// The most events a load accepts, far more than anyone plans; the rest of a file is damage.
inline constexpr std::size_t kMaxLoadedEvents = 100000;
// Seconds a reminder is given at load: at least every interval, so each is announced at once.
inline constexpr float kLoadedReminderTimer = 10800;

// Reminders first (stable), then appointments and weekly events by when they next fall due.
bool sort_by_date_at(const Event& a, const Event& b, const std::tm& now);
// The list order's key of a non-reminder: an appointment at its own date and time, a weekly
// event on its next weekday (today counts, whatever the hour) at its time; wall-clock minutes.
double list_order_key(const Event& event, const std::tm& now);
// The Italian weekday abbreviation ("" for numbers outside 0..6).
const char* GetWdayStr(int wday);
// Whether two events are the same entry: type, name, description and schedule (an
// appointment's date and time, a weekly event's weekday and time, a reminder's interval),
// whatever was told of them.
bool same_event_content(const Event& a, const Event& b);
// What same_event_content compares, as one text (a reminder's interval in hours): the key of
// an import's repeats, and what the exported UIDs are made from.
std::string event_content_key(const Event& event);

// The file's bytes for a list, count first.
std::vector<std::uint8_t> encode_events(std::span<const Event> list);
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
