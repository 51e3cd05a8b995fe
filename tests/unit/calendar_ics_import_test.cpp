// Importing iCalendar items as the owl's own events: the owl's exported form read back as the
// same events, other programs' events in UTC and in their own zones, each kind left out with
// its reason, the texts cut to the editor's fields, and damaged or repeated input.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "calendar/event.h"
#include "calendar/event_editor.h"
#include "calendar/ics_import.h"
#include "support/calendar_time.h"
#include "support/temp_dir.h"

namespace {

std::string vcalendar(const std::string& body) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Pennuzzo Assistant//pennuzzo//IT\r\nCALSCALE:GREGORIAN\r\n"
         "X-WR-CALNAME:Pennuzzo\r\n" +
         body + "END:VCALENDAR\r\n";
}

std::string vevent(const std::string& uid, const std::string& lines) {
  return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20261214T080000Z\r\n" + lines + "END:VEVENT\r\n";
}

std::string display_alarm(const std::string& name, const std::string& trigger) {
  return "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:" + name + "\r\nTRIGGER:" + trigger + "\r\nEND:VALARM\r\n";
}

std::string owl_alarms(const std::string& name) {
  return display_alarm(name, "-PT1H") + display_alarm(name, "-PT30M") + display_alarm(name, "PT0S");
}

const char* const kRomeZone =
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Rome\r\n"
    "BEGIN:DAYLIGHT\r\nTZNAME:CEST\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nDTSTART:19700329T020000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nTZNAME:CET\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nDTSTART:19701025T030000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";

// Monday 14 December 2026, 10:00 on the owl's clock in Rome.
const std::time_t kNow = utc_instant(14, 12, 2026, 9, 0);

// What the owl's exporter writes for an appointment, a weekly event and a reminder.
std::string owl_export() {
  return vcalendar(std::string(kRomeZone) +
                   vevent("pennuzzo-0123456789abcdef",
                          "SUMMARY:Dentista\r\nDESCRIPTION:Portare le lastre\r\n"
                          "DTSTART;TZID=Europe/Rome:20261218T153000\r\nDTEND;TZID=Europe/Rome:20261218T160000\r\n" +
                              owl_alarms("Dentista")) +
                   vevent("pennuzzo-1111222233334444",
                          "SUMMARY:Nuoto\r\nDTSTART;TZID=Europe/Rome:20261216T183000\r\n"
                          "DTEND;TZID=Europe/Rome:20261216T190000\r\nRRULE:FREQ=WEEKLY;BYDAY=WE\r\n" +
                              owl_alarms("Nuoto")) +
                   vevent("pennuzzo-5555666677778888",
                          "SUMMARY:Bere acqua\r\nDTSTART;TZID=Europe/Rome:20261214T113000\r\n"
                          "RRULE:FREQ=HOURLY;INTERVAL=2\r\nX-PENNUZZO-REMIND-HOURS:2\r\n" +
                              display_alarm("Bere acqua", "PT0S")));
}

// The fields an imported event is read by, in one line for comparing.
std::string shown(const Event& e) {
  char line[700];
  if (e.type == kTypeReminder)
    std::snprintf(line, sizeof line, "promemoria [%s] [%s] ogni %d timer %.0f", e.name, e.description, e.remind_every,
                  static_cast<double>(e.remind_timer));
  else if (e.type == kTypeWeekly)
    std::snprintf(line, sizeof line, "settimanale [%s] [%s] wday %d %02d:%02d dal %02d/%02d/%04d", e.name,
                  e.description, e.wday, e.time.hour, e.time.minute, e.date.day, e.date.month, e.date.year);
  else
    std::snprintf(line, sizeof line, "appuntamento [%s] [%s] %02d/%02d/%04d %02d:%02d wday %d", e.name, e.description,
                  e.date.day, e.date.month, e.date.year, e.time.hour, e.time.minute, e.wday);
  return line;
}

std::vector<std::string> shown(const IcsImport& result) {
  std::vector<std::string> lines;
  for (const Event& e : result.events) lines.push_back(shown(e));
  return lines;
}

