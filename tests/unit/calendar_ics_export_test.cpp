// The owl's events as iCalendar: the form libical reads back (zone, rules, alarms, texts), the
// UIDs that stay while an event is unchanged, the system zone's name, and two other programs
// (khal, calcurse) reading the export.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "calendar/civil_time.h"
#include "calendar/ics_export.h"
#include "calendar_ics_support.h"
#include "platform/time_zone_name.h"
#include "support/calendar_time.h"
#include "support/temp_dir.h"

namespace {

using namespace ics_test;

// Saturday 19 December 2026, 08:40 in Rome (07:40 UTC).
const std::time_t kNow = utc_instant(19, 12, 2026, 7, 40);

// The small calendar of the peer tests: an accented appointment, a weekly event, a reminder.
std::vector<Event> small_calendar() {
  // Event texts are Latin-1, so the accented letters are single bytes here and two bytes in the
  // exported UTF-8. The comma in the description is a character that iCalendar text has to escape.
  Event coffee = appointment("Caff\xe8 alle 5", {22, 12, 2026}, {17, 0});
  std::strcpy(coffee.description, "al bar di Zo\xe9, porta i biscotti");
  // Tests address these by position: 0 the appointment, 1 the weekly event on Monday, 2 the
  // reminder. The reminder's interval code 1 means every two hours, and 1800 s of them have
  // already run.
  return {coffee, weekly("Yoga", 1, {18, 30}), reminder("Acqua", 1, 1800)};
}

// A parsed VCALENDAR, freed at the end of the test.
class Parsed {
 public:
  // The root is null when libical cannot parse the text, so tests that may meet that assert on
  // root() first.
  explicit Parsed(const std::string& text) : root_(icalcomponent_new_from_string(text.c_str())) {}
  ~Parsed() {
    // Frees the whole tree, so components obtained from all() or event() are valid only while this
    // object lives.
    if (root_) icalcomponent_free(root_);
  }
  // A copy would hold the same root and free it twice.
  Parsed(const Parsed&) = delete;
  Parsed& operator=(const Parsed&) = delete;
  icalcomponent* root() const { return root_; }

  // Collects the direct children only: an alarm sits inside its event and is not found from here.
  // libical keeps the walk's position in the component itself, so finishing the walk before using
  // the results lets callers start another.
  std::vector<icalcomponent*> all(icalcomponent_kind kind) const {
    std::vector<icalcomponent*> found;
    for (icalcomponent* c = icalcomponent_get_first_component(root_, kind); c;
         c = icalcomponent_get_next_component(root_, kind))
      found.push_back(c);
    return found;
  }
  // Returns the first event with this summary, or null; the summary is compared as UTF-8, after
  // the export's conversion.
  icalcomponent* event(const std::string& summary) const {
    for (icalcomponent* c : all(ICAL_VEVENT_COMPONENT))
      if (summary == icalcomponent_get_summary(c)) return c;
    return nullptr;
  }

 private:
  icalcomponent* root_;
};

// Tells a missing property, "(none)", from one that is there but has no text, "".
std::string property_text(icalcomponent* comp, icalproperty_kind kind) {
  icalproperty* p = icalcomponent_get_first_property(comp, kind);
  if (!p) return "(none)";
  const char* text = icalproperty_get_value_as_string(p);
  return text ? text : "";
}

// Extension properties all share one kind in libical, so the walk has to compare their names.
std::string x_property(icalcomponent* comp, const char* name) {
  for (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_X_PROPERTY); p;
       p = icalcomponent_get_next_property(comp, ICAL_X_PROPERTY))
    if (!std::strcmp(icalproperty_get_x_name(p), name)) return icalproperty_get_x(p);
  return "(none)";
}

// Gives "" both for a missing property and for one without the parameter, as a time written in UTC
// is.
std::string tzid_of(icalcomponent* comp, icalproperty_kind kind) {
  icalproperty* p = icalcomponent_get_first_property(comp, kind);
  const char* tzid = p ? icalproperty_get_parameter_as_string(p, "TZID") : nullptr;
  return tzid ? tzid : "";
}

