// Other calendars: the golden table of files that broke other programs (read by libical, their
// occurrences where a person expects them), the text conversion, and the notices they are owed
// through the calendar's one scan, with dismissals kept in the state file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/ics_calendar.h"
#include "calendar/other_calendars.h"
#include "calendar/text_latin1.h"
#include "support/calendar_time.h"
#include "support/temp_dir.h"

namespace {

// Puts the body between the calendar's opening and closing lines. The body is whole components
// with CRLF after every line, because END:VCALENDAR is joined straight on. An empty body gives a
// calendar with no items.
std::string vcalendar(const std::string& body) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//pennuzzo tests//EN\r\n" + body + "END:VCALENDAR\r\n";
}

// Builds one event from a UID and further property lines, each ending in CRLF; without the last
// one END:VEVENT would run into the property before it. Calling it twice with one UID is how the
// moved-occurrence case ties an override to its series. The fixed DTSTAMP keeps the text the same
// on every run.
std::string vevent(const std::string& uid, const std::string& lines) {
  return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20240101T000000Z\r\n" + lines + "END:VEVENT\r\n";
}

// The local wall time of an instant, "YYYY-MM-DD HH:MM".
std::string wall(std::int64_t instant) {
  // Reads the process's current TZ, so the caller must still hold the ScopedTimeZone the expected
  // texts were written for.
  const std::tm t = local_tm_at(static_cast<std::time_t>(instant));
  // The expected text is 16 characters, but snprintf is given room for five ints at their widest:
  // 5 x 11 digits and signs, four separators and the terminator make 60 bytes.
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min);
  return text;
}

// Follows the TZ in force at the call, like wall(). Days past the end of a month roll into the
// next one, which the golden test relies on for the end of its window.
std::int64_t local_at(int day, int month, int year, int hour, int minute) {
  return local_instant(day, month, year, hour, minute);
}

// A zone defined inside the file itself, under a name that is not an IANA one. Its rules go to
// +01:00 on the last Sunday of March and back to +00:00 on the last Sunday of October, so 09:00 on
// 15 July is 08:00 UTC while 09:00 on 15 January stays 09:00 UTC.
const char* const kGmtStandardTime =
    "BEGIN:VTIMEZONE\r\nTZID:GMT Standard Time\r\n"
    "BEGIN:STANDARD\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0000\r\n"
    "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:16010101T010000\r\nTZOFFSETFROM:+0000\r\nTZOFFSETTO:+0100\r\n"
    "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

// One row of the table: text is read under zone, expanded over the window that from and days
// describe, and the result compared with starts. complaints is the exact number of lines the
// reader must give, so a needless complaint fails a row as much as a missing one.
struct GoldenCase {
  const char* name;
  const char* zone;  // TZ of the owl's clock
  std::string text;
  int from[3];  // day, month, year: occurrences from local midnight of this day...
  int days;     // ...for this many days
  // Wall times in the row's zone, in ascending order, since the test sorts what it found before
  // comparing.
  std::vector<std::string> starts;
  std::size_t complaints;
};