// Every record as the calendar's file keeps it: texts terminated, fields in range, nothing told.
void expect_sound_records(const IcsImport& result) {
  for (const Event& e : result.events) {
    SCOPED_TRACE(shown(e));
    const std::vector<std::uint8_t> bytes = encode_events(std::span<const Event>(&e, 1));
    EXPECT_TRUE(record_decodes(bytes.data() + kCountSize));
    EXPECT_LE(std::strlen(e.name), kNameLimit);
    EXPECT_LE(std::strlen(e.description), kDescriptionLimit);
    EXPECT_FALSE(e.notified_60 || e.notified_30 || e.notified_due);
  }
}

TEST(IcsImport, TheOwlsOwnExportIsReadBackAsTheSameEvents) {
  const ScopedTimeZone zone("Europe/Rome");
  const IcsImport result = import_ics_text(owl_export(), "pennuzzo.ics", kNow);
  EXPECT_EQ(shown(result), (std::vector<std::string>{
                               "appuntamento [Dentista] [Portare le lastre] 18/12/2026 15:30 wday 5",
                               "settimanale [Nuoto] [] wday 3 18:30 dal 14/12/2026",
                               "promemoria [Bere acqua] [] ogni 1 timer 0",
                           }));
  EXPECT_TRUE(result.skipped.empty()) << result.skipped.front();
  EXPECT_TRUE(result.complaints.empty()) << result.complaints.front();
  expect_sound_records(result);
}

TEST(IcsImport, OtherProgramsEventsAreMovedToTheOwlsClock) {
  const ScopedTimeZone zone("Europe/Rome");
  const std::string text = vcalendar(
      // Google writes UTC; Thunderbird a zone name, here without its VTIMEZONE.
      vevent("abc123@google.com", "SUMMARY:Call\r\nDTSTART:20261220T090000Z\r\nDTEND:20261220T100000Z\r\n") +
      vevent("tb-1", "SUMMARY:Volo\r\nDTSTART;TZID=America/New_York:20261221T220000\r\n") +
      vevent("tb-2", "SUMMARY:Estate\r\nDTSTART;TZID=America/New_York:20270715T090000\r\n") +
      // Wednesday 22:00 in New York is Thursday 04:00 in Rome.
      vevent("tb-3",
             "SUMMARY:Sync\r\nDTSTART;TZID=America/New_York:20261216T220000\r\n"
             "RRULE:FREQ=WEEKLY;WKST=MO\r\n") +
      vevent("floating", "SUMMARY:Sveglia\r\nDTSTART:20261215T070000\r\n") +
      // A start on a Monday is no repeat of a rule on Fridays.
      vevent("off-rule", "SUMMARY:Yoga\r\nDTSTART:20261221T170000Z\r\nRRULE:FREQ=WEEKLY;BYDAY=FR\r\n"));
  const IcsImport result = import_ics_text(text, "altri.ics", kNow);
  EXPECT_EQ(shown(result), (std::vector<std::string>{
                               "appuntamento [Call] [] 20/12/2026 10:00 wday 0",
                               "appuntamento [Volo] [] 22/12/2026 04:00 wday 2",
                               "appuntamento [Estate] [] 15/07/2027 15:00 wday 4",
                               "settimanale [Sync] [] wday 4 04:00 dal 14/12/2026",
                               "appuntamento [Sveglia] [] 15/12/2026 07:00 wday 2",
                               "settimanale [Yoga] [] wday 5 18:00 dal 14/12/2026",
                           }));
  EXPECT_TRUE(result.skipped.empty()) << result.skipped.front();
  expect_sound_records(result);
}

struct RefusedCase {
  const char* summary;
  std::string item;    // the component, its SUMMARY added
  const char* reason;  // what its line says after the summary
};