// Each alarm as "ACTION TRIGGER-seconds DESCRIPTION".
std::vector<std::string> alarms_of(icalcomponent* vevent) {
  std::vector<std::string> alarms;
  for (icalcomponent* a = icalcomponent_get_first_component(vevent, ICAL_VALARM_COMPONENT); a;
       a = icalcomponent_get_next_component(vevent, ICAL_VALARM_COMPONENT)) {
    // Reads the relative form of a trigger, a duration from the event's start: one hour before
    // comes out as -3600.
    const icaltriggertype trigger =
        icalproperty_get_trigger(icalcomponent_get_first_property(a, ICAL_TRIGGER_PROPERTY));
    alarms.push_back(property_text(a, ICAL_ACTION_PROPERTY) + " " +
                     std::to_string(icaldurationtype_as_int(trigger.duration)) + " " +
                     property_text(a, ICAL_DESCRIPTION_PROPERTY));
  }
  return alarms;
}

TEST(IcsExport, WritesTheAgreedFormThatLibicalReadsBackWithoutError) {
  // Set before the export, since both the zone's name and the wall-clock times depend on it.
  ScopedTimeZone rome("Europe/Rome");
  const std::vector<Event> events = small_calendar();
  const std::string text = export_ics(events, kNow);
  Parsed parsed(text);
  ASSERT_NE(parsed.root(), nullptr) << text;
  EXPECT_EQ(icalcomponent_count_errors(parsed.root()), 0) << text;
  // The check records what it finds as error properties in the tree, which is why the errors are
  // counted again after it.
  EXPECT_EQ(icalrestriction_check(parsed.root()), 1) << text;
  EXPECT_EQ(icalcomponent_count_errors(parsed.root()), 0) << "after the restriction check:\n" << text;

  EXPECT_EQ(property_text(parsed.root(), ICAL_VERSION_PROPERTY), "2.0");
  EXPECT_EQ(property_text(parsed.root(), ICAL_PRODID_PROPERTY), "-//Pennuzzo Assistant//pennuzzo//IT");
  EXPECT_EQ(property_text(parsed.root(), ICAL_CALSCALE_PROPERTY), "GREGORIAN");
  EXPECT_EQ(x_property(parsed.root(), "X-WR-CALNAME"), "Pennuzzo");
  const std::vector<icalcomponent*> zones = parsed.all(ICAL_VTIMEZONE_COMPONENT);
  // One zone definition serves all three events.
  ASSERT_EQ(zones.size(), 1u);
  EXPECT_EQ(property_text(zones[0], ICAL_TZID_PROPERTY), "Europe/Rome");
  ASSERT_EQ(parsed.all(ICAL_VEVENT_COMPONENT).size(), 3u);

  icalcomponent* coffee = parsed.event("Caff\xc3\xa8 alle 5");  // Latin-1 è as UTF-8
  ASSERT_NE(coffee, nullptr) << text;
  EXPECT_EQ(std::string(icalcomponent_get_description(coffee)), "al bar di Zo\xc3\xa9, porta i biscotti");
  // No trailing Z: this is wall-clock time, and means a moment only together with the TZID checked
  // next.
  EXPECT_EQ(property_text(coffee, ICAL_DTSTART_PROPERTY), "20261222T170000");
  EXPECT_EQ(tzid_of(coffee, ICAL_DTSTART_PROPERTY), "Europe/Rome");
  // An event stores no end; the export gives it half an hour.
  EXPECT_EQ(property_text(coffee, ICAL_DTEND_PROPERTY), "20261222T173000");
  EXPECT_EQ(tzid_of(coffee, ICAL_DTEND_PROPERTY), "Europe/Rome");
  EXPECT_EQ(property_text(coffee, ICAL_RRULE_PROPERTY), "(none)");
  const std::vector<std::string> three = {"DISPLAY -3600 Caff\xc3\xa8 alle 5", "DISPLAY -1800 Caff\xc3\xa8 alle 5",
                                          "DISPLAY 0 Caff\xc3\xa8 alle 5"};
  EXPECT_EQ(alarms_of(coffee), three);
  // The stamp is the moment passed to the export, in UTC, and not the event's own time.
  EXPECT_EQ(property_text(coffee, ICAL_DTSTAMP_PROPERTY), "20261219T074000Z");

  icalcomponent* yoga = parsed.event("Yoga");
  ASSERT_NE(yoga, nullptr);
  EXPECT_EQ(property_text(yoga, ICAL_DTSTART_PROPERTY), "20261221T183000");  // the Monday after
  EXPECT_EQ(property_text(yoga, ICAL_DTEND_PROPERTY), "20261221T190000");
  EXPECT_EQ(property_text(yoga, ICAL_RRULE_PROPERTY), "FREQ=WEEKLY;BYDAY=MO");
  EXPECT_EQ(property_text(yoga, ICAL_DESCRIPTION_PROPERTY), "(none)");  // an empty one is left out
  EXPECT_EQ(alarms_of(yoga).size(), 3u);

  icalcomponent* water = parsed.event("Acqua");
  ASSERT_NE(water, nullptr);
  // Half an hour of its two hours gone at 08:40: due at 10:10.
  EXPECT_EQ(property_text(water, ICAL_DTSTART_PROPERTY), "20261219T101000");
  EXPECT_EQ(tzid_of(water, ICAL_DTSTART_PROPERTY), "Europe/Rome");
  // The interval code 1 becomes INTERVAL=2; the next check expects the same hours in the owl's own
  // property.
  EXPECT_EQ(property_text(water, ICAL_RRULE_PROPERTY), "FREQ=HOURLY;INTERVAL=2");
  EXPECT_EQ(x_property(water, kReminderHoursProperty), "2");
  EXPECT_EQ(alarms_of(water), std::vector<std::string>{"DISPLAY 0 Acqua"});
  // A reminder is a moment without length, so it has no end and a single alarm at its start.
  EXPECT_EQ(property_text(water, ICAL_DTEND_PROPERTY), "(none)");

  // The items' own starts as libical places them in the zone it was given.
  const icaltimetype start = icalcomponent_get_dtstart(coffee);
  // A zone here means libical matched the TZID with the definition in the text. Rome is one hour
  // ahead of UTC in December, so 17:00 must come out as 16:00 UTC.
  ASSERT_NE(start.zone, nullptr);
  EXPECT_EQ(icaltime_as_timet_with_zone(start, start.zone), utc_instant(22, 12, 2026, 16, 0));
}

