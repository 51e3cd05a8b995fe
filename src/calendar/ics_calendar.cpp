// Reading .ics files and vdir folders with libical, and the lazy expansion of an item's
// repeats. Telling the items is other_calendars.cpp's.
#include "calendar/ics_calendar.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "calendar/civil_time.h"
#include "calendar/ics_export.h"
#include "platform/regular_file.h"

// The VTIMEZONEs of a source as libical zones, one for each distinct definition.
class IcsZones {
 public:
  IcsZones() = default;
  // The destructor frees every zone in the map, so a copy would free the same zones a second time.
  IcsZones(const IcsZones&) = delete;
  IcsZones& operator=(const IcsZones&) = delete;
  ~IcsZones() {
    // The 1 frees the zone structure itself, not only its contents. Times read with these zones
    // keep bare pointers to them, so this object must outlive every item made from them.
    for (auto& [text, zone] : by_text_) icaltimezone_free(zone, 1);
  }
  // The zone a VTIMEZONE defines (cloned: the parsed file is freed after reading).
  icaltimezone* adopt(icalcomponent* vtimezone) {
    // The whole definition is the key, not its TZID: two files may use one TZID for different
    // rules, while the same definition repeated across a folder's files shares one zone. The _r
    // call hands over the string, hence the free below.
    char* text = icalcomponent_as_ical_string_r(vtimezone);
    std::string key = text ? text : "";
    std::free(text);
    const auto found = by_text_.find(key);
    if (found != by_text_.end()) return found->second;
    icaltimezone* zone = icaltimezone_new();
    if (!icaltimezone_set_component(zone, icalcomponent_new_clone(vtimezone))) {
      // With nullptr returned, gather_calendar leaves this TZID out of its names, and time_of
      // falls back to libical's own zones.
      icaltimezone_free(zone, 1);
      return nullptr;
    }
    by_text_.emplace(std::move(key), zone);
    return zone;
  }

 private:
  std::unordered_map<std::string, icaltimezone*> by_text_;
};

namespace {

constexpr std::int64_t kDaySeconds = 86400;
// Repeats looked at by one call of occurrences(): a rule firing every second is cut short
// rather than followed for hours.
constexpr std::size_t kMaxStepsPerLook = 5000;

// libical's errors are values to read, never a reason to abort.
void quiet_libical() {
  // The setting is global to libical, so it is made once per process, however many texts are read.
  static std::once_flag once;
  std::call_once(once, [] { icalerror_set_errors_are_fatal(0); });
}

// local_instant takes whole minutes only, so the seconds are added afterwards.
std::int64_t floating_instant(const icaltimetype& t) {
  return local_instant(t.day, t.month, t.year, t.hour, t.minute) + t.second;
}

// The reverse of ics_instant, in the form of `like`: a date or a floating time is broken down in
// the machine's local zone, any other in the zone `like` carries. For a date the hour, minute and
// second stay 0.
icaltimetype time_at(std::int64_t instant, const icaltimetype& like) {
  if (like.is_date || !like.zone) {
    const auto seconds = static_cast<time_t>(instant);
    std::tm local{};
    localtime_r(&seconds, &local);
    icaltimetype t = icaltime_null_time();
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.is_date = like.is_date;
    if (!like.is_date) {
      t.hour = local.tm_hour;
      t.minute = local.tm_min;
      t.second = local.tm_sec;
    }
    return t;
  }
  return icaltime_from_timet_with_zone(static_cast<time_t>(instant), 0, like.zone);
}

using ZoneNames = std::unordered_map<std::string, icaltimezone*>;

// A time property's value with its zone: the file's VTIMEZONE of that TZID, else libical's
// own zone of that name, else floating.
icaltimetype time_of(icalproperty* prop, const ZoneNames& zones) {
  icalvalue* value = icalproperty_get_value(prop);
  if (!value) return icaltime_null_time();
  icaltimetype t = icalvalue_get_datetimedate(value);
  // A date has no zone and a UTC time already carries its own, so a TZID is looked up for neither.
  if (t.is_date || icaltime_is_utc(t)) return t;
  const char* tzid = icalproperty_get_parameter_as_string(prop, "TZID");
  if (!tzid) return t;
  const auto found = zones.find(tzid);
  // The file's own definition goes first because its TZID may be any text, even one that names a
  // different zone elsewhere. When nothing matches, the zone stays unset and ics_instant reads the
  // time as local.
  if (found != zones.end()) t.zone = found->second;
  else if (icaltimezone* builtin = icaltimezone_get_builtin_timezone_from_tzid(tzid)) t.zone = builtin;
  else if (icaltimezone* named = icaltimezone_get_builtin_timezone(tzid)) t.zone = named;
  return t;
}

std::string x_property(icalcomponent* comp, const char* name) {
  for (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_X_PROPERTY); p;
       p = icalcomponent_get_next_property(comp, ICAL_X_PROPERTY)) {
    const char* x_name = icalproperty_get_x_name(p);
    const char* value = icalproperty_get_x(p);
    // The first property whose name matches exactly, case included, gives the value. A missing
    // property and one without a value both come back as an empty string.
    if (x_name && value && !std::strcmp(x_name, name)) return value;
  }
  return "";
}

