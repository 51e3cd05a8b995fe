// Writing the owl's events as iCalendar through libical: the zone, the UIDs, one VEVENT per
// event with its repeat rule and alarms. Reading such a file back is ics_import.cpp's.
#include "calendar/ics_export.h"

#include <libical/ical.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/text_encoding.h"
#include "platform/time_zone_name.h"

namespace {

constexpr const char* kProductId = "-//Pennuzzo Assistant//pennuzzo//IT";
constexpr const char* kCalendarName = "Pennuzzo";
constexpr int kEventMinutes = 30;
constexpr int kAlarmMinutesBefore[] = {60, 30, 0};

// Names of UTC itself: times are then written in UTC, with no VTIMEZONE.
constexpr const char* kUtcNames[] = {"UTC",     "Etc/UTC",   "GMT",           "Etc/GMT", "UCT",
                                     "Etc/UCT", "Universal", "Etc/Universal", "Zulu",    "Etc/Zulu",
                                     "GMT0",    "Etc/GMT0",  "Greenwich"};

void quiet_libical() {
  static std::once_flag once;
  std::call_once(once, [] { icalerror_set_errors_are_fatal(0); });
}

// The zone the times are written in: libical's builtin zone of the system's name; null: UTC.
struct ExportZone {
  icaltimezone* zone = nullptr;
  std::string name;
};

ExportZone export_zone() {
  ExportZone found;
  const std::string name = system_time_zone_name();
  if (name.empty()) return found;
  for (const char* utc : kUtcNames)
    if (name == utc) return found;
  if (icaltimezone* zone = icaltimezone_get_builtin_timezone(name.c_str())) found = {zone, name};
  return found;
}

// Frees a component the exporter keeps.
struct ComponentFree {
  void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using KeptComponent = std::unique_ptr<icalcomponent, ComponentFree>;

// The zone's VTIMEZONE from 1 January of `year` on (the zone's older history would make each
// file of a vdir folder 5 KB and cost ten times as long to write), under its plain name
// ("Europe/Rome", not libical's prefixed TZID), so DTSTART;TZID=Europe/Rome matches it and
// other programs know the zone by name. Each zone and year is made once: a publish writes one
// per event.
icalcomponent* vtimezone_of(const ExportZone& zone, int year) {
  static std::mutex mutex;
  static std::map<std::pair<std::string, int>, KeptComponent> made;
  std::lock_guard lock(mutex);
  KeptComponent& truncated = made[{zone.name, year}];
  if (!truncated) {
    icalcomponent* builtin = icaltimezone_get_component(zone.zone);
    if (!builtin) return nullptr;
    truncated.reset(icalcomponent_new_clone(builtin));
    icaltimetype from = icaltime_null_time();
    from.year = year;
    from.month = from.day = 1;
    from.zone = icaltimezone_get_utc_timezone();
    icaltimezone_truncate_vtimezone(truncated.get(), from, icaltime_null_time(), 0);
    if (icalproperty* tzid = icalcomponent_get_first_property(truncated.get(), ICAL_TZID_PROPERTY))
      icalproperty_set_tzid(tzid, zone.name.c_str());
    else icalcomponent_add_property(truncated.get(), icalproperty_new_tzid(zone.name.c_str()));
  }
  return icalcomponent_new_clone(truncated.get());
}

std::string text_of(const char* field, std::size_t size) { return latin1_to_utf8({field, strnlen(field, size)}); }

int reminder_hours(const Event& event) { return event.remind_every + 1; }

bool valid_time(const Time& t) { return t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59; }

// An event the three kinds can say: a damaged record's other type, date or interval is left out.
bool exportable(const Event& event) {
  switch (event.type) {
    case kTypeAppointment:
      return valid_time(event.time) && event.date.month >= 1 && event.date.month <= 12 && event.date.day >= 1 &&
             event.date.day <= days_in_month(event.date.month, event.date.year) && event.date.year >= 1 &&
             event.date.year <= 9999;
    case kTypeWeekly: return valid_time(event.time) && event.wday >= 0 && event.wday <= 6;
    case kTypeReminder: return event.remind_every >= 0 && event.remind_every <= 2;
    default: return false;
  }
}

std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// A local wall-clock time as libical's value: floating, its zone named by the TZID parameter.
icaltimetype wall_time(const Date& date, const Time& time) {
  icaltimetype t = icaltime_null_time();
  t.year = date.year;
  t.month = date.month;
  t.day = date.day;
  t.hour = time.hour;
  t.minute = time.minute;
  return t;
}

// The local date `days` after the day of `now`.
Date date_after(const std::tm& now, int days) { return date_of_day(day_number_of(now) + days); }

// An instant as the zone's wall clock (floating, to carry a TZID), or in UTC without a zone.
icaltimetype at_instant(std::int64_t instant, const ExportZone& zone) {
  if (!zone.zone)
    return icaltime_from_timet_with_zone(static_cast<time_t>(instant), 0, icaltimezone_get_utc_timezone());
  icaltimetype t = icaltime_from_timet_with_zone(static_cast<time_t>(instant), 0, zone.zone);
  t.zone = nullptr;
  return t;
}

// A wall-clock time of the system's zone, written in that zone or as its UTC instant.
icaltimetype in_zone(const Date& date, const Time& time, const ExportZone& zone) {
  if (zone.zone) return wall_time(date, time);
  return at_instant(local_instant(date.day, date.month, date.year, time.hour, time.minute), zone);
}

// When the event next starts: an appointment at its own time; a weekly event on its next
// weekday (today while its time has not yet come); a reminder at the minute its interval
// next runs out (now, once it has).
icaltimetype start_of(const Event& event, std::time_t now, const ExportZone& zone) {
  std::tm local{};
  localtime_r(&now, &local);
  switch (event.type) {
    case kTypeAppointment: return in_zone(event.date, event.time, zone);
    case kTypeWeekly: {
      int ahead = (event.wday - local.tm_wday + 7) % 7;
      const bool time_has_come = event.time.hour * 60 + event.time.minute <= local.tm_hour * 60 + local.tm_min;
      if (ahead == 0 && time_has_come) ahead = 7;
      return in_zone(date_after(local, ahead), event.time, zone);
    }
    default: {
      const double interval_s = reminder_hours(event) * 3600.0;
      double left_s = interval_s - static_cast<double>(event.remind_timer);
      if (!(left_s > 0)) left_s = 0;  // overdue, or a timer that is no number
      if (left_s > interval_s) left_s = interval_s;
      std::int64_t due = static_cast<std::int64_t>(now) + static_cast<std::int64_t>(left_s);
      due -= ((due % 60) + 60) % 60;
      return at_instant(due, zone);
    }
  }
}

icalproperty* with_zone(icalproperty* property, const ExportZone& zone) {
  if (zone.zone) icalproperty_add_parameter(property, icalparameter_new_tzid(zone.name.c_str()));
  return property;
}

icalcomponent* alarm_before(int minutes, const std::string& name) {
  icalcomponent* alarm = icalcomponent_new_valarm();
  icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
  icalcomponent_add_property(alarm, icalproperty_new_description(name.c_str()));
  icaltriggertype trigger{};
  trigger.time = icaltime_null_time();
  trigger.duration = icaldurationtype_from_int(-minutes * 60);
  icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
  return alarm;
}

icalrecurrencetype repeat_rule(const Event& event) {
  icalrecurrencetype rule;
  icalrecurrencetype_clear(&rule);
  if (event.type == kTypeWeekly) {
    rule.freq = ICAL_WEEKLY_RECURRENCE;
    rule.by_day[0] = static_cast<short>(ICAL_SUNDAY_WEEKDAY + event.wday);  // libical counts Sunday as 1
    rule.by_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
  } else {
    rule.freq = ICAL_HOURLY_RECURRENCE;
    rule.interval = static_cast<short>(reminder_hours(event));
  }
  return rule;
}

icalcomponent* vevent_of(const Event& event, const std::string& uid, const icaltimetype& start, std::time_t now,
                         const ExportZone& zone) {
  const std::string name = text_of(event.name, sizeof event.name);
  const std::string description = text_of(event.description, sizeof event.description);
  icalcomponent* vevent = icalcomponent_new_vevent();
  icalcomponent_add_property(vevent, icalproperty_new_uid(uid.c_str()));
  icalcomponent_add_property(
      vevent, icalproperty_new_dtstamp(icaltime_from_timet_with_zone(now, 0, icaltimezone_get_utc_timezone())));
  icalcomponent_add_property(vevent, icalproperty_new_summary(name.c_str()));
  if (!description.empty()) icalcomponent_add_property(vevent, icalproperty_new_description(description.c_str()));
  icalcomponent_add_property(vevent, with_zone(icalproperty_new_dtstart(start), zone));
  if (event.type == kTypeReminder) {
    icalcomponent_add_property(vevent, icalproperty_new_rrule(repeat_rule(event)));
    icalproperty* hours = icalproperty_new_x(std::to_string(reminder_hours(event)).c_str());
    icalproperty_set_x_name(hours, kReminderHoursProperty);
    icalcomponent_add_property(vevent, hours);
    icalcomponent_add_component(vevent, alarm_before(0, name));
    return vevent;
  }
  icaltimetype end = start;
  icaltime_adjust(&end, 0, 0, kEventMinutes, 0);
  icalcomponent_add_property(vevent, with_zone(icalproperty_new_dtend(end), zone));
  if (event.type == kTypeWeekly) icalcomponent_add_property(vevent, icalproperty_new_rrule(repeat_rule(event)));
  for (const int minutes : kAlarmMinutesBefore) icalcomponent_add_component(vevent, alarm_before(minutes, name));
  return vevent;
}

// `first_year`: the year of the earliest start the calendar holds; its zone is told from the
// year before (a start in the first hours of January may be in December in UTC).
icalcomponent* new_vcalendar(const ExportZone& zone, int first_year) {
  icalcomponent* vcalendar = icalcomponent_new_vcalendar();
  icalcomponent_add_property(vcalendar, icalproperty_new_version("2.0"));
  icalcomponent_add_property(vcalendar, icalproperty_new_prodid(kProductId));
  icalcomponent_add_property(vcalendar, icalproperty_new_calscale("GREGORIAN"));
  icalproperty* name = icalproperty_new_x(kCalendarName);
  icalproperty_set_x_name(name, "X-WR-CALNAME");
  icalcomponent_add_property(vcalendar, name);
  if (zone.zone)
    if (icalcomponent* vtimezone = vtimezone_of(zone, first_year - 1))
      icalcomponent_add_component(vcalendar, vtimezone);
  return vcalendar;
}

std::string text_and_free(icalcomponent* vcalendar) {
  char* text = icalcomponent_as_ical_string_r(vcalendar);
  std::string out = text ? text : "";
  std::free(text);
  icalcomponent_free(vcalendar);
  return out;
}

}  // namespace

std::vector<std::string> event_uids(std::span<const Event> events) {
  std::vector<std::string> uids;
  uids.reserve(events.size());
  std::unordered_map<std::uint64_t, int> seen;
  for (const Event& event : events) {
    const std::uint64_t hash = fnv1a(event_content_key(event));
    char uid[40];
    std::snprintf(uid, sizeof uid, "pennuzzo-%016llx", static_cast<unsigned long long>(hash));
    const int nth = ++seen[hash];
    uids.push_back(nth == 1 ? std::string(uid) : std::string(uid) + "-" + std::to_string(nth));
  }
  return uids;
}

std::string export_ics(std::span<const Event> events, std::time_t now) {
  quiet_libical();
  const ExportZone zone = export_zone();
  const std::vector<std::string> uids = event_uids(events);
  std::vector<icalcomponent*> vevents;
  int first_year = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (!exportable(events[i])) continue;
    const icaltimetype start = start_of(events[i], now, zone);
    if (vevents.empty() || start.year < first_year) first_year = start.year;
    vevents.push_back(vevent_of(events[i], uids[i], start, now, zone));
  }
  if (vevents.empty()) {
    std::tm local{};
    localtime_r(&now, &local);
    first_year = local.tm_year + 1900;
  }
  icalcomponent* vcalendar = new_vcalendar(zone, first_year);
  for (icalcomponent* vevent : vevents) icalcomponent_add_component(vcalendar, vevent);
  return text_and_free(vcalendar);
}

std::string export_event_ics(const Event& event, const std::string& uid, std::time_t now) {
  quiet_libical();
  if (!exportable(event)) return {};
  const ExportZone zone = export_zone();
  const icaltimetype start = start_of(event, now, zone);
  icalcomponent* vcalendar = new_vcalendar(zone, start.year);
  icalcomponent_add_component(vcalendar, vevent_of(event, uid, start, now, zone));
  return text_and_free(vcalendar);
}