std::vector<GoldenCase> golden_cases() {
  // Windows are chosen to show where a rule stops. In the first row 200 days from 1 July 2024 end
  // on 17 January 2025, so both dates of COUNT=2 fall inside. In the row of the last Friday, UNTIL
  // is 31 July, so 26 July is the last start although the window runs to the end of the year. The
  // garbage row gives its length explicitly because the text holds zero bytes, where a plain C
  // string would end.
  return {
      {"outlook zone name with its own VTIMEZONE, summer and winter",
       "UTC",
       vcalendar(std::string(kGmtStandardTime) +
                 vevent("outlook-1",
                        "SUMMARY:Standup\r\nDTSTART;TZID=\"GMT Standard Time\":20240715T090000\r\n"
                        "DTEND;TZID=\"GMT Standard Time\":20240715T093000\r\n"
                        "RRULE:FREQ=YEARLY;COUNT=2;BYMONTH=1,7;BYMONTHDAY=15\r\n")),
       {1, 7, 2024},
       200,
       {"2024-07-15 08:00", "2025-01-15 09:00"},
       0},
      {"weekdays BYDAY=MO,TU,WE,TH,FR",
       "Europe/Rome",
       vcalendar(vevent("weekdays",
                        "SUMMARY:Lavoro\r\nDTSTART;TZID=Europe/Rome:20240301T090000\r\n"
                        "RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR\r\n")),
       {1, 3, 2024},
       7,
       {"2024-03-01 09:00", "2024-03-04 09:00", "2024-03-05 09:00", "2024-03-06 09:00", "2024-03-07 09:00"},
       0},
      {"an empty DESCRIPTION",
       "Europe/Rome",
       vcalendar(vevent("empty-description", "SUMMARY:Nulla\r\nDESCRIPTION:\r\nDTSTART:20240301T100000Z\r\n")),
       {1, 3, 2024},
       1,
       {"2024-03-01 11:00"},
       0},
      {"VALUE=DATE all-day event",
       "Europe/Rome",
       vcalendar(vevent("all-day",
                        "SUMMARY:Compleanno\r\nDTSTART;VALUE=DATE:20240305\r\nDTEND;VALUE=DATE:20240306\r\n"
                        "RRULE:FREQ=YEARLY\r\n")),
       {1, 3, 2024},
       370,
       {"2024-03-05 00:00", "2025-03-05 00:00"},
       0},
      {"a floating time is the owl's local clock",
       "America/New_York",
       vcalendar(vevent("floating", "SUMMARY:Sveglia\r\nDTSTART:20240301T070000\r\n")),
       {1, 3, 2024},
       1,
       {"2024-03-01 07:00"},
       0},
      {"RECURRENCE-ID moved to another day",
       "Europe/Rome",
       vcalendar(vevent("moved",
                        "SUMMARY:Corso\r\nDTSTART;TZID=Europe/Rome:20240304T180000\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n") +
                 vevent("moved",
                        "SUMMARY:Corso (spostato)\r\nRECURRENCE-ID;TZID=Europe/Rome:20240311T180000\r\n"
                        "DTSTART;TZID=Europe/Rome:20240314T150000\r\n")),
       {1, 3, 2024},
       30,
       {"2024-03-04 18:00", "2024-03-14 15:00", "2024-03-18 18:00"},
       0},
      {"EXDATE on the day daylight saving starts",
       "Europe/Rome",
       vcalendar(vevent("exdate-dst",
                        "SUMMARY:Corsa\r\nDTSTART;TZID=Europe/Rome:20240329T090000\r\nRRULE:FREQ=DAILY\r\n"
                        "EXDATE;TZID=Europe/Rome:20240331T090000\r\n")),
       {29, 3, 2024},
       4,
       {"2024-03-29 09:00", "2024-03-30 09:00", "2024-04-01 09:00"},
       0},
      {"the last Friday of the month, every second month",
       "Europe/Rome",
       vcalendar(vevent("last-friday",
                        "SUMMARY:Cena\r\nDTSTART;TZID=Europe/Rome:20240126T200000\r\n"
                        "RRULE:FREQ=MONTHLY;INTERVAL=2;BYDAY=-1FR;UNTIL=20240731T000000Z\r\n")),
       {1, 1, 2024},
       366,
       {"2024-01-26 20:00", "2024-03-29 20:00", "2024-05-31 20:00", "2024-07-26 20:00"},
       0},
      {"RDATE adds one, STATUS:CANCELLED is never told",
       "Europe/Rome",
       vcalendar(vevent("rdate", "SUMMARY:Visita\r\nDTSTART:20240301T090000Z\r\nRDATE:20240310T090000Z\r\n") +
                 vevent("cancelled", "SUMMARY:Annullato\r\nSTATUS:CANCELLED\r\nDTSTART:20240302T090000Z\r\n")),
       {1, 3, 2024},
       30,
       {"2024-03-01 10:00", "2024-03-10 10:00"},
       0},
      {"a truncated file keeps the whole items before the cut",
       "Europe/Rome",
       "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + vevent("whole", "SUMMARY:Intero\r\nDTSTART:20240301T090000Z\r\n") +
           "BEGIN:VEVENT\r\nUID:cut\r\nDTSTART:20240301T100000Z\r\nSUMMARY:Tronc",
       {1, 3, 2024},
       2,
       {"2024-03-01 10:00"},
       1},
      {"binary garbage",
       "Europe/Rome",
       std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe BEGIN:VCALENDAR", 32),
       {1, 3, 2024},
       2,
       {},
       1},
  };
}

