// The terminal commands: arguments read into one command, then run against the user's
// calendar. Writing goes through delivery.h, so never behind a running owl's back; reading
// (--list, --export) takes database.bin as it is on disk, which is always whole.
#include "cli/terminal.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/event_store.h"
#include "calendar/ics_calendar.h"
#include "calendar/ics_export.h"
#include "calendar/ics_import.h"
#include "calendar/notices.h"
#include "cli/agenda.h"
#include "cli/delivery.h"
#include "cli/new_event.h"
#include "cli/user_folders.h"
#include "platform/atomic_file.h"
#include "platform/local_time.h"
#include "platform/program_settings.h"
#include "platform/text_encoding.h"

namespace {

// run_terminal_command checks whether a terminal option is present, has read_command turn the
// arguments into one TerminalCommand, finds the user's folders and passes the command to the run_
// function for its kind. Those functions return the process's exit status, print results on stdout
// and send complaints to stderr. Adding and importing build events and hand them to deliver;
// listing and exporting start from read_own_events. The folders have to be found first, because
// the settings and the path of the database are used from then on.
enum class Command { kNone, kAdd, kAddWeekly, kAddReminder, kList, kExport, kImport };

// `values` counts the arguments an option must have. The optional number after --list is not
// counted and is handled in read_command.
struct CommandSpec {
  const char* option;
  Command command;
  int values;  // arguments after the option
};
// Options are compared whole, so "--add" does not match "--add-weekly" and the order of rows is
// free. A new row also needs its case in run_terminal_command.
constexpr CommandSpec kCommands[] = {{"--add", Command::kAdd, 3},
                                     {"--add-weekly", Command::kAddWeekly, 3},
                                     {"--add-reminder", Command::kAddReminder, 2},
                                     {"--list", Command::kList, 0},
                                     {"--export", Command::kExport, 1},
                                     {"--import", Command::kImport, 1}};

// `values` holds the arguments in the order typed, exactly as many as the option's row asks for,
// so the run_ functions index it without checking. The optionals tell an option left out from one
// given an empty text.
struct TerminalCommand {
  Command command = Command::kNone;
  const char* option = "";
  std::vector<std::string> values;
  std::optional<std::string> description;
  std::optional<std::string> days;
  std::vector<std::string> calendars;
};

// The result points into the constant table, so it stays valid for the whole run; null means the
// argument is no command.
const CommandSpec* command_spec(const char* argument) {
  for (const CommandSpec& spec : kCommands)
    if (!std::strcmp(argument, spec.option)) return &spec;
  return nullptr;
}

// --description counts although it is no command, so that on its own it is refused instead of
// starting the owl. --calendar does not count, so with it alone the owl starts as usual.
bool names_terminal_command(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (command_spec(argv[i]) || !std::strcmp(argv[i], "--description")) return true;
  return false;
}

bool is_number(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

int bad_arguments(const std::string& why) {
  std::fprintf(stderr, "pennuzzo: %s (see pennuzzo --help)\n", why.c_str());
  return kTerminalBadArguments;
}

// The command line as one command; the reason (one line) when it is none.
std::optional<TerminalCommand> read_command(int argc, char** argv, std::string* why) {
  TerminalCommand command;
  // Each branch moves `i` to the last argument it used, and the loop steps past it. For "--add
  // Dentista 2026-12-21 15:30 --description x", `i` goes from 1 to 4 while the values are taken,
  // and the next round begins at 5 with --description.
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (const CommandSpec* spec = command_spec(argument)) {
      // The same command given twice is refused here too.
      if (command.command != Command::kNone) {
        *why = std::string(argument) + " after " + command.option + ": one command at a time";
        return std::nullopt;
      }
      // argc - 1 - i is how many arguments follow this one. With "--add Dentista oggi", argc is 4
      // and i is 1, which leaves 2 where 3 are needed. Checking first keeps the ++i below within
      // argv.
      if (argc - 1 - i < spec->values) {
        *why = std::string(argument) + " needs " + std::to_string(spec->values) + " values";
        return std::nullopt;
      }
      command.command = spec->command;
      command.option = spec->option;
      // Values are taken whatever they look like, so a name may itself begin with "--".
      for (int v = 0; v < spec->values; ++v) command.values.emplace_back(argv[++i]);
      // Only an argument made wholly of digits is taken as the days; anything else stays for the
      // next round to read as an option.
      if (spec->command == Command::kList && i + 1 < argc && is_number(argv[i + 1])) command.days = argv[++i];
    } else if (!std::strcmp(argument, "--description") || !std::strcmp(argument, "--calendar")) {
      if (i + 1 >= argc) {
        *why = std::string("missing value for ") + argument;
        return std::nullopt;
      }
      // The character after the two dashes tells the two options apart. A repeated --description
      // replaces the earlier one, while --calendar adds to the list.
      if (argument[2] == 'd') command.description = argv[++i];
      else command.calendars.emplace_back(argv[++i]);
    } else {
      *why = std::string("unknown option \"") + argument + "\" for a terminal command";
      return std::nullopt;
    }
  }
  // This waits until the loop is over because --description may stand before the command it
  // belongs to.
  const bool adds = command.command == Command::kAdd || command.command == Command::kAddWeekly ||
                    command.command == Command::kAddReminder;
  if (command.description && !adds) {
    *why = "--description goes with --add, --add-weekly or --add-reminder";
    return std::nullopt;
  }
  return command;
}

void print_line(const std::string& line) { std::printf("%s\n", line.c_str()); }

void complain(const std::string& line) { std::fprintf(stderr, "pennuzzo: %s\n", line.c_str()); }

// database.bin as it is on disk, without its lock: it is replaced whole, never written in place.
std::optional<std::vector<Event>> read_own_events() {
  const std::string path = database_file();
  std::string why, damage;
  const std::optional<std::list<Event>> events = read_events_file(path, &why, &damage);
  // No list means the file could not be read and the command ends. Damage together with a list is
  // only a warning, and the command goes on with the events that were whole.
  if (!events) {
    complain(path + ": " + why);
    return std::nullopt;
  }
  if (!damage.empty())
    complain(path + ": " + damage + "; listing the " + std::to_string(events->size()) + " whole events");
  return std::vector<Event>(events->begin(), events->end());
}

int deliver(const std::vector<Event>& events, bool skip_known, Delivery* out) {
  *out = deliver_events(events, skip_known);
  if (!out->error.empty()) complain(out->error);
  if (out->answer.full) complain("the calendar holds as many events as it may keep; the rest were not added");
  // A full calendar counts as a failure even when some of the events went in. `out` is filled in
  // either case.
  return out->error.empty() && !out->answer.full ? kTerminalDone : kTerminalFailed;
}

int run_add(const TerminalCommand& command) {
  // One reading of the clock serves both the checks and the printed line, so they cannot disagree
  // when midnight passes between them.
  const std::tm now = local_time_now();
  const std::string description = command.description.value_or("");
  const std::vector<std::string>& v = command.values;
  MadeEvent made;
  switch (command.command) {
    case Command::kAdd: made = make_appointment(v[0], description, v[1], v[2], now); break;
    case Command::kAddWeekly: made = make_weekly_event(v[0], description, v[1], v[2], now); break;
    // run_terminal_command sends only the three adding commands here, so the default is
    // --add-reminder, which has two values.
    default: made = make_reminder(v[0], description, v[1], now); break;
  }
  if (!made.event) return bad_arguments(std::string(command.option) + ": " + made.error);
  Delivery delivery;
  const int status = deliver({*made.event}, false, &delivery);
  if (status == kTerminalDone) print_line(added_line(*made.event, now));
  return status;
}

int run_list(const TerminalCommand& command) {
  int days = kDefaultAgendaDays;
  if (command.days) {
    // read_command let only digits through, and anything longer than three is turned to 0 before
    // std::stoi could overflow and throw. The range check then refuses 0, so "12345" gets the same
    // message as "0".
    days = command.days->size() > 3 ? 0 : std::stoi(*command.days);
    if (days < 1 || days > kMostAgendaDays)
      return bad_arguments("--list " + *command.days + ": the days are 1 to " + std::to_string(kMostAgendaDays));
  }
  const std::optional<std::vector<Event>> own = read_own_events();
  if (!own) return kTerminalFailed;
  std::vector<IcsSource> others;
  std::vector<std::string> complaints;
  for (const std::string& path : other_calendar_paths(command.calendars))
    others.push_back(read_ics_source(path, &complaints));
  // Complaints about other calendars do not stop the listing, whereas an unreadable calendar of
  // the user's own has already ended it.
  for (const std::string& line : complaints) complain(line);
  for (const std::string& line : agenda_lines(*own, others, local_time_now(), days)) print_line(line);
  return kTerminalDone;
}

int run_export(const TerminalCommand& command) {
  const std::optional<std::vector<Event>> own = read_own_events();
  if (!own) return kTerminalFailed;
  const std::string text = export_ics(*own, std::time(nullptr));
  const std::string& file = command.values[0];
  // "-" stands for stdout. No summary is printed in this case, so the output holds the calendar
  // text alone and can be piped.
  if (file == "-") {
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushing now lets a failure to write the buffered text show in the exit status.
    return std::fflush(stdout) == 0 ? kTerminalDone : kTerminalFailed;
  }
  std::string why;
  // Mode 0600 lets only the file's owner read and write it.
  if (!write_file_atomically(file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, 0600, &why)) {
    complain("cannot write " + file + ": " + why);
    return kTerminalFailed;
  }
  print_line("esportati " + std::to_string(own->size()) + " eventi in " + file);
  return kTerminalDone;
}

int run_import(const TerminalCommand& command) {
  const std::string& file = command.values[0];
  const std::tm now = local_time_now();
  IcsImport imported = import_ics_file(file, std::time(nullptr));
  for (const std::string& line : imported.complaints) complain(line);
  // The import fails at once only when there are complaints and nothing was found, neither events
  // nor skipped entries. A file that simply holds no events goes on to the summary.
  if (imported.events.empty() && imported.skipped.empty() && !imported.complaints.empty()) return kTerminalFailed;
  for (const std::string& line : imported.skipped) print_line(valid_utf8(line));
  for (Event& event : imported.events)
    if (event.type == kTypeWeekly) arm_weekly_from_today(event, now);  // told from today on, as the editor's
  std::error_code error;
  // The settings line must name the same file wherever the owl is started from, so a relative path
  // is made absolute. The error_code form does not throw; on failure the path is shown as typed.
  const std::filesystem::path absolute = std::filesystem::absolute(file, error);
  const std::string& settings = program_settings().settings_path;
  print_line(
      "per vederlo sempre aggiornato, in sola lettura, scrivi \"calendar = " + (error ? file : absolute.string()) +
      "\" nelle impostazioni" + (settings.empty() ? "" : " (" + settings + ")"));
  Delivery delivery;
  // With no events nothing is delivered, and the summary prints the counts of a fresh Delivery.
  // Otherwise skip_known is true, so importing a file again reports the events already present.
  const int status = imported.events.empty() ? kTerminalDone : deliver(imported.events, true, &delivery);
  if (status == kTerminalDone)
    print_line("aggiunti: " + std::to_string(delivery.answer.added) +
               ", già presenti: " + std::to_string(delivery.answer.known));
  return status;
}

}  // namespace

std::optional<int> run_terminal_command(int argc, char** argv) {
  if (!names_terminal_command(argc, argv)) return std::nullopt;
  std::string why;
  const std::optional<TerminalCommand> command = read_command(argc, argv, &why);
  if (!command) return bad_arguments(why);
  // This comes after the arguments are accepted, so a mistyped command does not create the data
  // folder.
  find_user_folders();
  switch (command->command) {
    case Command::kAdd:
    case Command::kAddWeekly:
    case Command::kAddReminder: return run_add(*command);
    case Command::kList: return run_list(*command);
    case Command::kExport: return run_export(*command);
    case Command::kImport: return run_import(*command);
    case Command::kNone: break;
  }
  return bad_arguments("--description goes with --add, --add-weekly or --add-reminder");
}