// A weekly event whose minute has come goes to next week: 08:40 on the 19th gives the 26th. A
// reminder starts when its interval runs out: code 0 is 3600 s, less 59.5 s is 3540.5 s after
// 08:40, written as 09:39:00. One that is overdue, or whose timer is not a number, starts now and
// not in the past.
TEST(IcsExport, StartsFallOnTheNextOccurrenceAndTheMinuteAReminderRunsOut) {
  ScopedTimeZone rome("Europe/Rome");
  struct Case {
    const char* what;
    Event event;
    const char* start;
  };
  // Now: Saturday 08:40 in Rome.
  const Case cases[] = {
      {"today, later", weekly("a", 6, {9, 0}), "20261219T090000"},
      {"today, this very minute", weekly("b", 6, {8, 40}), "20261226T084000"},
      {"today, earlier", weekly("c", 6, {8, 0}), "20261226T080000"},
      {"tomorrow", weekly("d", 0, {7, 0}), "20261220T070000"},
      {"yesterday's weekday", weekly("e", 5, {23, 59}), "20261225T235900"},
      {"into the new year", appointment("f", {1, 1, 2027}, {0, 5}), "20270101T000500"},
      {"reminder just confirmed", reminder("g", 2, 0), "20261219T114000"},
      {"reminder seconds from its minute", reminder("h", 0, 59.5f), "20261219T093900"},
      {"reminder overdue", reminder("i", 0, 10800), "20261219T084000"},
      {"reminder whose timer is no number", reminder("j", 0, std::nanf("")), "20261219T084000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parsed parsed(export_event_ics(c.event, "x", kNow));
    // Asserted because the next line indexes the first event.
    ASSERT_EQ(parsed.all(ICAL_VEVENT_COMPONENT).size(), 1u);
    EXPECT_EQ(property_text(parsed.all(ICAL_VEVENT_COMPONENT)[0], ICAL_DTSTART_PROPERTY), c.start);
  }
}

TEST(IcsExport, WithoutAZoneNameTimesAreWrittenInUtc) {
  // Neither setting yields a zone name: the first is plain UTC, the second a POSIX rule that
  // shifts the clock but names no place.
  for (const char* zone : {"UTC", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
    SCOPED_TRACE(zone);
    ScopedTimeZone tz(zone);
    const std::string text = export_ics(small_calendar(), kNow);
    Parsed parsed(text);
    ASSERT_NE(parsed.root(), nullptr);
    EXPECT_EQ(icalcomponent_count_errors(parsed.root()), 0);
    EXPECT_TRUE(parsed.all(ICAL_VTIMEZONE_COMPONENT).empty()) << text;
    // Searching the raw text catches both a zone definition and a TZID parameter on any property.
    EXPECT_EQ(text.find("TZID"), std::string::npos) << text;
    icalcomponent* coffee = parsed.event("Caff\xc3\xa8 alle 5");
    ASSERT_NE(coffee, nullptr);
    // 17:00 on the local clock, whatever its rules say that is in UTC.
    const std::int64_t start = local_instant(22, 12, 2026, 17, 0);
    // The expected text is worked out through the C library for the zone in force: 170000Z under
    // UTC, 160000Z under the CET rule.
    const std::time_t start_t = static_cast<std::time_t>(start);
    std::tm utc{};
    gmtime_r(&start_t, &utc);
    char expected[32];
    std::strftime(expected, sizeof expected, "%Y%m%dT%H%M%SZ", &utc);
    EXPECT_EQ(property_text(coffee, ICAL_DTSTART_PROPERTY), expected);
  }
}

TEST(IcsExport, UidsStayWhileAnEventIsUnchangedAndDifferOtherwise) {
  ScopedTimeZone rome("Europe/Rome");
  std::vector<Event> events = small_calendar();
  const std::vector<std::string> first = event_uids(events);
  ASSERT_EQ(first.size(), 3u);
  for (const std::string& uid : first) {
    // Nine characters of prefix and sixteen lowercase hexadecimal digits.
    EXPECT_EQ(uid.size(), 9u + 16u) << uid;
    EXPECT_EQ(uid.rfind("pennuzzo-", 0), 0u) << uid;
    EXPECT_EQ(uid.find_first_not_of("0123456789abcdef", 9), std::string::npos) << uid;
  }
  // What was told, a reminder's timer and another moment change nothing of the UID.
  events[0].notified_60 = events[0].notified_30 = true;
  events[2].remind_timer = 5000;
  EXPECT_EQ(event_uids(events), first);
  // Two exports three days apart must carry the same UIDs, so that a program importing again
  // recognises the events it already has.
  const std::string early = export_ics(events, kNow), late = export_ics(events, kNow + 3 * 86400);
  for (const std::string& uid : first) {
    EXPECT_NE(early.find("UID:" + uid), std::string::npos) << uid;
    EXPECT_NE(late.find("UID:" + uid), std::string::npos) << uid;
  }

  // Each change of what the event is gives it another UID, and leaves the others theirs.
  struct Change {
    const char* what;
    // Position in small_calendar(). Each change must touch a field that counts for that type, so
    // the weekday is changed on the weekly event and the interval on the reminder.
    std::size_t index;
    void (*apply)(Event&);
  };
  const Change changes[] = {
      {"name", 0, [](Event& e) { e.name[0] = 'K'; }},
      {"description", 0, [](Event& e) { std::strcpy(e.description, "altro"); }},
      {"date", 0, [](Event& e) { e.date.day = 23; }},
      {"time", 1, [](Event& e) { e.time.minute = 31; }},
      {"weekday", 1, [](Event& e) { e.wday = 2; }},
      {"interval", 2, [](Event& e) { e.remind_every = 2; }},
      {"type", 1, [](Event& e) { e.type = kTypeAppointment; }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // Starts again from the unchanged events, so that changes do not add up.
    std::vector<Event> changed = events;
    change.apply(changed[change.index]);
    const std::vector<std::string> uids = event_uids(changed);
    // Equality is expected exactly where nothing changed: after the "time" change, index 1 must
    // differ while 0 and 2 keep their UIDs.
    for (std::size_t i = 0; i < uids.size(); ++i) EXPECT_EQ(uids[i] == first[i], i != change.index) << i;
  }
}

TEST(IcsExport, IdenticalEventsGetDistinctUids) {
  const Event same = weekly("Yoga", 1, {18, 30});
  const std::vector<Event> events = {same, reminder("Acqua", 0, 0), same, same};
  const std::vector<std::string> uids = event_uids(events);
  ASSERT_EQ(uids.size(), 4u);
  // The first of several identical events keeps the plain UID and the later ones are numbered from
  // 2. The reminder between them does not count, so position 3 gets "-3".
  EXPECT_EQ(uids[2], uids[0] + "-2");
  EXPECT_EQ(uids[3], uids[0] + "-3");
  EXPECT_NE(uids[1], uids[0]);
  ScopedTimeZone rome("Europe/Rome");
  Parsed parsed(export_ics(events, kNow));
  EXPECT_EQ(parsed.all(ICAL_VEVENT_COMPONENT).size(), 4u);
}

// Each of the first five events breaks one field: type, date (31 February), hour (24), weekday (9)
// and interval code (5). The last one is valid and must survive among them.
TEST(IcsExport, ADamagedRecordIsLeftOutAndTheRestWritten) {
  ScopedTimeZone rome("Europe/Rome");
  Event bad_type = appointment("tipo", {1, 1, 2027}, {10, 0});
  bad_type.type = 7;
  Event bad_date = appointment("data", {31, 2, 2027}, {10, 0});
  Event bad_hour = weekly("ora", 1, {24, 0});
  Event bad_day = weekly("giorno", 9, {10, 0});
  Event bad_interval = reminder("intervallo", 5, 0);
  Event full_name = appointment("", {1, 1, 2027}, {10, 0});
  std::memset(full_name.name, 'x', sizeof full_name.name);  // no terminator: read to its size
  const std::vector<Event> events = {bad_type, bad_date, bad_hour, bad_day, bad_interval, full_name};
  // Damaged events get a UID too, which keeps the list aligned with the events by index.
  EXPECT_EQ(event_uids(events).size(), events.size());
  // An event that cannot be exported gives an empty text. The loop stops one short because the
  // last event is the valid one.
  for (std::size_t i = 0; i + 1 < events.size(); ++i) EXPECT_EQ(export_event_ics(events[i], "x", kNow), "") << i;
  Parsed parsed(export_ics(events, kNow));
  ASSERT_EQ(parsed.all(ICAL_VEVENT_COMPONENT).size(), 1u);
  // All 20 bytes of the field are expected and nothing from the memory behind them.
  EXPECT_EQ(std::string(icalcomponent_get_summary(parsed.all(ICAL_VEVENT_COMPONENT)[0])), std::string(20, 'x'));
}

TEST(TimeZoneName, ComesFromTzThenTheTimezoneFileThenTheLocaltimeLink) {
  ScopedTempDir dir;
  // Written with a line end, as such files usually are; the expected name has none.
  std::ofstream(dir.file("timezone")) << "Europe/Rome\n";
  // The name is expected from the link's target, the part after zoneinfo/. A plain copy of a zone
  // file carries no name, so that case expects "".
  std::filesystem::create_symlink("/usr/share/zoneinfo/America/New_York", dir.file("localtime"));
  std::ofstream(dir.file("localtime-copy")) << "TZif";
  const TimeZoneFiles both{dir.file("timezone").string(), dir.file("localtime").string()};
  const TimeZoneFiles link_only{dir.file("none").string(), dir.file("localtime").string()};
  const TimeZoneFiles copy_only{dir.file("none").string(), dir.file("localtime-copy").string()};
  // A folder can be opened but not read as text, so it has to count as giving no name.
  const TimeZoneFiles folder_as_file{dir.path().string(), dir.file("none").string()};
  struct Case {
    const char* tz;
    TimeZoneFiles files;
    const char* name;
  };
  // A TZ that is set decides alone, even when it is empty or unusable: the files are consulted
  // only in the rows where it is null. A leading colon and the zone folder's path are taken off
  // before the name is returned.
  const Case cases[] = {
      {"Asia/Tokyo", both, "Asia/Tokyo"},
      {":Asia/Tokyo", both, "Asia/Tokyo"},
      {"/usr/share/zoneinfo/Asia/Tokyo", both, "Asia/Tokyo"},
      {":/usr/share/zoneinfo/Asia/Tokyo", both, "Asia/Tokyo"},
      {"", both, ""},                  // the C library's UTC
      {"/etc/mine", both, ""},         // a zone file of no name
      {"../../etc/passwd", both, ""},  // never a way out of the zone folder
      {"CET-1CEST,M3.5.0,M10.5.0/3", both, ""},
      {nullptr, both, "Europe/Rome"},
      {nullptr, link_only, "America/New_York"},
      {nullptr, copy_only, ""},
      {nullptr, folder_as_file, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz ? c.tz : "(unset)");
    EXPECT_EQ(time_zone_name(c.tz, c.files), c.name);
  }
}

// ---------------------------------------------------------------------------------------------
// Other programs reading the export.

std::string output_of(const std::string& command) {
  // Error output is merged in, so a failed command shows its message in the test's trace. The exit
  // status is dropped and a pipe that cannot be opened gives "", so callers must check the text.
  std::string out;
  if (std::FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

// How many lines of `text` start with `prefix`.
int line_starting(const std::string& text, const std::string& prefix) {
  int count = 0;
  // Moves from line start to line start; a last line without a line end is compared too.
  for (std::size_t at = 0; at < text.size();) {
    if (text.compare(at, prefix.size(), prefix) == 0) ++count;
    const std::size_t end = text.find('\n', at);
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return count;
}

bool installed(const char* program) {
  // The shell does the lookup, and status 0 means the program was found on the PATH.
  return std::system(("command -v " + std::string(program) + " >/dev/null").c_str()) == 0;
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the file is complete before
  // another program is started on it.
  std::ofstream(path, std::ios::binary) << text;
}

TEST(IcsExportPeers, KhalImportsTheNamesAtTheirLocalTimes) {
  if (!installed("khal")) GTEST_SKIP() << "khal is installed by scripts/install-deps.sh";
  ScopedTimeZone rome("Europe/Rome");
  ScopedTempDir dir;
  write_file(dir.file("owl.ics"), export_ics(small_calendar(), kNow));
  // Both folders are made beforehand: one for the items khal stores, one for the configuration
  // written next.
  std::filesystem::create_directories(dir.file("data") / "owl");
  std::filesystem::create_directories(dir.file("config") / "khal");
  // Fixing every date and time format keeps khal's output independent of the machine's locale,
  // which the line prefixes below rely on.
  write_file(dir.file("config") / "khal" / "config",
             "[calendars]\n[[owl]]\npath = " + (dir.file("data") / "owl").string() +
                 "\ntype = calendar\n[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\n"
                 "longdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
                 "longdatetimeformat = %Y-%m-%d %H:%M\nlocal_timezone = Europe/Rome\ndefault_timezone = Europe/Rome\n");
  // Configuration and data both point into the temporary folder, so the user's own khal calendars
  // are not touched.
  const std::string env = "env XDG_CONFIG_HOME='" + dir.file("config").string() + "' XDG_DATA_HOME='" +
                          dir.file("data").string() + "' TZ=Europe/Rome khal ";
  // Batch mode imports without asking, as no one is there to answer.
  const std::string imported = output_of(env + "import --batch -a owl '" + dir.file("owl.ics").string() + "'");
  const std::string list =
      output_of(env + "list --format '{start} {end} {title}{repeat-symbol}{alarm-symbol}' 2026-12-19 2026-12-29");
  SCOPED_TRACE(imported + list);
  // khal keeps one file per item, so three files mean that no two events were merged.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("data") / "owl"), {}), 3);
  EXPECT_EQ(line_starting(list, "2026-12-22 17:00 2026-12-22 17:30 Caff\xc3\xa8 alle 5 \xe2\x8f\xb0"), 1);  // ⏰
  EXPECT_EQ(line_starting(list, "2026-12-21 18:30 2026-12-21 19:00 Yoga \xe2\x9f\xb3 \xe2\x8f\xb0"), 1);    // ⟳ ⏰
  // A week after the first, this line shows that the weekly rule was read and not just the start.
  EXPECT_EQ(line_starting(list, "2026-12-28 18:30 2026-12-28 19:00 Yoga"), 1);
  EXPECT_EQ(line_starting(list, "2026-12-19 10:10 "), 1);
  EXPECT_EQ(line_starting(list, "2026-12-19 12:10 "), 1);  // every two hours
  // Nothing at 11:10 tells a two-hour interval from an hourly one, which would pass the two checks
  // above.
  EXPECT_EQ(line_starting(list, "2026-12-19 11:10 "), 0);
  const std::string details = output_of(env + "list --format '{title}: {description}' 2026-12-22 2026-12-23");
  EXPECT_NE(details.find("Caff\xc3\xa8 alle 5: al bar di Zo\xc3\xa9, porta i biscotti"), std::string::npos) << details;
}

// calcurse keeps the appointment and the weekly event at their wall-clock times with the
// description as a note, and drops what it cannot hold: the hourly reminder (it has no hourly
// repeats) and the alarms' times (an item with alarms is only flagged).
TEST(IcsExportPeers, CalcurseImportsTheAppointmentAndTheWeeklyEvent) {
  if (!installed("calcurse")) GTEST_SKIP() << "calcurse is installed by scripts/install-deps.sh";
  ScopedTimeZone rome("Europe/Rome");
  ScopedTempDir dir;
  write_file(dir.file("owl.ics"), export_ics(small_calendar(), kNow));
  std::filesystem::create_directories(dir.file("cc"));
  // The data folder and HOME both lie in the temporary folder, keeping calcurse away from the
  // user's own files.
  const std::string calcurse =
      "TZ=Europe/Rome HOME='" + dir.path().string() + "' calcurse -D '" + dir.file("cc").string() + "' ";
  const std::string imported = output_of(calcurse + "-i '" + dir.file("owl.ics").string() + "'");
  // Ten days from the 19th reach the 28th, far enough to show the weekly event twice.
  const std::string range = output_of(calcurse + "-s12/19/2026 -r10");
  SCOPED_TRACE(imported + range);
  // Appointment and weekly event make the two apps; the reminder is the one skipped.
  EXPECT_NE(imported.find("2 apps / 0 events / 0 todos / 1 skipped"), std::string::npos);
  EXPECT_NE(range.find("12/21/26:\n - 18:30 -> 19:00\n\tYoga"), std::string::npos);
  EXPECT_NE(range.find("12/22/26:\n - 17:00 -> 17:30\n\tCaff\xc3\xa8 alle 5"), std::string::npos);
  EXPECT_NE(range.find("12/28/26:\n - 18:30 -> 19:00\n\tYoga"), std::string::npos);
  EXPECT_EQ(range.find("Acqua"), std::string::npos);
  std::string notes;
  // The test does not know the names of the note files, so it joins them all and searches the
  // whole.
  for (const auto& note : std::filesystem::directory_iterator(dir.file("cc") / "notes")) {
    std::ifstream in(note.path());
    notes += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  EXPECT_NE(notes.find("al bar di Zo\xc3\xa9, porta i biscotti"), std::string::npos) << notes;
}

}  // namespace
