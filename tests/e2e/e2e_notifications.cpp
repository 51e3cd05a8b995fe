// dunst on a private session bus, and reading back what it showed.
#include "e2e_notifications.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Fields are split by unit separators, notifications by record separators, so any text
// (newlines included) comes back whole.
constexpr char kFieldEnd = '\037', kRecordEnd = '\036';

// A session bus that offers no activatable services: only what the test starts answers.
constexpr const char* kBusConfig =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>\n"
    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
    "<allow own=\"*\"/></policy></busconfig>\n";

// A file that doesn't exist yet gives an empty string, so the polling methods below can read files
// before the processes that write them have made them.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void sleep_s(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

// Runs a command with the bus address set; its exit status, or -1.
int run_on_bus(const std::string& address, const std::vector<std::string>& command) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // Set in the child alone, so the test's own environment keeps whatever bus it had.
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    // The pointers borrow the strings in `command`, which stay alive until execvp replaces the
    // process; the null pointer ends the list.
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied from
    // the test, and 127 reads as failure to callers that compare with 0.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A command ended by a signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Writes the scripts and configurations first, since the processes started at the end read them,
// then forks and returns without waiting. The address is unknown until ready() has found it, so
// call that before the methods that talk to the bus.
NotificationServer::NotificationServer(bool with_dunst) : with_dunst_(with_dunst) {
  std::string pattern = (std::filesystem::temp_directory_path() / "pennuzzo-dunst-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` holds the real directory name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  std::ofstream(dir_ / "bus.conf") << kBusConfig;
  const std::filesystem::path record = dir_ / "received";
  // printf's octal \037 and \036 are kFieldEnd and kRecordEnd, and the five arguments come in the
  // order of ReceivedNotification's members. A change to this format needs the same change in
  // received().
  std::ofstream(dir_ / "record.sh") << "#!/bin/sh\nprintf '%s\\037%s\\037%s\\037%s\\037%s\\036' "
                                       "\"$1\" \"$2\" \"$3\" \"$4\" \"$5\" >> '"
                                    << record.string() << "'\n";
  std::filesystem::permissions(dir_ / "record.sh", std::filesystem::perms::owner_all);
  // The context menu's program picks the line of the label the test wants.
  std::ofstream(dir_ / "pick.sh") << "#!/bin/sh\ngrep -F -m1 \"#$(cat '" << (dir_ / "wanted").string() << "')\"\n";
  std::filesystem::permissions(dir_ / "pick.sh", std::filesystem::perms::owner_all);
  // Every notification runs the script; shown at once, kept on screen while the test runs.
  std::ofstream(dir_ / "dunstrc")
      << "[global]\n    idle_threshold = 0\n    mouse_left_click = do_action, close_current\n"
      << "    dmenu = " << (dir_ / "pick.sh").string()
      << "\n"
         "[record]\n    summary = \"*\"\n    script = "
      << (dir_ / "record.sh").string() << "\n";
  // The shell writes its pid (the server's, once exec'd) and the bus address, then becomes the server.
  const std::string inner =
      "echo $$ > '" + (dir_ / "child_pid").string() + "'; echo \"$DBUS_SESSION_BUS_ADDRESS\" > '" +
      (dir_ / "address").string() + ".part' && mv '" + (dir_ / "address").string() + ".part' '" +
      (dir_ / "address").string() + "'; exec " +
      (with_dunst ? "dunst -config '" + (dir_ / "dunstrc").string() + "'" : std::string("sleep 600"));
  const std::string config = "--config-file=" + (dir_ / "bus.conf").string();
  // Taken before the fork so the child can compare. If the test ended before the child's prctl
  // call, no death signal would come; getppid() then differs and the child leaves by itself.
  const pid_t parent = getpid();
  session_pid_ = fork();
  if (session_pid_ < 0) throw std::runtime_error("fork failed");
  if (session_pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // the bus goes when the test goes
    if (getppid() != parent) _exit(125);
    std::freopen((dir_ / "session.log").c_str(), "w", stdout);
    // Opened for appending after stdout has truncated the same log, so neither stream wipes what
    // the other wrote.
    std::freopen((dir_ / "session.log").c_str(), "a", stderr);
    execlp("dbus-run-session", "dbus-run-session", config.c_str(), "--", "sh", "-c", inner.c_str(), nullptr);
    _exit(127);
  }
}

// The directory goes last, because server_pid() still reads child_pid from it.
NotificationServer::~NotificationServer() {
  if (monitor_pid_ > 0) kill(monitor_pid_, SIGTERM), waitpid(monitor_pid_, nullptr, 0);
  if (session_pid_ > 0) {
    // dbus-run-session ends its bus once its child ends; the child is the one process below it.
    const pid_t child = server_pid();
    // A stopped process doesn't act on SIGTERM until it is continued, so a frozen dunst is woken
    // first.
    if (child > 0 && stopped_) kill(child, SIGCONT);
    // The pid is 0 when the shell never wrote it, and kill(0, ...) would signal the test's own
    // process group; the session process is signalled instead.
    if (child > 0) kill(child, SIGTERM);
    else kill(session_pid_, SIGTERM);
    // Up to 100 tries 0.05 s apart, about 5 s, for an orderly end; the last try kills the session
    // process and reaps it.
    for (int i = 0; i < 100; ++i) {
      if (waitpid(session_pid_, nullptr, WNOHANG) == session_pid_) break;
      sleep_s(0.05);
      if (i == 99) {
        kill(session_pid_, SIGKILL);
        waitpid(session_pid_, nullptr, 0);
      }
    }
  }
  // The overload with an error code doesn't throw for file system errors, which would end the test
  // program if it left a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

// A missing or empty file gives 0, so callers test for a pid above 0 before using it. The shell
// writes child_pid before the address, so it is there once ready() has succeeded.
pid_t NotificationServer::server_pid() const {
  return static_cast<pid_t>(std::atoi(read_file(dir_ / "child_pid").c_str()));
}

// The bus answers GetNameOwner with an error while nobody owns the name, and dbus-send then exits
// with a non-zero status.
bool NotificationServer::name_owned() const {
  return run_on_bus(address_,
                    {"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                     "org.freedesktop.DBus.GetNameOwner", "string:org.freedesktop.Notifications"}) == 0;
}

bool NotificationServer::ready(double timeout_s) {
  const auto until =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout_s));
  while (Clock::now() < until) {
    if (address_.empty()) {
      // The shell writes the address under a .part name and renames it, so this reads either
      // nothing or the whole address. Once found it is kept in address_ and not read again.
      std::string text = read_file(dir_ / "address");
      while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
      address_ = text;
    }
    if (!address_.empty() && (!with_dunst_ || name_owned())) return true;
    sleep_s(0.05);
  }
  return false;
}

std::string NotificationServer::bus_env() const { return "DBUS_SESSION_BUS_ADDRESS=" + address_; }

std::vector<ReceivedNotification> NotificationServer::received() const {
  std::vector<ReceivedNotification> all;
  const std::string text = read_file(dir_ / "received");
  std::size_t start = 0;
  // Only a record whose end mark has arrived is taken; a half-written tail waits for a later call.
  // For "A\037B\037C\037D\037E\036" the end is at 9, the cuts are at 1, 3, 5 and 7, and the next
  // record starts at 10.
  for (std::size_t end = text.find(kRecordEnd); end != std::string::npos; end = text.find(kRecordEnd, start)) {
    std::vector<std::string> fields;
    std::size_t from = start;
    for (std::size_t cut = text.find(kFieldEnd, from); cut != std::string::npos && cut < end;
         cut = text.find(kFieldEnd, from)) {
      fields.push_back(text.substr(from, cut - from));
      from = cut + 1;
    }
    // The last field is closed by the record's end, not by a field separator.
    fields.push_back(text.substr(from, end - from));
    // Pads a short record with empty strings, so the five indexes below are valid.
    fields.resize(5);
    all.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
    start = end + 1;
  }
  return all;
}

bool NotificationServer::wait_for(std::size_t count, double timeout_s) const {
  const auto until =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout_s));
  // Checks before looking at the clock, so even a timeout of 0 gets one look.
  do {
    if (received().size() >= count) return true;
    sleep_s(0.02);
  } while (Clock::now() < until);
  return false;
}

