// The agenda's occurrences gathered from every calendar, ordered and worded.
#include "cli/agenda.h"

#include <algorithm>
#include <cstdint>

#include "calendar/civil_time.h"
#include "calendar/event_list.h"
#include "cli/new_event.h"
#include "cli/when.h"
#include "platform/text_encoding.h"

namespace {

// Builds the agenda's lines from the user's own events and the items of other calendars. Reminders
// go straight to the result; appointments, weekly events and other calendars' items become
// occurrences, each a start instant with its finished text, gathered in one vector. A stable sort
// by start orders them, so at equal starts own events stay ahead of the others, and the texts then
// follow the reminders. All sources share one window in epoch seconds, its start included and its
// end not.
constexpr std::int64_t kDaySeconds = 86400;
constexpr const char* kOtherMark = "\xc2\xbb";  // », as the list marks another calendar's rows

struct Occurrence {
  std::int64_t start;
  std::string text;
};

// Own events hold Latin-1 text and are converted here; other calendars' texts go through
// valid_utf8 instead.
std::string own_name(const Event& event) { return latin1_to_utf8(list_name_text(event)); }

std::string line_of(const Date& date, const std::string& when, const std::string& what, const std::tm& now) {
  return day_words(date, now) + " " + when + "  " + what;
}

void add_appointment(const Event& event, std::int64_t from, std::int64_t to, const std::tm& now,
                     std::vector<Occurrence>& out) {
  const std::int64_t start =
      local_instant(event.date.day, event.date.month, event.date.year, event.time.hour, event.time.minute);
  if (start >= from && start < to)
    out.push_back({start, line_of(event.date, time_words(event.time), own_name(event), now)});
}

void add_weekly(const Event& event, std::int64_t from, std::int64_t to, int days, const std::tm& now,
                std::vector<Occurrence>& out) {
  const std::int64_t today = day_number_of(now);
  const std::string what = own_name(event) + " (ogni " + GetWdayStr(event.wday) + ")";
  // The day numbered today + days is looked at too, since the window ends at about the present
  // time of day. With days 1 at 15:00, a 10:00 event is dropped for today, already past, but
  // listed for tomorrow.
  for (std::int64_t day = today; day <= today + days; ++day) {
    const Date date = date_of_day(day);
    if (weekday_of(date) != event.wday) continue;
    const std::int64_t start = local_instant(date.day, date.month, date.year, event.time.hour, event.time.minute);
    if (start >= from && start < to) out.push_back({start, line_of(date, time_words(event.time), what, now)});
  }
}

// The calendar date of an instant in the machine's time zone; `time` may be null when only the
// date is wanted.
Date local_date(std::int64_t instant, Time* time) {
  const std::time_t t = static_cast<std::time_t>(instant);
  std::tm local{};
  localtime_r(&t, &local);
  if (time) *time = {local.tm_hour, local.tm_min};
  return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

// An override's summary replaces the item's only when the index lies inside the list and that
// summary is not empty; a negative index leaves the item's own.
std::string item_summary(const IcsItem& item, const IcsOccurrence& occurrence) {
  std::string summary = item.summary;
  if (occurrence.override_index >= 0 && static_cast<std::size_t>(occurrence.override_index) < item.overrides.size() &&
      !item.overrides[occurrence.override_index].summary.empty())
    summary = item.overrides[occurrence.override_index].summary;
  return summary.empty() ? "evento senza nome" : valid_utf8(summary);
}

void add_other(const IcsSource& source, std::int64_t from, std::int64_t to, const std::tm& now,
               std::vector<Occurrence>& out) {
  // All-day items begin at local midnight: today's began before now and is still listed.
  const std::int64_t midnight = local_instant(now.tm_mday, now.tm_mon + 1, now.tm_year + 1900, 0, 0);
  const std::string mark = std::string(" ") + kOtherMark + " " + valid_utf8(source.name);
  for (const IcsItem& item : source.items) {
    if (item.cancelled) continue;
    for (const IcsOccurrence& occurrence : item.occurrences(std::min(midnight, from), to, kMostItemOccurrences)) {
      // The search began at midnight for the sake of all-day items, so timed ones that started
      // before the window are dropped here.
      if (!item.all_day && occurrence.start < from) continue;
      Time time;
      const Date date = local_date(occurrence.start, &time);
      const std::string when = item.all_day ? "giorno" : time_words(time);
      out.push_back({occurrence.start, line_of(date, when, item_summary(item, occurrence) + mark, now)});
    }
  }
}

std::string nothing_line(int days) {
  if (days == 1) return "nessun evento nelle prossime 24 ore";
  return "nessun evento nei prossimi " + std::to_string(days) + " giorni";
}

}  // namespace

std::vector<std::string> agenda_lines(std::span<const Event> own, std::span<const IcsSource> others, const std::tm& now,
                                      int days) {
  std::vector<std::string> lines;
  for (const Event& event : own)
    if (event.type == kTypeReminder) lines.push_back(interval_words(event.remind_every) + ": " + own_name(event));
  const std::int64_t from = instant_of(now), to = from + days * kDaySeconds;
  std::vector<Occurrence> timed;
  for (const Event& event : own) {
    if (event.type == kTypeAppointment) add_appointment(event, from, to, now, timed);
    if (event.type == kTypeWeekly) add_weekly(event, from, to, days, now, timed);
  }
  for (const IcsSource& source : others) add_other(source, from, to, now, timed);
  std::stable_sort(timed.begin(), timed.end(),
                   [](const Occurrence& a, const Occurrence& b) { return a.start < b.start; });
  for (Occurrence& occurrence : timed) lines.push_back(std::move(occurrence.text));
  // Reminder lines count as well: with a reminder in the calendar this line is not added, even if
  // no occurrence falls in the window.
  if (lines.empty()) lines.push_back(nothing_line(days));
  return lines;
}