std::vector<RefusedCase> refused_cases() {
  const std::string future = "DTSTART;TZID=Europe/Rome:20261216T090000\r\n";
  const auto event = [&](const std::string& lines) { return "BEGIN:VEVENT\r\nUID:x\r\n" + lines + "END:VEVENT\r\n"; };
  return {
      {"Mensile", event(future + "RRULE:FREQ=MONTHLY\r\n"),
       "si ripete ogni mese; si importano solo le ripetizioni settimanali"},
      {"Ogni giorno", event(future + "RRULE:FREQ=DAILY;COUNT=3\r\n"),
       "si ripete ogni giorno; si importano solo le ripetizioni settimanali"},
      {"Quindicinale", event(future + "RRULE:FREQ=WEEKLY;INTERVAL=2\r\n"), "si ripete ogni 2 settimane"},
      {"Palestra", event(future + "RRULE:FREQ=WEEKLY;BYDAY=MO,WE,FR\r\n"), "si ripete in 3 giorni della settimana"},
      {"Corso", event(future + "RRULE:FREQ=WEEKLY;COUNT=10\r\n"), "la ripetizione settimanale ha una fine"},
      {"Corso fino", event(future + "RRULE:FREQ=WEEKLY;UNTIL=20270601T000000Z\r\n"),
       "la ripetizione settimanale ha una fine"},
      {"Solo a gennaio", event(future + "RRULE:FREQ=WEEKLY;BYMONTH=1\r\n"),
       "si ripete settimanalmente con una regola particolare"},
      {"Ieri", event("DTSTART:20261213T090000Z\r\n"), "è già passato"},
      {"Ferie", event("DTSTART;VALUE=DATE:20261221\r\nDTEND;VALUE=DATE:20261222\r\n"), "dura tutto il giorno"},
      {"Comprare pane", "BEGIN:VTODO\r\nUID:t\r\nDUE:20261216T090000Z\r\nEND:VTODO\r\n",
       "è un'attività, non un evento"},
      {"Da fare", "BEGIN:VTODO\r\nUID:t\r\nEND:VTODO\r\n", "è un'attività, non un evento"},
      {"Annullato", event(future + "STATUS:CANCELLED\r\n"), "è annullato"},
      {"Con EXDATE", event(future + "RRULE:FREQ=WEEKLY\r\nEXDATE;TZID=Europe/Rome:20261223T090000\r\n"),
       "ha eccezioni (EXDATE o RECURRENCE-ID)"},
      {"Spostato",
       event(future + "RRULE:FREQ=WEEKLY\r\n") +
           event("SUMMARY:Spostato\r\nRECURRENCE-ID;TZID=Europe/Rome:20261223T090000\r\n"
                 "DTSTART;TZID=Europe/Rome:20261224T090000\r\n"),
       "ha eccezioni (EXDATE o RECURRENCE-ID)"},
      {"Solo spostamento",
       event("RECURRENCE-ID;TZID=Europe/Rome:20261223T090000\r\nDTSTART;TZID=Europe/Rome:20261224T090000\r\n"),
       "ha eccezioni (EXDATE o RECURRENCE-ID)"},
      {"Due volte", event(future + "RDATE:20261230T090000Z\r\n"), "ha date aggiuntive (RDATE)"},
      {"Senza inizio", event(""), "non ha un inizio"},
      {"Ogni 5 ore", event(future + "RRULE:FREQ=HOURLY;INTERVAL=5\r\nX-PENNUZZO-REMIND-HOURS:5\r\n"),
       "ha un intervallo di promemoria non valido"},
  };
}

TEST(IcsImport, EachItemLeftOutIsListedWithItsReason) {
  const ScopedTimeZone zone("Europe/Rome");
  for (const RefusedCase& c : refused_cases()) {
    SCOPED_TRACE(c.summary);
    std::string item = c.item;
    item.insert(item.find("\r\n") + 2, std::string("SUMMARY:") + c.summary + "\r\n");
    const IcsImport result = import_ics_text(vcalendar(std::string(kRomeZone) + item), "altri.ics", kNow);
    EXPECT_TRUE(result.events.empty());
    EXPECT_EQ(result.skipped, std::vector<std::string>{std::string("\"") + c.summary + "\": " + c.reason});
  }
}