TEST(IcsGolden, FilesThatBrokeOtherProgramsAreReadAsWritten) {
  for (const GoldenCase& c : golden_cases()) {
    SCOPED_TRACE(c.name);
    // Set before reading and kept until the comparison: floating times, all-day dates, the window
    // and wall() all depend on the same local clock.
    const ScopedTimeZone zone(c.zone);
    IcsSource source;
    std::vector<std::string> complaints;
    read_ics_text(c.text, "golden.ics", source, &complaints);
    // EXPECT rather than ASSERT, so a row with the wrong number of complaints still shows its
    // occurrences and the later rows still run.
    EXPECT_EQ(complaints.size(), c.complaints);
    for (const std::string& line : complaints) EXPECT_NE(line.find("golden.ics"), std::string::npos) << line;
    const std::int64_t from = local_at(c.from[0], c.from[1], c.from[2], 0, 0);
    // Adds the days to the calendar date instead of adding 86400 seconds each, so the window ends
    // at local midnight even across a clock change. For the EXDATE row 29 + 4 gives 33 March, read
    // as 2 April: 29, 30 and 31 March and 1 April are looked at, and the excluded 31st is the one
    // absent from starts.
    const std::int64_t to = local_at(c.from[0] + c.days, c.from[1], c.from[2], 0, 0);
    std::vector<std::string> starts;
    for (const IcsItem& item : source.items) {
      for (const IcsOccurrence& o : item.occurrences(from, to, 100)) starts.push_back(wall(o.start));
    }
    // Occurrences are gathered item by item, so a file with several items need not give them in
    // time order. The fields are zero-padded from year down to minute, which makes sorting the
    // texts the same as sorting by time.
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, c.starts);
  }
}

TEST(IcsGolden, TextsAreUnescapedAndShownInLatin1) {
  IcsSource source;
  read_ics_text(vcalendar(vevent("texts",
                                 "SUMMARY:Riunione\\, sala 2\\nPiano 3\r\n"
                                 "DESCRIPTION:Caff\xc3\xa8 \xe2\x98\x95 con Zo\xc3\xab\r\n"
                                 "DTSTART:20240301T090000Z\r\n")),
                "texts.ics", source, nullptr);
  // ASSERT, because the lines below index items[0].
  ASSERT_EQ(source.items.size(), 1u);
  // The stored summary is already unescaped but still UTF-8 with its line break; making it fit for
  // display is left to utf8_to_latin1.
  EXPECT_EQ(source.items[0].summary, "Riunione, sala 2\nPiano 3");
  // With the third argument true the line break comes out as a space, and the limit cuts the
  // result: "Riunione, sala 2" is 16 characters, the space is the 17th and "Pi" fills the 19.
  EXPECT_EQ(utf8_to_latin1(source.items[0].summary, 19, true), "Riunione, sala 2 Pi");
  // Each accented letter goes from two bytes to one, and the three-byte cup sign, which Latin-1
  // lacks, becomes a single question mark rather than three.
  EXPECT_EQ(utf8_to_latin1(source.items[0].description, 100), "Caff\xe8 ? con Zo\xeb");
  // Cut between characters, malformed bytes and control characters made visible.
  EXPECT_EQ(utf8_to_latin1("\xc3\xa8\xc3\xa8\xc3\xa8", 2), "\xe8\xe8");
  // The byte C3 announces a second byte, but "(" cannot be one: the C3 alone becomes "?" and the
  // bracket is kept. The control byte 01 also becomes "?", while the tab becomes a space.
  EXPECT_EQ(utf8_to_latin1("a\xc3(b\x01\tc", 100), "a?(b? c");
}

