// Placeholder until the event store lands.
#include <cstring>

#include "calendar/event.h"

// Stands in for the calendar's globals and functions with inert ones: nothing is loaded, sorted or
// saved, dates convert to 0, and each weekday text comes back empty.
std::list<Event> events;
Event* edit_event = nullptr;
char wdaystr[5] = {};

Event::Event() : name{}, description{}, wday(0), type(0), remind_every(0), remind_timer(0),
                 notified_60(false), notified_30(false), notified_due(false) {}
double ConvertDAM(int, int, int, int, int) { return 0; }
bool sort_by_date(const Event&, const Event&) { return false; }
void sort_events() {}
char* GetWdayStr(int) { std::memset(wdaystr, 0, sizeof wdaystr); return wdaystr; }
void LoadEvents() {}
void SaveEvents() {}