bool NotificationServer::invoke_newest_action() const { return run_on_bus(address_, {"dunstctl", "action", "0"}) == 0; }

bool NotificationServer::invoke_action(const std::string& label) const {
  // The file is closed at the end of this statement, before dunstctl runs, so pick.sh reads the
  // complete label.
  std::ofstream(dir_ / "wanted") << label;
  return run_on_bus(address_, {"dunstctl", "context"}) == 0;
}

std::string NotificationServer::calls_text() const { return read_file(dir_ / "calls"); }

bool NotificationServer::stop_answering() {
  const pid_t server = server_pid();
  // Without dunst the child is only a sleep, so nothing is stopped and the result is false.
  // stopped_ tells the destructor to continue the process.
  stopped_ = with_dunst_ && server > 0 && kill(server, SIGSTOP) == 0;
  return stopped_;
}

bool NotificationServer::watch_calls(double timeout_s) {
  // Needs the address from ready(), and starts one monitor per object. After a timeout the monitor
  // keeps running, so a second call returns false.
  if (address_.empty() || monitor_pid_ > 0) return false;
  const std::filesystem::path calls = dir_ / "calls";
  const pid_t parent = getpid();
  monitor_pid_ = fork();
  if (monitor_pid_ < 0) return false;
  if (monitor_pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(125);
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    std::freopen(calls.c_str(), "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execlp("dbus-monitor", "dbus-monitor", "--session", "type='method_call',interface='org.freedesktop.Notifications'",
           nullptr);
    _exit(127);
  }
  // It has become a monitor once the bus has taken its name back.
  const auto until =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout_s));
  while (Clock::now() < until) {
    if (read_file(calls).find("member=NameLost") != std::string::npos) return true;
    sleep_s(0.02);
  }
  return false;
}

bool NotificationServer::wait_for_call(const std::string& method, double timeout_s) const {
  const auto until =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout_s));
  do {
    // The newline makes the whole method name match: "Notify" isn't found in a longer name that
    // starts with it. Calls recorded before this wait began count too.
    if (read_file(dir_ / "calls").find("member=" + method + "\n") != std::string::npos) return true;
    sleep_s(0.02);
  } while (Clock::now() < until);
  return false;
}
