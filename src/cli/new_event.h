// The events the terminal's --add, --add-weekly and --add-reminder make, checked as the editor
// limits them (name and description lengths, Latin-1 only), and the line that says what was added.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/event.h"

// An event, or why the arguments make none (one line, without the program's name).
struct MadeEvent {
  std::optional<Event> event;
  std::string error;
};

// Arguments are UTF-8 as the terminal gives them; the event holds Latin-1.
MadeEvent make_appointment(std::string_view name, std::string_view description, std::string_view day,
                           std::string_view time, const std::tm& now);
MadeEvent make_weekly_event(std::string_view name, std::string_view description, std::string_view weekday,
                            std::string_view time, const std::tm& now);
MadeEvent make_reminder(std::string_view name, std::string_view description, std::string_view hours,
                        const std::tm& now);

// The Latin-1 form of a UTF-8 text; nullopt when it holds a character beyond Latin-1, a
// control character, or is no well-formed UTF-8.
std::optional<std::string> strict_latin1(std::string_view utf8);

// When an event falls, in the terminal's words (UTF-8): "lun 21 dic 15:30", "ogni lun 9:05",
// "ogni 2 ore".
std::string schedule_words(const Event& event, const std::tm& now);
// "aggiunto: Dentista, lun 21 dic 15:30" (UTF-8).
std::string added_line(const Event& event, const std::tm& now);