TEST(IcsGolden, FiveMegabytesOfRepeatingEventsReadAndStayCheap) {
  const ScopedTimeZone zone("Europe/Rome");
  std::string body;
  // The shift binds tighter than the comparison, so events are added until the body reaches 5 x
  // 1048576 bytes.
  for (int i = 0; body.size() < 5u << 20; ++i) {
    char lines[1024];
    // The remainders keep each field in range, and stopping at day 28 makes the date exist in
    // every month. For i = 30 this gives month 7, day 3, 06:30.
    std::snprintf(lines, sizeof lines,
                  "SUMMARY:Evento ripetuto numero %d con un titolo lungo abbastanza\r\n"
                  "DESCRIPTION:Una descrizione di prova per riempire il file fino a cinque megabyte\\, "
                  "con virgole e a capo\\nancora\r\nDTSTART;TZID=Europe/Rome:2020%02d%02dT%02d%02d00\r\n"
                  "RRULE:FREQ=WEEKLY;BYDAY=MO,WE,FR\r\n",
                  i, 1 + i % 12, 1 + i % 28, i % 24, i % 60);
    // A UID of its own for each event, so none is taken for an override of another.
    body += vevent("bulk-" + std::to_string(i), lines);
  }
  IcsSource source;
  std::vector<std::string> complaints;
  const auto t0 = std::chrono::steady_clock::now();
  read_ics_text(vcalendar(body), "bulk.ics", source, &complaints);
  EXPECT_TRUE(complaints.empty());
  // An event takes well under 500 bytes, so 5 MiB must hold more than 10000; fewer would mean that
  // items were lost in reading.
  EXPECT_GE(source.items.size(), 10000u);
  // The next occurrences in 2090, of a rule that never ends: no walk from 2020.
  const std::int64_t far = local_at(1, 1, 2090, 0, 0);
  std::size_t found = 0;
  // Seven days from a local midnight in January, with no clock change inside, hold each weekday
  // once. Asking for up to 4 leaves room for a wrong fourth occurrence to show in the sum.
  for (const IcsItem& item : source.items) found += item.occurrences(far, far + 7 * 86400, 4).size();
  EXPECT_EQ(found, 3 * source.items.size());  // Monday, Wednesday and Friday
  // Covers the reading and the look ahead together, but not the building of the text, which was
  // finished before t0.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(seconds, 30) << "reading and looking 70 years ahead took " << seconds << " s";
}

// ---------------------------------------------------------------------------------------------
// Notices through the calendar's scan

class OtherCalendarNotices : public ::testing::Test {
 protected:
  // The calendar is reached through a function and outlives a single test, so what an earlier test
  // left is dropped before this one starts.
  void SetUp() override {
    calendar().reset();
    calendar().clear();
  }
  // Runs before the fixture's members are destroyed, so the reading of other calendars is stopped
  // while its folder still exists.
  void TearDown() override {
    other_calendars().stop();
    calendar().reset();
  }
  // Binary, so the CRLF line ends reach the disk as given. The name may contain a subfolder, which
  // must already exist.
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir.file(name), std::ios::binary) << text;
  }
  // Used for the first start and again after a stop, with the same folder and state file each
  // time. The order matters: the first reading must be complete before the scan at the end, or the
  // rows would not be there yet.
  void start() {
    other_calendars().start({(dir.path() / "vdir").string()}, dir.file("told").string());
    // A failed ASSERT here leaves only start(); the test body goes on and fails at its own checks.
    ASSERT_TRUE(other_calendars().wait_for_reading(10));
    calendar().set_other_entries(&other_calendars());
    kinds_at(1, 0, 0);  // the scan swaps the reading in
  }
  // The kinds the scan finds at a local time (every minute, one scan each).
  std::vector<NoticeKind> kinds_at(int day, int hour, int minute) {
    // The day is a day of May 2030, the month in which these tests place their events.
    const std::tm now = local_tm_at(static_cast<std::time_t>(local_at(day, 5, 2030, hour, minute)));
    std::vector<NoticeKind> kinds;
    for (const Notice& n : calendar().scan(now, 1)) kinds.push_back(n.kind);
    return kinds;
  }
  ScopedTimeZone zone{"Europe/Rome"};
  ScopedTempDir dir;
};