std::string text_property(icalcomponent* comp, icalproperty_kind kind) {
  icalproperty* prop = icalcomponent_get_first_property(comp, kind);
  icalvalue* value = prop ? icalproperty_get_value(prop) : nullptr;
  const char* text = value ? icalvalue_get_text(value) : nullptr;  // unescaped by the parser
  return text ? text : "";
}

// The first damage libical marked in a component's structure (an item cut short, a line that
// is no property), here or inside it. A property without a value (an empty DESCRIPTION) is no
// damage: the item is told without it, and one whose start is unreadable is refused later.
const char* first_error(icalcomponent* comp) {
  // libical keeps its iteration position inside the component, so this walk over `comp` leaves the
  // caller's loop over the parent undisturbed.
  for (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_XLICERROR_PROPERTY); p;
       p = icalcomponent_get_next_property(comp, ICAL_XLICERROR_PROPERTY)) {
    icalparameter* type = icalproperty_get_first_parameter(p, ICAL_XLICERRORTYPE_PARAMETER);
    if (type && icalparameter_get_xlicerrortype(type) == ICAL_XLICERRORTYPE_VALUEPARSEERROR) continue;
    const char* why = icalproperty_get_xlicerror(p);
    return why ? why : "damaged";
  }
  for (icalcomponent* c = icalcomponent_get_first_component(comp, ICAL_ANY_COMPONENT); c;
       c = icalcomponent_get_next_component(comp, ICAL_ANY_COMPONENT)) {
    // An error in a nested component counts against the outer one: a broken VALARM makes
    // gather_calendar skip the whole event around it.
    if (const char* why = first_error(c)) return why;
  }
  return nullptr;
}

bool time_given(const icaltimetype& t) { return !icaltime_is_null_time(t) && icaltime_is_valid_time(t); }

std::vector<int> alarm_minutes(icalcomponent* comp, std::int64_t duration_s) {
  std::vector<int> minutes;
  for (icalcomponent* alarm = icalcomponent_get_first_component(comp, ICAL_VALARM_COMPONENT); alarm;
       alarm = icalcomponent_get_next_component(comp, ICAL_VALARM_COMPONENT)) {
    icalproperty* action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
    icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
    if (!action || !trigger) continue;
    const icalproperty_action what = icalproperty_get_action(action);
    // Alarms with other actions, such as e-mail, are passed over, yet they still count as a VALARM
    // when the list ends up empty below.
    if (what != ICAL_ACTION_DISPLAY && what != ICAL_ACTION_AUDIO) continue;
    const icaltriggertype when = icalproperty_get_trigger(trigger);
    if (!icaltime_is_null_time(when.time)) continue;  // an absolute trigger: not told
    std::int64_t offset_s = icaldurationtype_as_int(when.duration);
    const char* related = icalproperty_get_parameter_as_string(trigger, "RELATED");
    // A trigger related to END is moved to count from the start: 15 minutes before the end of a
    // one-hour event is -900 + 3600 = 2700 s, which is after the start and so gives 0 below.
    if (related && !std::strcmp(related, "END")) offset_s += duration_s;
    // Minutes before the start, rounded up so that a reminder is never later than asked: -900 s
    // gives 959 / 60 = 15, and -90 s gives 149 / 60 = 2. Offsets at or after the start become 0
    // and are dropped by the next line, as is anything over 366 days.
    const std::int64_t before = offset_s >= 0 ? 0 : (-offset_s + 59) / 60;
    if (before > 0 && before <= 366 * 24 * 60) minutes.push_back(static_cast<int>(before));
  }
  // Longest notice first, so the cut to 8 drops the reminders nearest the start. unique removes
  // only neighbours, so it needs the sort before it.
  std::sort(minutes.begin(), minutes.end(), std::greater<>());
  minutes.erase(std::unique(minutes.begin(), minutes.end()), minutes.end());
  if (minutes.size() > 8) minutes.resize(8);  // the marks' seen bits
  // An item whose alarms all ring at its start is told at its start alone.
  if (minutes.empty() && icalcomponent_get_first_component(comp, ICAL_VALARM_COMPONENT)) minutes.push_back(0);
  return minutes;
}

