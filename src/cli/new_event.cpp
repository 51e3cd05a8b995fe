// Events made from the terminal's arguments, refused with the reason where the editor could
// not have made them.
#include "cli/new_event.h"

#include <cstring>

#include "calendar/event_editor.h"
#include "calendar/notices.h"
#include "cli/when.h"
#include "platform/text_encoding.h"

namespace {

// Each maker reads the typed words for when, then has put_texts check the texts and fill the
// record, and sets the type and schedule fields last. The first check that fails ends the work
// with a one-line reason, so a MadeEvent holds either an event or an error to print. Nothing is
// stored here: the caller delivers the event. schedule_words and added_line go the other way and
// turn a finished record back into UTF-8.
bool is_control(unsigned char c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); }

// The name and description checked and put in the record; the reason when they do not fit.
std::string put_texts(Event& event, std::string_view name, std::string_view description) {
  const std::optional<std::string> name_latin1 = strict_latin1(name);
  if (!name_latin1) return "the name holds a character the calendar cannot keep (only Latin-1 letters and signs)";
  if (name_latin1->empty()) return "the name is empty";
  // Latin-1 has one byte per character, so the size is the count of characters: "è" counts once
  // here although it takes two bytes in UTF-8.
  if (name_latin1->size() > kNameLimit)
    return "the name \"" + std::string(name) + "\" is longer than " + std::to_string(kNameLimit) + " characters";
  const std::optional<std::string> description_latin1 = strict_latin1(description);
  if (!description_latin1)
    return "the description holds a character the calendar cannot keep (only Latin-1 letters and signs)";
  // An empty description passes, unlike an empty name.
  if (description_latin1->size() > kDescriptionLimit)
    return "the description is longer than " + std::to_string(kDescriptionLimit) + " characters";
  // Both lengths were checked above. Only the text's own bytes are copied, without a terminator,
  // so the bytes after them stay as Event's constructor left them.
  std::memcpy(event.name, name_latin1->data(), name_latin1->size());
  std::memcpy(event.description, description_latin1->data(), description_latin1->size());
  return "";
}

MadeEvent refused(std::string why) { return {std::nullopt, std::move(why)}; }

const std::string kTimeForm = " is no time of day (such as 15:30 or 9:05)";

}  // namespace

std::optional<std::string> strict_latin1(std::string_view utf8) {
  std::string latin1 = utf8_to_latin1(utf8);
  // Converting back and comparing finds every loss: "€" is not in Latin-1 and does not come back
  // as itself, while a '?' the user typed does.
  if (latin1_to_utf8(latin1) != utf8) return std::nullopt;  // '?' stood in for something
  for (char c : latin1)
    if (is_control(static_cast<unsigned char>(c))) return std::nullopt;
  return latin1;
}

MadeEvent make_appointment(std::string_view name, std::string_view description, std::string_view day,
                           std::string_view time, const std::tm& now) {
  // The time is read before the day because parse_day needs it to decide whether today's weekday
  // name means today or a week from now.
  const std::optional<Time> at = parse_time_of_day(time);
  if (!at) return refused("\"" + std::string(time) + "\"" + kTimeForm);
  const std::optional<Date> date = parse_day(day, *at, now);
  if (!date)
    return refused("\"" + std::string(day) + "\" is no date (such as 2026-12-21, oggi, domani or a weekday: lunedì)");
  // This stops past ISO dates and "oggi" with an hour already gone. A weekday name does not fail
  // here, as parse_day has moved it a week on.
  if (!still_to_come(*date, *at, now))
    return refused(std::string(day) + " " + std::string(time) + " has already passed");
  Event event(now);
  if (std::string why = put_texts(event, name, description); !why.empty()) return refused(why);
  event.type = kTypeAppointment;
  event.date = *date;
  event.time = *at;
  event.wday = weekday_of(*date);
  return {event, ""};
}

MadeEvent make_weekly_event(std::string_view name, std::string_view description, std::string_view weekday,
                            std::string_view time, const std::tm& now) {
  const std::optional<int> wday = parse_weekday(weekday);
  if (!wday) return refused("\"" + std::string(weekday) + "\" is no weekday (lunedì, lun, ... domenica, dom)");
  const std::optional<Time> at = parse_time_of_day(time);
  if (!at) return refused("\"" + std::string(time) + "\"" + kTimeForm);
  Event event(now);
  if (std::string why = put_texts(event, name, description); !why.empty()) return refused(why);
  event.type = kTypeWeekly;
  event.wday = *wday;
  event.time = *at;
  // This comes after the weekday and time are set, as the record and `now` are all it is given to
  // work from.
  arm_weekly_from_today(event, now);  // told from today on, as the editor sets one up
  return {event, ""};
}

MadeEvent make_reminder(std::string_view name, std::string_view description, std::string_view hours,
                        const std::tm& now) {
  const std::optional<int> every = parse_reminder_hours(hours);
  if (!every) return refused("\"" + std::string(hours) + "\" is no reminder interval (1, 2 or 3 hours)");
  Event event(now);
  if (std::string why = put_texts(event, name, description); !why.empty()) return refused(why);
  event.type = kTypeReminder;
  // The record keeps the hours less one: "2" is stored as 1, and interval_words adds the one back.
  event.remind_every = *every;
  return {event, ""};
}

std::string schedule_words(const Event& event, const std::tm& now) {
  switch (event.type) {
    case kTypeAppointment: return day_words(event.date, now) + " " + time_words(event.time);
    case kTypeWeekly: return std::string("ogni ") + GetWdayStr(event.wday) + " " + time_words(event.time);
    case kTypeReminder: return interval_words(event.remind_every);
    default: return "";
  }
}

std::string added_line(const Event& event, const std::tm& now) {
  // strnlen stops at the array's end, so a name that fills it without a terminator is still read
  // within bounds.
  const std::string name(event.name, strnlen(event.name, sizeof event.name));
  return "aggiunto: " + latin1_to_utf8(name) + ", " + schedule_words(event, now);
}
