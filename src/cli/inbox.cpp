// The inbox's file formats and the owl's side of it: taking requests, adding their events,
// answering once the save is on disk.
#include "cli/inbox.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <list>
#include <system_error>
#include <thread>

#include "calendar/calendar.h"
#include "cli/user_folders.h"
#include "platform/atomic_file.h"

namespace {

// Encodes and decodes the request and answer files, and runs the owl's side of the exchange.
// serve_inbox looks at the folder at most once a second, claims each request by renaming it,
// decodes it and adds its events on the calling thread. A second thread then waits for the saves
// and writes the answers. The two meet in `watch`: while answering_done is false no new look goes
// ahead, so one batch is answered at a time and there is a single thread to join.
constexpr char kMagic[8] = {'P', 'N', 'Z', 'I', 'N', 'B', 'O', 'X'};
constexpr std::uint8_t kVersion = 1;
constexpr std::uint8_t kSkipKnownFlag = 1;

// The text must be longer than the suffix, so a file named just ".request", with an empty id, does
// not match.
bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The lines "key value" of an answer.
std::optional<std::size_t> count_value(std::string_view value) {
  // Nine digits at most keep the value at 999999999 or below, so the sum cannot overflow even a
  // 32-bit size_t.
  if (value.empty() || value.size() > 9) return std::nullopt;
  std::size_t n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  return n;
}

}  // namespace

std::vector<std::uint8_t> encode_request(const InboxRequest& request) {
  // The magic fills bytes 0 to 7, the version is byte 8 and the flags byte 9; decode_request reads
  // them at these same places.
  std::vector<std::uint8_t> bytes(kMagic, kMagic + sizeof kMagic);
  bytes.push_back(kVersion);
  bytes.push_back(request.skip_known ? kSkipKnownFlag : 0);
  const std::vector<std::uint8_t> records = encode_events(request.events);
  bytes.insert(bytes.end(), records.begin(), records.end());
  return bytes;
}

std::optional<InboxRequest> decode_request(std::span<const std::uint8_t> bytes, std::string* why) {
  const auto refuse = [why](std::string cause) -> std::optional<InboxRequest> {
    if (why) *why = std::move(cause);
    return std::nullopt;
  };
  if (bytes.size() > kMaxRequestBytes) return refuse("larger than " + std::to_string(kMaxRequestBytes) + " bytes");
  // The length is checked before the contents: the comparison, bytes[8], bytes[9] and the
  // subtraction of kCountSize below all rely on it.
  if (bytes.size() < kRequestHeaderSize + kCountSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return refuse("not a request of this program");
  if (bytes[8] != kVersion || (bytes[9] & ~kSkipKnownFlag) != 0) return refuse("a request of another version");
  const std::span<const std::uint8_t> records = bytes.subspan(kRequestHeaderSize);
  if ((records.size() - kCountSize) % kEventRecordSize != 0) return refuse("damaged: a record is cut short");
  // The count is worked out from the length, not read from the stored count. decode_events must
  // then yield just as many events, or the request is refused as a whole.
  const std::size_t count = (records.size() - kCountSize) / kEventRecordSize;
  // Each record is tested by itself first, so that the refusal can name the bad one, counted from
  // 1.
  for (std::size_t i = 0; i < count; ++i)
    if (!record_decodes(records.data() + kCountSize + i * kEventRecordSize))
      return refuse("damaged: record " + std::to_string(i + 1) + " is no event");
  std::string damage;
  std::list<Event> events = decode_events(records.data(), records.size(), &damage);
  if (!damage.empty() || events.size() != count) return refuse("damaged: " + damage);
  InboxRequest request;
  request.events.assign(events.begin(), events.end());
  request.skip_known = (bytes[9] & kSkipKnownFlag) != 0;
  return request;
}

std::string encode_answer(const InboxAnswer& answer) {
  std::string text = "pennuzzo-answer\n";
  text += "added " + std::to_string(answer.added) + "\n";
  text += "known " + std::to_string(answer.known) + "\n";
  text += std::string("saved ") + (answer.saved ? "yes" : "no") + "\n";
  text += std::string("full ") + (answer.full ? "yes" : "no") + "\n";
  if (!answer.refused.empty()) text += "refused " + answer.refused + "\n";
  return text;
}

// Keys may come in any order, unknown ones are passed over and a repeated one overwrites the
// earlier value. "added", "known" and "saved" must be there; "full" and "refused" may be absent
// and keep their defaults.
std::optional<InboxAnswer> decode_answer(std::string_view text) {
  constexpr std::string_view kHead = "pennuzzo-answer\n";
  if (text.substr(0, kHead.size()) != kHead) return std::nullopt;
  text.remove_prefix(kHead.size());
  InboxAnswer answer;
  bool has_added = false, has_known = false, has_saved = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // cut short
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    // Only the first space splits the line, so a refusal's cause keeps its own spaces.
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, space), value = line.substr(space + 1);
    if (key == "added" || key == "known") {
      const auto n = count_value(value);
      if (!n) return std::nullopt;
      (key == "added" ? answer.added : answer.known) = *n;
      (key == "added" ? has_added : has_known) = true;
    } else if (key == "saved" || key == "full") {
      if (value != "yes" && value != "no") return std::nullopt;
      (key == "saved" ? answer.saved : answer.full) = value == "yes";
      has_saved = has_saved || key == "saved";
    } else if (key == "refused") {
      answer.refused = std::string(value);
    }
  }
  if (!has_added || !has_known || !has_saved) return std::nullopt;
  return answer;
}

