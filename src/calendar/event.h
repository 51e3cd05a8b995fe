// The event record, the global event list and its file database.bin, the minute count,
// the ordering of events and the weekday names. Screens live in event_list / event_editor.
#pragma once

#include <list>

struct Date {
  int day = 0;    // 1 to 31
  int month = 0;  // 1 to 12
  int year = 0;   // full year
};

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
  int wday;           // 0 Sunday .. 6 Saturday
  int type;           // 0 appointment, 1 weekly, 2 reminder
  int remind_every;   // 0 every hour, 1 every 2 hours, 2 every 3 hours
  float remind_timer; // seconds since the reminder was last confirmed
  bool notified_60;
  bool notified_30;
  bool notified_due;
};

extern std::list<Event> events;  // node-based: pointers to elements stay valid
extern Event* edit_event;        // the event the editor or the due-event view shows
extern char wdaystr[5];

// Minutes from a fixed epoch to a local wall-clock time; differences are real minutes.
double ConvertDAM(int day, int month, int year, int hour, int minute);
// Reminders first (stable), then appointments and weekly events by when they next fall due.
bool sort_by_date(const Event& a, const Event& b);
// Sorts `events` with sort_by_date (stable).
void sort_events();
// The Italian weekday abbreviation in wdaystr ("" for numbers outside 0..6).
char* GetWdayStr(int wday);

void LoadEvents();
void SaveEvents();