using Kinds = std::vector<NoticeKind>;

TEST_F(OtherCalendarNotices, AppointmentAlarmAndAllDayAreToldAtTheirMarks) {
  std::filesystem::create_directories(dir.path() / "vdir");
  write("vdir/plain.ics",
        vcalendar(vevent("plain", "SUMMARY:Dentista\r\nDTSTART;TZID=Europe/Rome:20300506T100000\r\n")));
  write("vdir/alarm.ics",
        vcalendar(vevent("alarm",
                         "SUMMARY:Treno\r\nDTSTART;TZID=Europe/Rome:20300506T120000\r\n"
                         "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Treno\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n")));
  write("vdir/day.ics", vcalendar(vevent("day", "SUMMARY:Festa\r\nDTSTART;VALUE=DATE:20300507\r\n")));
  write("vdir/todo.ics",
        vcalendar("BEGIN:VTODO\r\nUID:todo\r\nSUMMARY:Pagare\r\nDUE:20300508T090000Z\r\nEND:VTODO\r\n"));
  start();
  // The to-do counts as a row beside the three events.
  EXPECT_EQ(calendar().row_count(), 4u);
  // 61 minutes before the appointment, one too early for the first notice.
  EXPECT_EQ(kinds_at(6, 8, 59), Kinds{});
  EXPECT_EQ(kinds_at(6, 9, 0), Kinds{NoticeKind::kSixty});
  EXPECT_EQ(kinds_at(6, 9, 30), Kinds{NoticeKind::kThirty});
  EXPECT_EQ(kinds_at(6, 10, 0), Kinds{NoticeKind::kDue});
  // The appointment just told as due is the one in the bubble, and its pointer is what other_info
  // and dismiss take.
  const Event* dentist = calendar().bubble_event();
  ASSERT_NE(dentist, nullptr);
  ASSERT_NE(calendar().other_info(dentist), nullptr);
  const std::tm at_ten = local_tm_at(static_cast<std::time_t>(local_at(6, 5, 2030, 10, 1)));
  // Without the dismissal the appointment would stay owed after its time, as the train does below,
  // and would turn up in the 11:00 and 11:45 scans.
  calendar().dismiss(dentist, at_ten);
  // The alarm's own offset instead of 60 and 30.
  EXPECT_EQ(kinds_at(6, 11, 0), Kinds{});
  // 12:00 less the 15 minutes of TRIGGER:-PT15M.
  EXPECT_EQ(kinds_at(6, 11, 45), Kinds{NoticeKind::kAlarm});
  // The all-day item on its day, from 08:00, and not the day after.
  EXPECT_EQ(kinds_at(6, 23, 59), Kinds{NoticeKind::kDue});  // the train, never dismissed, owed until its day ends
  // Past midnight the undismissed train is no longer owed, and the all-day item has not begun to
  // be told.
  EXPECT_EQ(kinds_at(7, 7, 59), Kinds{});
  EXPECT_EQ(kinds_at(7, 8, 0), Kinds{NoticeKind::kToday});
  EXPECT_EQ(kinds_at(7, 20, 0), Kinds{NoticeKind::kToday});
  // The to-do due at 09:00 UTC, 11:00 here: told like an appointment.
  EXPECT_EQ(kinds_at(8, 9, 0), Kinds{});
  // 60 minutes before 11:00. The scan at 09:00 above was 120 minutes ahead and found nothing.
  EXPECT_EQ(kinds_at(8, 10, 0), Kinds{NoticeKind::kSixty});
  // The dismissal is in the state file: a new start does not tell it again.
  other_calendars().stop();
  std::ifstream told(dir.file("told"));
  // The empty braces are the end-of-stream iterator, so the whole file is read.
  const std::string text((std::istreambuf_iterator<char>(told)), {});
  // A line of the state file is a number, a space and the UID, so the dismissed UID stands between
  // a space and the line end.
  EXPECT_NE(text.find(" plain\n"), std::string::npos) << text;
  start();
  // Five minutes past the appointment it would be told as due if the dismissal had been lost; the
  // train is still 115 minutes away.
  EXPECT_EQ(kinds_at(6, 10, 5), Kinds{});
}