InboxAnswer add_to_calendar(Calendar& calendar, std::span<const Event> events, bool skip_known) {
  InboxAnswer answer;
  // One snapshot serves the whole request; without skip_known it is not taken at all.
  std::vector<Event> held = skip_known ? calendar.snapshot() : std::vector<Event>{};
  for (const Event& event : events) {
    if (skip_known) {
      bool known = false;
      for (const Event& other : held) known = known || same_event_content(other, event);
      if (known) {
        ++answer.known;
        continue;
      }
    }
    // A failed add is taken to mean a full calendar and ends the loop, so later events are counted
    // neither as added nor as known.
    if (!calendar.add(event)) {
      answer.full = true;
      break;
    }
    ++answer.added;
    // Added events join the comparison list, so a duplicate within the request is caught too: two
    // equal new events give added 1, known 1.
    if (skip_known) held.push_back(event);
  }
  return answer;
}

// ---------------------------------------------------------------------------------------------
// The owl's side

namespace {

constexpr std::uint64_t kLookPeriodNs = 1'000'000'000;
// A folder changed this recently is read again at the next look: a request renamed into it
// within the same tick of the file system's clock as the last reading leaves its time as it was.
constexpr std::time_t kRecentChangeS = 2;

// A request already added to the calendar, held until its save has ended and answer.saved can be
// filled in.
struct TakenRequest {
  std::string taken_path, answer_path;
  InboxAnswer answer;
};

// The owl's state between looks. The answering thread touches only answering_done, which is why
// that alone is atomic; the rest belongs to the thread calling serve_inbox.
struct InboxWatch {
  std::uint64_t last_look_ns = 0;
  bool looked = false;
  std::timespec last_change{};
  bool folder_refused = false;
  std::thread answering;
  std::atomic<bool> answering_done{true};
};

InboxWatch watch;

// The name must end in kRequestSuffix, as take_requests has checked: "12-345.request" gives
// "12-345".
std::string request_id(std::string_view file_name) {
  return std::string(file_name.substr(0, file_name.size() - std::strlen(kRequestSuffix)));
}

void write_answer(const std::string& path, const InboxAnswer& answer) {
  const std::string text = encode_answer(answer);
  std::string why;
  if (!write_file_atomically(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, 0600, &why))
    std::fprintf(stderr, "pennuzzo: cannot answer the terminal at %s: %s\n", path.c_str(), why.c_str());
}

// The taken request's bytes, when it is a regular file of this user within the size cap.
std::optional<std::vector<std::uint8_t>> read_taken(const std::string& path, std::string* why) {
  // O_NOFOLLOW refuses a symbolic link in the last place, and O_NONBLOCK keeps the open from
  // waiting on a pipe without a writer. The checks then use fstat on this descriptor, so the file
  // checked is the file read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    *why = std::strerror(errno);
    return std::nullopt;
  }
  struct stat status {};
  std::optional<std::vector<std::uint8_t>> bytes;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
    *why = "not a regular file of this user";
  } else if (static_cast<std::uintmax_t>(status.st_size) > kMaxRequestBytes) {
    *why = "larger than " + std::to_string(kMaxRequestBytes) + " bytes";
  } else {
    bytes.emplace(static_cast<std::size_t>(status.st_size));
    std::size_t got = 0;
    while (got < bytes->size()) {
      const ssize_t n = ::read(fd, bytes->data() + got, bytes->size() - got);
      if (n < 0 && errno == EINTR) continue;
      // An end of file here means the file shrank after fstat; the short count is refused below.
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got != bytes->size()) {
      *why = "it could not be read whole";
      bytes.reset();
    }
  }
  ::close(fd);
  return bytes;
}

