// Other programs' iCalendar items made the owl's own events: libical reads them (ics_calendar),
// this decides which of them one of the three kinds of event can hold and fills its record.
#include "calendar/ics_import.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "calendar/event_editor.h"
#include "calendar/ics_calendar.h"
#include "calendar/notices.h"
#include "platform/text_encoding.h"

namespace {

constexpr std::int64_t kWeekSeconds = 7 * 86400;
// Characters of a summary quoted in a line of what was left out.
constexpr std::size_t kQuotedSummaryLimit = 60;
constexpr const char* kUnnamed = "senza nome";

bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0); }

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Latin-1 as the editor could have typed it: line ends and tabs as spaces, other control codes
// (which typing drops) dropped.
std::string editor_text(std::string_view utf8) {
  std::string out;
  for (const char ch : utf8_to_latin1(utf8)) {
    if (ch == '\n' || ch == '\t') out.push_back(' ');
    else if (!is_control(static_cast<unsigned char>(ch))) out.push_back(ch);
  }
  return std::string(trimmed(out));
}

// A NUL-terminated copy in a record's array, the bytes after it zeroed.
template <std::size_t N>
void set_field(char (&field)[N], std::string_view text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The name at most kNameLimit characters; what it could not hold opens the description.
void set_texts(Event& event, const IcsItem& item) {
  std::string name = editor_text(item.summary);
  if (name.empty()) name = kUnnamed;
  const std::string rest(trimmed(std::string_view(name).substr(std::min(name.size(), kNameLimit))));
  name.resize(std::min(name.size(), kNameLimit));
  name.resize(trimmed(name).size());  // a cut after a space leaves none at the end
  const std::string description = editor_text(item.description);
  std::string text = rest.empty() ? description : description.empty() ? rest : rest + " - " + description;
  text.resize(std::min(text.size(), kDescriptionLimit));
  set_field(event.name, name);
  set_field(event.description, text);
}

// The item as named in a line of what was left out: its summary in UTF-8, on one line, cut
// between characters.
std::string quoted(const std::string& summary) {
  std::string line;
  std::size_t characters = 0;
  for (const char ch : valid_utf8(summary)) {
    const auto byte = static_cast<unsigned char>(ch);
    const bool starts_character = (byte & 0xC0) != 0x80;
    if (starts_character && ++characters > kQuotedSummaryLimit) {
      line += "...";
      break;
    }
    line.push_back(byte < 0x20 || byte == 0x7F ? ' ' : ch);
  }
  const std::string_view shown = trimmed(line);
  return shown.empty() ? std::string("(") + kUnnamed + ")" : "\"" + std::string(shown) + "\"";
}

std::tm local_at(std::int64_t instant) {
  const auto seconds = static_cast<std::time_t>(instant);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

void set_schedule(Event& event, const std::tm& local) {
  event.date = {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
  event.time = {local.tm_hour, local.tm_min};
  event.wday = local.tm_wday;
}

// A new event of `type` as the editor starts one at `now`: nothing told, this hour.
Event blank_event(EventType type, const std::tm& now) {
  Event event(now);
  event.type = type;
  return event;
}

bool array_empty(const short* values) { return values[0] == ICAL_RECURRENCE_ARRAY_MAX; }

std::size_t array_size(const short* values, std::size_t capacity) {
  std::size_t n = 0;
  while (n < capacity && values[n] != ICAL_RECURRENCE_ARRAY_MAX) ++n;
  return n;
}

const char* frequency_text(icalrecurrencetype_frequency freq) {
  switch (freq) {
    case ICAL_SECONDLY_RECURRENCE: return "ogni secondo";
    case ICAL_MINUTELY_RECURRENCE: return "ogni minuto";
    case ICAL_HOURLY_RECURRENCE: return "ogni ora";
    case ICAL_DAILY_RECURRENCE: return "ogni giorno";
    case ICAL_MONTHLY_RECURRENCE: return "ogni mese";
    case ICAL_YEARLY_RECURRENCE: return "ogni anno";
    default: return "in un modo particolare";
  }
}

// Why a repeat rule is not one weekly event (one weekday, every week, without end); empty when it is.
std::string weekly_refusal(const icalrecurrencetype& rule) {
  if (rule.freq != ICAL_WEEKLY_RECURRENCE)
    return std::string("si ripete ") + frequency_text(rule.freq) + "; si importano solo le ripetizioni settimanali";
  if (rule.interval > 1) return "si ripete ogni " + std::to_string(rule.interval) + " settimane";
  const std::size_t weekdays = array_size(rule.by_day, ICAL_BY_DAY_SIZE);
  if (weekdays > 1) return "si ripete in " + std::to_string(weekdays) + " giorni della settimana";
  if (rule.count > 0 || !icaltime_is_null_time(rule.until)) return "la ripetizione settimanale ha una fine";
  const bool plain = (weekdays == 0 || icalrecurrencetype_day_position(rule.by_day[0]) == 0) &&
                     array_empty(rule.by_second) && array_empty(rule.by_minute) && array_empty(rule.by_hour) &&
                     array_empty(rule.by_month_day) && array_empty(rule.by_year_day) && array_empty(rule.by_week_no) &&
                     array_empty(rule.by_month) && array_empty(rule.by_set_pos);
  return plain ? "" : "si ripete settimanalmente con una regola particolare";
}

// The reminder interval in hours of the owl's own property, 0 when it holds no 1, 2 or 3.
int reminder_hours(const std::string& value) {
  const std::string_view text = trimmed(value);
  return text.size() == 1 && text[0] >= '1' && text[0] <= '3' ? text[0] - '0' : 0;
}

// Where a weekly rule next falls from `now`. A start on another weekday than the rule's BYDAY is
// no repeat of it (programs disagree about such a start): the rule's own day is taken.
std::int64_t next_weekly_instant(const IcsItem& item, std::time_t now) {
  const std::int64_t start = ics_instant(item.start);
  const short* by_day = item.rule->by_day;
  const bool start_off_rule =
      !array_empty(by_day) &&
      icaltime_day_of_week(item.start) != static_cast<int>(icalrecurrencetype_day_day_of_week(by_day[0]));
  const std::int64_t to = std::max<std::int64_t>(now, start) + 2 * kWeekSeconds;
  for (const IcsOccurrence& o : item.occurrences(now, to, 2)) {
    if (!start_off_rule || o.key != start) return o.start;
  }
  return start;
}

std::optional<Event> refuse(std::string* why, std::string reason) {
  *why = std::move(reason);
  return std::nullopt;
}

// One item as an event of the owl's, or the reason it is left out in *why.
std::optional<Event> event_of(const IcsItem& item, std::time_t now, std::string* why) {
  const std::tm now_local = local_at(now);
  if (item.todo) return refuse(why, "è un'attività, non un evento");
  if (item.cancelled) return refuse(why, "è annullato");
  if (!item.remind_hours.empty()) {
    const int hours = reminder_hours(item.remind_hours);
    if (hours == 0) return refuse(why, "ha un intervallo di promemoria non valido");
    Event event = blank_event(kTypeReminder, now_local);
    event.remind_every = hours - 1;
    set_texts(event, item);
    return event;
  }
  if (item.all_day) return refuse(why, "dura tutto il giorno");
  if (!item.exdates.empty() || !item.overrides.empty() || item.detached)
    return refuse(why, "ha eccezioni (EXDATE o RECURRENCE-ID)");
  if (!item.rdates.empty()) return refuse(why, "ha date aggiuntive (RDATE)");
  const std::int64_t start = ics_instant(item.start);
  if (!item.rule) {
    if (start < now) return refuse(why, "è già passato");
    Event event = blank_event(kTypeAppointment, now_local);
    set_schedule(event, local_at(start));
    set_texts(event, item);
    return event;
  }
  if (std::string refusal = weekly_refusal(*item.rule); !refusal.empty()) return refuse(why, refusal);
  // Its weekday and time where it next falls on the owl's clock (the start's own zone may put
  // it on another day).
  Event event = blank_event(kTypeWeekly, now_local);
  const std::tm at = local_at(next_weekly_instant(item, now));
  event.wday = at.tm_wday;
  event.time = {at.tm_hour, at.tm_min};
  arm_weekly_from_today(event, now_local);
  set_texts(event, item);
  return event;
}

IcsImport import_source(const IcsSource& source, std::vector<std::string> complaints, std::time_t now) {
  IcsImport result;
  result.complaints = std::move(complaints);
  std::unordered_set<std::string> seen;
  for (const IcsItem& item : source.items) {
    std::string why;
    const std::optional<Event> event = event_of(item, now, &why);
    if (!event) {
      result.skipped.push_back(quoted(item.summary) + ": " + why);
      continue;
    }
    if (seen.insert(event_content_key(*event)).second) result.events.push_back(*event);
  }
  for (const IcsItem& item : source.unstarted)
    result.skipped.push_back(quoted(item.summary) +
                             (item.todo ? ": è un'attività, non un evento" : ": non ha un inizio"));
  return result;
}

}  // namespace

IcsImport import_ics_text(const std::string& text, const std::string& file, std::time_t now) {
  IcsSource source;
  std::vector<std::string> complaints;
  read_ics_text(text, file, source, &complaints);
  return import_source(source, std::move(complaints), now);
}

IcsImport import_ics_file(const std::string& path, std::time_t now) {
  std::vector<std::string> complaints;
  const IcsSource source = read_ics_source(path, &complaints);
  return import_source(source, std::move(complaints), now);
}