// COUNT is turned into the UNTIL of its last repeat, so the rule can be entered anywhere.
void count_to_until(IcsItem& item, const std::string& file, std::vector<std::string>* complaints) {
  icalrecurrencetype& rule = *item.rule;
  if (rule.count <= 0) return;
  // The rule is walked from DTSTART because a COUNT only has meaning from there. Excluded dates
  // are not looked at here, so they use up the count as well: COUNT=3 daily from 1 March ends on 3
  // March even if 2 March is removed by an EXDATE.
  icalrecur_iterator* it = icalrecur_iterator_new(rule, item.start);
  // A rule that yields nothing thus ends at its own start rather than running on without an end
  // once the count is cleared.
  icaltimetype last = item.start;
  std::size_t steps = 0;
  if (it) {
    for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t); t = icalrecur_iterator_next(it)) {
      last = t;
      if (++steps == kMaxCountedRepeats) break;
    }
    icalrecur_iterator_free(it);
  }
  if (steps == kMaxCountedRepeats && complaints)
    complaints->push_back(file + ": \"" + item.uid.substr(0, 60) + "\" repeats more than " +
                          std::to_string(kMaxCountedRepeats) + " times; the rest are left out");
  // The end must be in the item's zone before it is converted: UNTIL is kept in UTC for a time
  // with a zone, and left as it is for a date or a floating time.
  last.zone = item.start.zone;
  rule.count = 0;
  rule.until = last.is_date || !last.zone ? last : icaltime_convert_to_zone(last, icaltimezone_get_utc_timezone());
}

// Everything of a source by UID, gathered before the items are made.
struct Gathered {
  std::vector<IcsItem> items;
  // Positions in `items`, so while gathering an item may be appended or replaced in place, but not
  // removed or reordered.
  std::unordered_map<std::string, std::size_t> index_of_uid;
  // Kept apart with their UID until finish(), since a moved occurrence may be read before the item
  // it belongs to.
  std::vector<std::pair<std::string, IcsOverride>> overrides;
  std::vector<IcsItem> unstarted;
};

std::int64_t end_of(icalcomponent* comp, const icaltimetype& start, const ZoneNames& zones, bool todo) {
  // A task has only its due time, so it ends where it starts and its length is 0.
  if (todo) return ics_instant(start);
  if (icalproperty* dtend = icalcomponent_get_first_property(comp, ICAL_DTEND_PROPERTY)) {
    const icaltimetype end = time_of(dtend, zones);
    // An end before the start is raised to the start, which keeps the length from going negative.
    // An unreadable DTEND falls through to DURATION.
    if (time_given(end)) return std::max(ics_instant(end), ics_instant(start));
  }
  if (icalproperty* duration = icalcomponent_get_first_property(comp, ICAL_DURATION_PROPERTY)) {
    const int seconds = icaldurationtype_as_int(icalproperty_get_duration(duration));
    if (seconds > 0) return ics_instant(start) + seconds;
  }
  // With no usable end, a date lasts one day and a timed event has no length.
  return ics_instant(start) + (start.is_date ? kDaySeconds : 0);
}

