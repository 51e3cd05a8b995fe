// The inbox between the terminal and a running owl: requests and answers read back as written,
// and anything damaged, foreign or too large refused; events delivered into a calendar,
// skipping those it holds already when asked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/event.h"
#include "cli/inbox.h"
#include "support/calendar_time.h"

namespace {

// Covers the byte format of requests, the text format of answers, the rule for when two events
// count as the same, and the delivery of events into a Calendar. Requests and answers are encoded,
// decoded and compared, then damaged one way at a time to see them refused. The sameness rule
// matters to delivery: with skipping on, add_to_calendar counts an event the calendar already
// holds as known and does not add it again.
Event named(const char* name, int type) {
  Event e;
  std::strncpy(e.name, name, sizeof e.name - 1);
  e.type = type;
  e.date = {21, 12, 2026};
  e.time = {15, 30};
  // 21 December 2026 is a Monday, so wday agrees with the date, and a test can turn the event into
  // a weekly one by changing its type alone.
  e.wday = 1;
  e.notified_60 = e.notified_30 = e.notified_due = false;
  return e;
}

TEST(InboxRequest, ReadsBackAsWritten) {
  Event weekly = named("Yoga", kTypeWeekly);
  std::strcpy(weekly.description, "tappetino \xe8");
  const InboxRequest request{{named("Dentista", kTypeAppointment), weekly}, true};
  std::string why;
  const std::optional<InboxRequest> back = decode_request(encode_request(request), &why);
  ASSERT_TRUE(back) << why;
  EXPECT_TRUE(back->skip_known);
  ASSERT_EQ(back->events.size(), 2u);
  // Comparing the encoded bytes covers whatever the record stores, without naming each field here.
  EXPECT_EQ(encode_events(back->events), encode_events(request.events)) << "every field as it was";
  const std::optional<InboxRequest> plain = decode_request(encode_request({{weekly}, false}), &why);
  ASSERT_TRUE(plain) << why;
  EXPECT_FALSE(plain->skip_known);
}

TEST(InboxRequest, DamagedOrForeignBytesAreRefused) {
  const std::vector<std::uint8_t> good = encode_request({{named("Dentista", kTypeAppointment)}, false});
  // Each call changes a fresh copy of the good request, so a case carries just its own damage and
  // a refusal can't come from an earlier one.
  auto changed = [&](auto change) {
    std::vector<std::uint8_t> bytes = good;
    change(bytes);
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // The cases go through the layout in order: header, count, then records. The count has to agree
  // with the bytes that follow in both directions, so it is tried with a record too few and with
  // one too many.
  const Case cases[] = {
      {"empty", {}},
      {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + kRequestHeaderSize)},
      {"cut inside a record", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
      {"another program's", changed([](auto& b) { b[0] = 'X'; })},
      {"another version", changed([](auto& b) { b[8] = 2; })},
      {"an unknown flag", changed([](auto& b) { b[9] = 4; })},
      {"a count that says two", changed([](auto& b) { b[kRequestHeaderSize] = 2; })},
      {"a type no event has", changed([](auto& b) { b[kRequestHeaderSize + kCountSize + 556] = 7; })},
      {"a name without its end",
       changed([](auto& b) { std::memset(b.data() + kRequestHeaderSize + kCountSize, 'a', 20); })},
      {"a record more than it counts",
       changed([](auto& b) { b.insert(b.end(), b.end() - kEventRecordSize, b.end()); })},
      {"over the size cap", std::vector<std::uint8_t>(kMaxRequestBytes + 1)},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(decode_request(c.bytes, &why)) << c.what;
    // A refusal has to give its reason as well, since an empty result alone doesn't say what was
    // wrong.
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

TEST(InboxAnswer, ReadsBackAsWrittenAndRefusesWhatIsNone) {
  // The values are added, known, saved, full and refused, in that order: a delivery that was
  // saved, a full calendar, and a request turned down with a reason.
  const InboxAnswer answers[] = {{3, 1, true, false, ""}, {0, 0, false, true, ""}, {0, 0, false, false, "damaged"}};
  for (const InboxAnswer& answer : answers) {
    const std::optional<InboxAnswer> back = decode_answer(encode_answer(answer));
    ASSERT_TRUE(back) << encode_answer(answer);
    EXPECT_EQ(back->added, answer.added);
    EXPECT_EQ(back->known, answer.known);
    EXPECT_EQ(back->saved, answer.saved);
    EXPECT_EQ(back->full, answer.full);
    EXPECT_EQ(back->refused, answer.refused);
  }
  // Dropping only the last byte must already be enough for a refusal, so that an answer read while
  // incomplete is not taken for a whole one.
  const std::string whole = encode_answer({3, 1, true, false, ""});
  for (const std::string& bad :
       {std::string(), whole.substr(0, whole.size() - 1), std::string("pennuzzo-answer\nadded 1\n"),
        std::string("pennuzzo-answer\nadded x\nknown 0\nsaved yes\n"),
        std::string("pennuzzo-answer\nadded 1\nknown 0\nsaved maybe\n"), std::string("hello\n")})
    EXPECT_FALSE(decode_answer(bad)) << bad;
}

// same_event_content, checked against the key that repeats of an import and UIDs are made from.
bool same(const Event& a, const Event& b) {
  // The key must be equal exactly when the content is. A field added to one and not to the other
  // shows up here as soon as a test varies it.
  const bool same_content = same_event_content(a, b);
  EXPECT_EQ(event_content_key(a) == event_content_key(b), same_content) << a.name << " / " << b.name;
  return same_content;
}

TEST(SameEventContent, TypeNameDescriptionAndScheduleDecide) {
  const Event appointment = named("Dentista", kTypeAppointment);
  Event told = appointment;
  // The notified flags and remind_timer change as an event is told. If they counted, an event
  // would stop matching its own copy after the first notice.
  told.notified_60 = told.notified_30 = true;
  told.remind_timer = 99;
  EXPECT_TRUE(same(appointment, told)) << "what was told is no part of it";
  Event later = appointment;
  later.time.minute = 31;
  EXPECT_FALSE(same(appointment, later));
  Event other_day = appointment;
  other_day.date.day = 22;
  EXPECT_FALSE(same(appointment, other_day));
  Event described = appointment;
  std::strcpy(described.description, "porta la tessera");
  EXPECT_FALSE(same(appointment, described));
  Event weekly = appointment;
  weekly.type = kTypeWeekly;
  EXPECT_FALSE(same(appointment, weekly));
  Event weekly_told = weekly;
  // For a weekly event wday and the time decide, so moving the date a week on, from the 21st to
  // the 28th, changes nothing, while another wday does.
  weekly_told.date = {28, 12, 2026};  // a weekly event's date records what was told
  weekly_told.notified_due = true;
  EXPECT_TRUE(same(weekly, weekly_told));
  Event weekly_tuesday = weekly;
  weekly_tuesday.wday = 2;
  EXPECT_FALSE(same(weekly, weekly_tuesday));
  Event reminder = named("Acqua", kTypeReminder);
  Event reminder_other_time = reminder;
  // A reminder goes by its interval: the hour is ignored, and remind_every makes the difference.
  reminder_other_time.time.hour = 3;
  EXPECT_TRUE(same(reminder, reminder_other_time));
  reminder_other_time.remind_every = 2;
  EXPECT_FALSE(same(reminder, reminder_other_time));
}

TEST(AddToCalendar, KnownEventsAreSkippedOnlyWhenAsked) {
  Calendar calendar;
  calendar.set_events({named("Dentista", kTypeAppointment)});
  Event later = named("Dentista", kTypeAppointment);
  later.time.hour = 16;
  // One event the calendar holds, one new, and a copy of the new one. The copy is recognised only
  // if each event is compared with those added earlier in the same delivery, not just with what
  // was there at the start.
  const std::vector<Event> incoming = {named("Dentista", kTypeAppointment), later, later};
  const InboxAnswer skipping = add_to_calendar(calendar, incoming, true);
  EXPECT_EQ(skipping.added, 1u);
  EXPECT_EQ(skipping.known, 2u) << "the one held before, and the second copy of the new one";
  EXPECT_EQ(calendar.size(), 2u);
  const InboxAnswer again = add_to_calendar(calendar, incoming, true);
  EXPECT_EQ(again.added, 0u) << "delivering the same events twice adds nothing the second time";
  EXPECT_EQ(again.known, 3u);
  const InboxAnswer plain = add_to_calendar(calendar, incoming, false);
  // Without skipping, all three go in, repeats included: 2 held and 3 added make 5.
  EXPECT_EQ(plain.added, 3u);
  EXPECT_EQ(calendar.size(), 5u);
  EXPECT_FALSE(plain.full);
}

}  // namespace