// One request: taken (so a terminal that gives up cannot withdraw it half-read), read, added.
std::optional<TakenRequest> take_request(const std::string& folder, std::string_view file_name) {
  const std::string id = request_id(file_name);
  TakenRequest taken{folder + "/" + id + kTakenSuffix, folder + "/" + id + kAnswerSuffix, {}};
  // When the rename fails, as when the terminal has just withdrawn the request, there is nothing
  // to add or answer.
  if (::rename((folder + "/" + std::string(file_name)).c_str(), taken.taken_path.c_str()) != 0) return std::nullopt;
  std::string why;
  const std::optional<std::vector<std::uint8_t>> bytes = read_taken(taken.taken_path, &why);
  std::optional<InboxRequest> request;
  if (bytes) request = decode_request(*bytes, &why);
  if (!request) {
    std::fprintf(stderr, "pennuzzo: the terminal's request %s refused: %s\n", id.c_str(), why.c_str());
    // A refusal needs no save, so it is answered at once and stays out of the batch.
    taken.answer.refused = why;
    ::unlink(taken.taken_path.c_str());  // gone before the answer: an answered request is never seen waiting
    write_answer(taken.answer_path, taken.answer);
    return std::nullopt;
  }
  // The taken file stays in place until the save has ended. Should the owl end before answering,
  // the terminal finds its request no longer waiting and adds the events itself, skipping those
  // already saved.
  taken.answer = add_to_calendar(calendar(), request->events, request->skip_known);
  return taken;
}

// Once every save asked for so far is on disk (or failed), each request is answered.
void answer_after_saves(std::vector<TakenRequest> taken) {
  calendar().finish_saves();
  // Read only after finish_saves, and one result for the whole batch: a failed save marks each of
  // its requests as unsaved.
  const bool saved = !calendar().save_failed();
  for (TakenRequest& request : taken) {
    request.answer.saved = saved;
    ::unlink(request.taken_path.c_str());
    write_answer(request.answer_path, request.answer);
  }
  // Set last, once nothing is left to write, so the join in serve_inbox has next to nothing to
  // wait for.
  watch.answering_done = true;
}

bool folder_usable(const std::string& folder, const struct stat& status) {
  if (S_ISDIR(status.st_mode) && status.st_uid == ::geteuid()) return true;
  // folder_refused is not cleared again, so the message appears once per run.
  if (!watch.folder_refused)
    std::fprintf(stderr, "pennuzzo: %s is not a folder of this user; requests from the terminal are not read\n",
                 folder.c_str());
  watch.folder_refused = true;
  return false;
}

// Also records the folder's time, so it must be called only when a look will go on to read the
// folder. A folder changed at second 100 is still read at 102, but not at 103 unless its time has
// moved.
bool changed_since_last_look(const struct stat& status) {
  const std::timespec change = status.st_mtim;
  const bool changed = change.tv_sec != watch.last_change.tv_sec || change.tv_nsec != watch.last_change.tv_nsec;
  watch.last_change = change;
  return changed || std::time(nullptr) - change.tv_sec <= kRecentChangeS;
}

std::vector<TakenRequest> take_requests(const std::string& folder) {
  std::vector<TakenRequest> taken;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return taken;
  // The names are gathered before any request is taken, because the renames and answers change the
  // very folder being listed.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir))
    if (ends_with(entry->d_name, kRequestSuffix)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  for (const std::string& name : names)
    if (std::optional<TakenRequest> request = take_request(folder, name)) taken.push_back(std::move(*request));
  return taken;
}

}  // namespace

void serve_inbox(std::uint64_t monotonic_now_ns) {
  // The first call looks at once, whatever the clock says.
  if (watch.looked && monotonic_now_ns < watch.last_look_ns + kLookPeriodNs) return;
  watch.looked = true;
  watch.last_look_ns = monotonic_now_ns;
  if (!watch.answering_done) return;  // the next look, once the answers of the last are out
  static const std::string folder = inbox_folder_path();
  struct stat status {};
  if (::lstat(folder.c_str(), &status) != 0 || !folder_usable(folder, status)) return;
  // This comes after the answering_done check: recording the folder's time on a look that then
  // stopped could hide a waiting request from later ones.
  if (!changed_since_last_look(status)) return;
  std::vector<TakenRequest> taken = take_requests(folder);
  if (taken.empty()) return;
  // The earlier thread has finished its work but must still be joined: assigning to a joinable
  // std::thread ends the program.
  if (watch.answering.joinable()) watch.answering.join();
  // Registered once, with the first batch. As `watch` was built before that, the handler runs
  // before its destructor, which must not meet a joinable thread.
  static const bool registered = [] { return std::atexit(finish_inbox_answers) == 0; }();
  (void)registered;
  // Cleared before the thread starts; afterwards, it could overwrite the true of a thread already
  // done and stop all further looks.
  watch.answering_done = false;
  try {
    // The batch is copied, not moved, so the handler below still has it when no thread can be
    // started.
    watch.answering = std::thread(answer_after_saves, taken);
  } catch (const std::system_error&) {
    answer_after_saves(std::move(taken));  // no thread to be had: answered on this one
  }
}

void finish_inbox_answers() {
  // Not joinable when no batch was ever answered or the thread was joined before, so a repeated
  // call does nothing.
  if (watch.answering.joinable()) watch.answering.join();
}