// Keeps only the kind and the summary of an item that has no usable time. Such an item never
// enters `items`, so occurrences() does not meet it.
void note_unstarted(icalcomponent* comp, Gathered& into) {
  IcsItem item;
  item.todo = icalcomponent_isa(comp) == ICAL_VTODO_COMPONENT;
  item.summary = text_property(comp, ICAL_SUMMARY_PROPERTY);
  into.unstarted.push_back(std::move(item));
}

// One VEVENT or VTODO into the gathering; false when it cannot be told (no start, no due).
bool gather_component(icalcomponent* comp, const ZoneNames& zones, Gathered& into, const std::string& file,
                      std::vector<std::string>* complaints) {
  const bool todo = icalcomponent_isa(comp) == ICAL_VTODO_COMPONENT;
  // A task is placed by when it is due; its DTSTART is not used.
  icalproperty* when = icalcomponent_get_first_property(comp, todo ? ICAL_DUE_PROPERTY : ICAL_DTSTART_PROPERTY);
  if (!when && todo) note_unstarted(comp, into);
  if (!when) return !todo ? false : true;  // a VTODO without a due time is not told, and no damage
  const icaltimetype start = time_of(when, zones);
  if (!time_given(start)) return false;
  const icalproperty_status status = icalcomponent_get_status(comp);
  // A completed task is handled as cancelled, so occurrences() returns nothing for it.
  const bool cancelled = status == ICAL_STATUS_CANCELLED || (todo && status == ICAL_STATUS_COMPLETED);
  const char* uid_text = icalcomponent_get_uid(comp);
  // An item without a UID is named by its file and the number of items so far, such as work.ics#4,
  // so that two of them in one file do not replace each other.
  const std::string uid = uid_text ? uid_text : file + "#" + std::to_string(into.items.size());

  // A RECURRENCE-ID marks a changed repeat of another item. It goes to the overrides and returns
  // here, before the UID index, where it would otherwise replace the very item it changes.
  if (icalproperty* recurrence = icalcomponent_get_first_property(comp, ICAL_RECURRENCEID_PROPERTY)) {
    IcsOverride o;
    // The key is the instant the rule had given this repeat, not its new start; occurrences()
    // finds the repeat to replace by comparing it exactly.
    o.key = ics_instant(time_of(recurrence, zones));
    o.start = ics_instant(start);
    o.end = end_of(comp, start, zones, todo);
    o.cancelled = cancelled;
    o.summary = text_property(comp, ICAL_SUMMARY_PROPERTY);
    o.description = text_property(comp, ICAL_DESCRIPTION_PROPERTY);
    o.location = text_property(comp, ICAL_LOCATION_PROPERTY);
    into.overrides.emplace_back(uid, std::move(o));
    return true;
  }
  IcsItem item;
  item.uid = uid;
  item.todo = todo;
  item.cancelled = cancelled;
  item.all_day = start.is_date;
  item.start = start;
  // The length is kept instead of the end because each repeat gets its end by adding it to its own
  // start. alarm_minutes needs it too, so it is set first.
  item.duration_s = end_of(comp, start, zones, todo) - ics_instant(start);
  item.summary = text_property(comp, ICAL_SUMMARY_PROPERTY);
  item.description = text_property(comp, ICAL_DESCRIPTION_PROPERTY);
  item.location = text_property(comp, ICAL_LOCATION_PROPERTY);
  item.alarm_minutes = alarm_minutes(comp, item.duration_s);
  item.remind_hours = x_property(comp, kReminderHoursProperty);
  if (icalproperty* rrule = icalcomponent_get_first_property(comp, ICAL_RRULE_PROPERTY); rrule && !todo) {
    icalrecurrencetype rule = icalproperty_get_rrule(rrule);
    rule.rscale = nullptr;  // other calendar systems are not followed
    if (rule.freq != ICAL_NO_RECURRENCE) item.rule = rule;
  }
  for (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_RDATE_PROPERTY); p;
       p = icalcomponent_get_next_property(comp, ICAL_RDATE_PROPERTY)) {
    icaltimetype t = time_of(p, zones);
    if (!time_given(t)) {
      // An RDATE may hold a period instead of a time. Only the period's start is taken; the repeat
      // then lasts as long as the item does.
      const icaldatetimeperiodtype period = icalproperty_get_rdate(p);
      t = period.period.start;
      if (!time_given(t)) continue;
      t.zone = start.zone;
    }
    item.rdates.push_back(t);
  }
  for (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_EXDATE_PROPERTY); p;
       p = icalcomponent_get_next_property(comp, ICAL_EXDATE_PROPERTY)) {
    icaltimetype t = time_of(p, zones);
    if (!time_given(t)) continue;
    // An EXDATE given as a date removes the repeat on that day at the item's time.
    if (t.is_date && !start.is_date) {
      // Exclusions are matched by exact instant, so a bare date would stand for midnight and miss
      // the repeat. For an item at 09:00, an EXDATE of 10 March becomes 10 March 09:00 in the
      // item's zone.
      t.is_date = 0;
      t.hour = start.hour;
      t.minute = start.minute;
      t.second = start.second;
      t.zone = start.zone;
    }
    item.exdates.insert(ics_instant(t));
  }
  // Needs the item's start, rule and UID, the last for its complaint, so it runs once they are all
  // filled in.
  if (item.rule) count_to_until(item, file, complaints);
  const auto known = into.index_of_uid.find(uid);
  if (known != into.index_of_uid.end()) {
    into.items[known->second] = std::move(item);  // the same UID again: the later one holds
    return true;
  }
  // The size before the push is the new item's position, so the index entry has to be made first.
  into.index_of_uid.emplace(uid, into.items.size());
  into.items.push_back(std::move(item));
  return true;
}