TEST(IcsImport, LongTextsAreCutToTheEditorsFields) {
  const ScopedTimeZone zone("Europe/Rome");
  // 40 characters, 47 bytes of UTF-8.
  const std::string summary = "Caff\xc3\xa8 in citt\xc3\xa0 con Zo\xc3\xab No\xc3\xa8 e Niccol\xc3\xb2 gi\xc3\xb9";
  const std::string when = "DTSTART:20261220T090000Z\r\n";
  const std::string text =
      vcalendar(vevent("long", "SUMMARY:" + summary + "\r\nDESCRIPTION:Al bar\\nin piazza \xe2\x98\x95\r\n" + when) +
                vevent("huge", "SUMMARY:Tanto testo\r\nDESCRIPTION:" + std::string(500, 'x') + "\r\n" + when) +
                vevent("just-name", "SUMMARY:" + summary + "\r\n" + when) + vevent("unnamed", "SUMMARY:  \r\n" + when) +
                vevent("no-summary", when) + vevent("cut-at-space", "SUMMARY:Appuntamento con il medico\r\n" + when));
  const IcsImport result = import_ics_text(text, "lunghi.ics", kNow);
  ASSERT_EQ(result.events.size(), 5u);  // the two without a summary are the same event
  EXPECT_STREQ(result.events[0].name, "Caff\xe8 in citt\xe0 co");
  EXPECT_STREQ(result.events[0].description, "n Zo\xeb No\xe8 e Niccol\xf2 gi\xf9 - Al bar in piazza ?");
  EXPECT_STREQ(result.events[1].name, "Tanto testo");
  EXPECT_EQ(std::string(result.events[1].description), std::string(kDescriptionLimit, 'x'));
  EXPECT_STREQ(result.events[2].description, "n Zo\xeb No\xe8 e Niccol\xf2 gi\xf9");
  EXPECT_STREQ(result.events[3].name, "senza nome");
  EXPECT_STREQ(result.events[4].name, "Appuntamento con");
  EXPECT_STREQ(result.events[4].description, "il medico");
  expect_sound_records(result);
}

TEST(IcsImport, AnItemRepeatedInTheTextIsImportedOnce) {
  const ScopedTimeZone zone("Europe/Rome");
  const std::string twice = owl_export() + owl_export();
  // The same event under another UID (another program's copy of it) is also the same event.
  const std::string copy = vcalendar(vevent("copy-elsewhere",
                                            "SUMMARY:Dentista\r\nDESCRIPTION:Portare le lastre\r\n"
                                            "DTSTART:20261218T143000Z\r\n"));
  const IcsImport result = import_ics_text(twice + copy, "doppio.ics", kNow);
  EXPECT_EQ(shown(result), shown(import_ics_text(owl_export(), "pennuzzo.ics", kNow)));
  EXPECT_EQ(result.events.size(), 3u);
}

TEST(IcsImport, DamagedFilesAreNamedAndTheirWholeItemsKept) {
  const ScopedTimeZone zone("Europe/Rome");
  const std::string cut = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" +
                          vevent("whole", "SUMMARY:Intero\r\nDTSTART:20261220T090000Z\r\n") +
                          "BEGIN:VEVENT\r\nUID:cut\r\nDTSTART:20261221T100000Z\r\nSUMMARY:Tronc";
  const IcsImport damaged = import_ics_text(cut, "tagliato.ics", kNow);
  EXPECT_EQ(shown(damaged), std::vector<std::string>{"appuntamento [Intero] [] 20/12/2026 10:00 wday 0"});
  ASSERT_EQ(damaged.complaints.size(), 1u);
  EXPECT_NE(damaged.complaints[0].find("tagliato.ics"), std::string::npos) << damaged.complaints[0];

  const IcsImport garbage = import_ics_text(std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), "foto.ics", kNow);
  EXPECT_TRUE(garbage.events.empty());
  EXPECT_EQ(garbage.complaints.size(), 1u);
}

TEST(IcsImport, FilesAreReadAndRefusedAsOtherCalendarsAre) {
  const ScopedTimeZone zone("Europe/Rome");
  const ScopedTempDir dir;
  const std::string path = dir.file("export.ics").string();
  std::ofstream(path, std::ios::binary) << owl_export();
  EXPECT_EQ(import_ics_file(path, kNow).events.size(), 3u);

  const std::string fifo = dir.file("pipe.ics").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& refused : {fifo, dir.file("missing.ics").string(), std::string("/dev/zero")}) {
    SCOPED_TRACE(refused);
    const IcsImport result = import_ics_file(refused, kNow);
    EXPECT_TRUE(result.events.empty());
    ASSERT_EQ(result.complaints.size(), 1u);
    EXPECT_NE(result.complaints[0].find(refused), std::string::npos) << result.complaints[0];
  }
}

}  // namespace