TEST_F(OtherCalendarNotices, AChangedFolderIsSwappedInWithinTwoSeconds) {
  std::filesystem::create_directories(dir.path() / "vdir");
  write("vdir/a.ics", vcalendar(vevent("a", "SUMMARY:Primo\r\nDTSTART:20300506T100000Z\r\n")));
  start();
  ASSERT_EQ(calendar().row_count(), 1u);
  // Taken after the first reading, so that a higher count later shows the new row came with
  // another swap.
  const std::uint64_t swaps = other_calendars().swaps();
  // As vdirsyncer writes: a temporary file renamed into place.
  write("vdir/.b.tmp", vcalendar(vevent("b", "SUMMARY:Secondo\r\nDTSTART:20300507T100000Z\r\n")));
  std::filesystem::rename(dir.file("vdir/.b.tmp"), dir.file("vdir/b.ics"));
  const auto t0 = std::chrono::steady_clock::now();
  // The scan inside the loop is necessary, not just a delay: a finished reading enters the rows
  // only when a scan swaps it in. 1 May is days before both events.
  while (calendar().row_count() < 2 && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(2)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kinds_at(1, 0, 0);
  }
  EXPECT_EQ(calendar().row_count(), 2u);
  EXPECT_GT(other_calendars().swaps(), swaps);
  // Removing a file must be noticed as well as adding one, and its row must go.
  std::filesystem::remove(dir.file("vdir/a.ics"));
  const auto t1 = std::chrono::steady_clock::now();
  while (calendar().row_count() > 1 && std::chrono::steady_clock::now() - t1 < std::chrono::seconds(2)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kinds_at(1, 0, 0);
  }
  // ASSERT, because row(0) is read next.
  ASSERT_EQ(calendar().row_count(), 1u);
  EXPECT_STREQ(calendar().row(0, local_tm_at(0)).name, "Secondo");
}

TEST(OtherCalendarsLimits, RefusedPathsAndPrunedState) {
  ScopedTempDir dir;
  std::vector<std::string> complaints;
  // A FIFO is refused, never waited on; a file over 16 MiB is not read.
  ASSERT_EQ(mkfifo(dir.file("fifo.ics").c_str(), 0600), 0);
  // Opening a FIFO for reading normally waits until someone writes to it, so a lost check would
  // hang the test here instead of failing it.
  EXPECT_TRUE(read_ics_source(dir.file("fifo.ics").string(), &complaints).items.empty());
  // The temporary stream creates the empty file, and the comma then hands its path to resize_file,
  // which makes it one byte longer than the limit without writing 16 MiB.
  std::filesystem::resize_file((std::ofstream(dir.file("big.ics")), dir.file("big.ics")), kMaxIcsFileBytes + 1);
  EXPECT_TRUE(read_ics_source(dir.file("big.ics").string(), &complaints).items.empty());
  // One complaint for each refused path, in the order of the calls, so index 1 is the big file's.
  ASSERT_EQ(complaints.size(), 2u);
  EXPECT_NE(complaints[1].find("16 MiB"), std::string::npos);
  // The state file: bounded, old entries pruned, damaged lines skipped.
  OtherCalendars::Told told = parse_told("# c\n100 old\nx bad\n2000000000 new uid with spaces\n");
  // The comment line and the line that does not begin with a number are dropped, which leaves two
  // entries.
  EXPECT_EQ(told.size(), 2u);
  // The entry at 100 is far older than the given time and goes; the one exactly at that time
  // stays.
  prune_told(told, 2000000000);
  ASSERT_EQ(told.size(), 1u);
  // Only the first space separates number and UID; later ones belong to the UID.
  EXPECT_EQ(told.begin()->second, "new uid with spaces");
  EXPECT_EQ(parse_told(format_told(told)), told);
}

}  // namespace