std::string file_name_of(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// One parsed VCALENDAR's items into the gathering.
void gather_calendar(icalcomponent* vcalendar, IcsZones& zones, Gathered& into, const std::string& file,
                     std::vector<std::string>* complaints, std::string* calendar_name) {
  // The names hold for one VCALENDAR only, since another may give the same TZID a different
  // definition. They are gathered in a pass of their own, so an item may stand before the
  // VTIMEZONE it uses.
  ZoneNames names;
  for (icalcomponent* c = icalcomponent_get_first_component(vcalendar, ICAL_VTIMEZONE_COMPONENT); c;
       c = icalcomponent_get_next_component(vcalendar, ICAL_VTIMEZONE_COMPONENT)) {
    icalproperty* tzid = icalcomponent_get_first_property(c, ICAL_TZID_PROPERTY);
    if (!tzid || !icalproperty_get_tzid(tzid)) continue;
    if (icaltimezone* zone = zones.adopt(c)) names.emplace(icalproperty_get_tzid(tzid), zone);
  }
  // A null pointer means the caller takes the name from elsewhere, as for a folder. A name already
  // found in an earlier VCALENDAR is kept.
  if (calendar_name && calendar_name->empty()) {
    for (icalproperty* p = icalcomponent_get_first_property(vcalendar, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(vcalendar, ICAL_X_PROPERTY)) {
      const char* name = icalproperty_get_x_name(p);
      const char* value = icalproperty_get_x(p);
      if (name && value && !std::strcmp(name, "X-WR-CALNAME")) *calendar_name = value;
    }
  }
  std::size_t damaged = 0;
  std::string first_why;
  for (icalcomponent* c = icalcomponent_get_first_component(vcalendar, ICAL_ANY_COMPONENT); c;
       c = icalcomponent_get_next_component(vcalendar, ICAL_ANY_COMPONENT)) {
    const icalcomponent_kind kind = icalcomponent_isa(c);
    if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT) continue;
    const char* why = first_error(c);
    // Short-circuiting matters here: a component with an error mark is never gathered, so no
    // half-read item gets into the list.
    if (!why && gather_component(c, names, into, file, complaints)) continue;
    // An item that is whole but has no readable start is still noted by its summary; a damaged one
    // is only counted.
    if (!why) note_unstarted(c, into);
    // Only the first cause is kept, so a file with many bad items gives one complaint with their
    // number.
    if (damaged++ == 0) first_why = why ? why : "no start time";
  }
  if (damaged && complaints)
    complaints->push_back(file + ": " + std::to_string(damaged) + (damaged == 1 ? " damaged item" : " damaged items") +
                          " skipped (" + first_why.substr(0, 120) + ")");
}

// The text up to the last item's END line, closed as a calendar; empty when it holds none.
std::string text_before_cut(const std::string& text) {
  std::size_t end = std::string::npos;
  for (const char* tag : {"\nEND:VEVENT", "\nEND:VTODO"}) {
    const std::size_t at = text.rfind(tag);
    // Whichever of the two tags comes last in the text marks the end of the last whole item.
    if (at != std::string::npos && (end == std::string::npos || at > end)) end = at;
  }
  if (end == std::string::npos) return "";
  // `end` is the line break before END, so the search starts one past it to find the break that
  // closes the END line. If the text stops before that break, nothing is returned.
  const std::size_t line_end = text.find('\n', end + 1);
  if (line_end == std::string::npos) return "";
  // For a text cut inside its third event this returns the calendar's header and the first two
  // events, with the missing closing line added so that it parses.
  return text.substr(0, line_end + 1) + "END:VCALENDAR\r\n";
}

void gather_text(const std::string& text, const std::string& file, IcsZones& zones, Gathered& into,
                 std::vector<std::string>* complaints, std::string* calendar_name) {
  quiet_libical();
  // The parser takes a C string and would stop at a zero byte, silently losing the rest, so such a
  // text is refused before parsing.
  if (text.find('\0') != std::string::npos || text.find("BEGIN:VCALENDAR") == std::string::npos) {
    if (complaints) complaints->push_back(file + ": not an iCalendar file; skipped");
    return;
  }
  icalcomponent* root = icalparser_parse_string(text.c_str());
  if (!root) {
    // A file cut short (a copy or a download stopped): its whole items before the cut are read.
    const std::string whole = text_before_cut(text);
    if (!whole.empty()) root = icalparser_parse_string(whole.c_str());
    if (complaints)
      complaints->push_back(
          file + (root ? ": cut short; the items before the cut are read" : ": not an iCalendar file; skipped"));
    if (!root) return;
  }
  // A text with several VCALENDARs is parsed into one outer component that holds them, so both
  // shapes are handled.
  if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
    gather_calendar(root, zones, into, file, complaints, calendar_name);
  } else {
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
      gather_calendar(c, zones, into, file, complaints, calendar_name);
  }
  // The whole parsed tree goes here. What was gathered must not point into it: texts are copied
  // into strings and zones are clones.
  icalcomponent_free(root);
}

// The occurrences moved by RECURRENCE-ID go to their item; one whose item is missing is an
// item of its own.
std::vector<IcsItem> finish(Gathered& gathered) {
  // Runs after everything of the source is gathered, so an override finds its item whichever of
  // the two was read first, and in whichever file of a folder.
  for (auto& [uid, o] : gathered.overrides) {
    const auto known = gathered.index_of_uid.find(uid);
    if (known != gathered.index_of_uid.end()) {
      gathered.items[known->second].overrides.push_back(std::move(o));
      continue;
    }
    IcsItem single;
    single.uid = uid;
    single.cancelled = o.cancelled;
    single.detached = true;
    // The override holds plain instants, so the lone item starts at a UTC time. It has no rule,
    // and rule_starts gives it exactly one start.
    single.start = icaltime_from_timet_with_zone(static_cast<time_t>(o.start), 0, icaltimezone_get_utc_timezone());
    single.duration_s = o.end - o.start;
    single.summary = o.summary;
    single.description = o.description;
    single.location = o.location;
    gathered.items.push_back(std::move(single));
  }
  // `gathered` is a reference, so a plain return would copy the items. The list is moved from
  // afterwards, but `unstarted` is still intact for the callers.
  return std::move(gathered.items);
}

// The file's bytes, or none with the cause in *why: a FIFO, a device or a file over the limit
// is refused without reading it.
std::optional<std::string> read_bounded(const std::string& path, std::string* why) {
  int fd = -1;
  if (open_regular_file(path.c_str(), &fd, why) != OpenResult::kOpened) return std::nullopt;
  struct stat st {};
  // The size is taken from the open descriptor, so it belongs to the very file that is read, even
  // if the path is replaced meanwhile.
  if (fstat(fd, &st) != 0 || static_cast<std::uintmax_t>(st.st_size) > kMaxIcsFileBytes) {
    *why = "larger than 16 MiB; not read";
    close(fd);
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = read(fd, text.data() + got, text.size() - got);
    // The end of the file or an error stops the reading with what has arrived; the resize below
    // then cuts off the unused zero bytes, which gather_text would refuse.
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  text.resize(got);
  return text;
}

std::string trimmed_line(std::string text) {
  const auto end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  return text;
}

// The .ics files of a folder, at most kMaxVdirItems; none with the cause when it holds more.
std::optional<std::vector<std::string>> vdir_files(const std::string& folder, std::string* why) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    *why = std::strerror(errno);
    return std::nullopt;
  }
  std::vector<std::string> files;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // Hidden files are passed over, and the ending is matched in lower case only. The length of 5
    // asks for at least one character before .ics.
    if (name.empty() || name[0] == '.' || name.size() < 5 || name.compare(name.size() - 4, 4, ".ics") != 0) continue;
    // A folder over the limit is refused whole, not read in part: readdir's order is arbitrary, so
    // the part would be too.
    if (files.size() == kMaxVdirItems) {
      closedir(dir);
      *why = "more than " + std::to_string(kMaxVdirItems) + " items; not read";
      return std::nullopt;
    }
    files.push_back(folder + "/" + name);
  }
  closedir(dir);
  // Sorting makes the result repeatable: when two files hold the same UID, the later one wins, and
  // that must not depend on the order readdir gives.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

// All comparisons of starts, keys and exclusions go through this one conversion. A date is tested
// first and means local midnight; a UTC or zoned time is converted by its zone; a time with
// neither is read as local.
std::int64_t ics_instant(const icaltimetype& t) {
  if (t.is_date) return local_instant(t.day, t.month, t.year, 0, 0);
  if (icaltime_is_utc(t)) return static_cast<std::int64_t>(icaltime_as_timet(t));
  if (t.zone) return static_cast<std::int64_t>(icaltime_as_timet_with_zone(t, t.zone));
  return floating_instant(t);
}

void read_ics_text(const std::string& text, const std::string& file, IcsSource& into,
                   std::vector<std::string>* complaints) {
  // Made only once per source: items from earlier calls hold pointers to these zones, and
  // replacing the set could free them.
  if (!into.zones) into.zones = std::make_shared<IcsZones>();
  // Each call gathers on its own, so an override whose item came in an earlier call is not joined
  // to it and becomes a detached item.
  Gathered gathered;
  gather_text(text, file, *into.zones, gathered, complaints, &into.name);
  std::vector<IcsItem> items = finish(gathered);
  for (IcsItem& item : items) into.items.push_back(std::move(item));
  for (IcsItem& item : gathered.unstarted) into.unstarted.push_back(std::move(item));
}

IcsSource read_ics_source(const std::string& path, std::vector<std::string>* complaints) {
  IcsSource source;
  source.path = path;
  source.zones = std::make_shared<IcsZones>();
  const auto complain = [&](const std::string& why) {
    if (complaints) complaints->push_back(path + ": " + why);
  };
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    complain(std::strerror(errno));
    return source;
  }
  // One gathering serves the whole folder, so a UID is unique across its files.
  Gathered gathered;
  if (S_ISDIR(st.st_mode)) {
    std::string why;
    const auto files = vdir_files(path, &why);
    if (!files) {
      complain(why);
      return source;
    }
    // The folder's name is the first line of its displayname file, at most 100 bytes. A folder
    // without that file is no complaint and gets its own name below.
    if (auto name = read_bounded(path + "/displayname", &why)) source.name = trimmed_line(name->substr(0, 100));
    for (const std::string& file : *files) {
      const std::optional<std::string> text = read_bounded(file, &why);
      // A file that cannot be read costs only its own items; the rest of the folder is still read.
      if (!text) {
        if (complaints) complaints->push_back(file + ": " + why);
        continue;
      }
      gather_text(*text, file, *source.zones, gathered, complaints, nullptr);
    }
    if (source.name.empty()) source.name = file_name_of(path);
  } else {
    std::string why;
    const std::optional<std::string> text = read_bounded(path, &why);
    if (!text) {
      complain(why);
      return source;
    }
    gather_text(*text, path, *source.zones, gathered, complaints, &source.name);
    if (source.name.empty()) source.name = std::filesystem::path(path).stem().string();
  }
  source.items = finish(gathered);
  source.unstarted = std::move(gathered.unstarted);
  return source;
}

// ---------------------------------------------------------------------------------------------
// Occurrences

namespace {

// The rule's repeats (and DTSTART, which counts as the first) starting in [from, to).
void rule_starts(const IcsItem& item, std::int64_t from, std::int64_t to, std::size_t limit,
                 std::vector<std::int64_t>& out) {
  // The first start is handled apart from the iterator because it counts even when the rule itself
  // would not produce it.
  const std::int64_t first = ics_instant(item.start);
  if (!item.rule) {
    if (first >= from && first < to) out.push_back(first);
    return;
  }
  icalrecur_iterator* it = icalrecur_iterator_new(*item.rule, item.start);
  if (!it) return;
  // Entered near `from` (a day early: the zone's offset and a repeat's own hour), not at DTSTART.
  if (from - kDaySeconds > first) icalrecur_iterator_set_start(it, time_at(from - kDaySeconds, item.start));
  else if (first >= from && first < to) out.push_back(first);
  std::size_t steps = 0;
  for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t) && steps < kMaxStepsPerLook;
       t = icalrecur_iterator_next(it), ++steps) {
    // The item's zone is put back on each repeat before conversion, so a 09:00 repeat stays at
    // 09:00 on both sides of a clock change.
    t.zone = item.start.zone;
    const std::int64_t at = ics_instant(t);
    // EXDATEs are applied later, in occurrences(), and can remove at most one start each. With a
    // limit of 3 and 2 exclusions up to 5 starts are gathered, so 3 can still remain.
    if (at >= to || out.size() >= limit + item.exdates.size()) break;
    // Repeats from the extra day before `from` are dropped here, and so is DTSTART, which was
    // already added above.
    if (at >= from && at != first) out.push_back(at);
  }
  icalrecur_iterator_free(it);
}

}  // namespace

std::vector<IcsOccurrence> IcsItem::occurrences(std::int64_t from, std::int64_t to, std::size_t limit) const {
  std::vector<IcsOccurrence> found;
  if (cancelled || limit == 0) return found;
  std::vector<std::int64_t> starts;
  rule_starts(*this, from, to, limit, starts);
  for (const icaltimetype& rdate : rdates) {
    const std::int64_t at = ics_instant(rdate);
    if (at >= from && at < to) starts.push_back(at);
  }
  // An RDATE may fall on a repeat the rule gives too; sorting brings equal starts together so that
  // it is told once.
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  for (const std::int64_t key : starts) {
    if (exdates.count(key)) continue;
    const auto moved =
        std::find_if(overrides.begin(), overrides.end(), [&](const IcsOverride& o) { return o.key == key; });
    if (moved != overrides.end()) continue;  // told where the override puts it, below
    // An unchanged repeat starts at its own key; -1 says that no override applies, while a moved
    // one carries its index in `overrides`.
    found.push_back({key, key, key + duration_s, -1});
  }
  // A moved occurrence is told at its new start, wherever its rule had put it.
  for (std::size_t i = 0; i < overrides.size(); ++i) {
    const IcsOverride& o = overrides[i];
    // Every override is checked by its new start, so a repeat moved from last week into this
    // window is found although its key lies outside. A cancelled one is skipped here and its key
    // was skipped above, so that repeat disappears.
    if (o.cancelled || o.start < from || o.start >= to || exdates.count(o.key)) continue;
    found.push_back({o.key, o.start, o.end, static_cast<int>(i)});
  }
  // Moved occurrences were appended after the others, so the list is sorted again before the limit
  // cuts off the latest ones.
  std::sort(found.begin(), found.end(),
            [](const IcsOccurrence& a, const IcsOccurrence& b) { return a.start < b.start; });
  if (found.size() > limit) found.resize(limit);
  return found;
}
