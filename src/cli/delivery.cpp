// Delivering the terminal's events: written directly under the calendar's lock, or handed
// to the running owl that holds it.
#include "cli/delivery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "calendar/calendar.h"
#include "calendar/event_store.h"
#include "cli/user_folders.h"
#include "platform/atomic_file.h"
#include "platform/single_instance.h"

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr int kPollsPerLockLook = 5;

// Holds the calendar's lock until it goes.
class HeldLock {
 public:
  explicit HeldLock(InstanceLock lock) : lock_(std::move(lock)) {}
  ~HeldLock() {
    if (lock_.fd >= 0) ::close(lock_.fd);
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  InstanceLock lock_;
};

// No owl runs: the calendar loaded, added to and saved as the owl does it, the lock held.
Delivery write_directly(std::span<const Event> events, bool skip_known) {
  Delivery delivery;
  Calendar calendar;
  if (calendar.load(database_file()) == LoadOutcome::kUnreadable) {
    delivery.error = database_file() + " cannot be read; nothing added";
    return delivery;
  }
  delivery.answer = add_to_calendar(calendar, events, skip_known);
  delivery.answer.saved = calendar.save_and_wait();
  delivery.delivered = true;
  if (!delivery.answer.saved) delivery.error = "the calendar could not be saved (" + database_file() + ")";
  return delivery;
}

std::optional<std::string> read_small_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The inbox folder, made private when it is not there; false when it is not a folder of ours.
bool ready_inbox(const std::string& folder, std::string* why) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    *why = "cannot make " + folder + ": " + std::strerror(errno);
    return false;
  }
  struct stat status {};
  if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
    *why = folder + " is not a folder of this user";
    return false;
  }
  return true;
}

std::string new_request_id() {
  const auto ns = std::chrono::steady_clock::now().time_since_epoch().count();
  return std::to_string(::getpid()) + "-" + std::to_string(ns);
}

class HandOff {
 public:
  HandOff(const std::string& folder, const std::string& id)
      : request_(folder + "/" + id + kRequestSuffix), taken_(folder + "/" + id + kTakenSuffix),
        answer_(folder + "/" + id + kAnswerSuffix) {}

  bool send(const InboxRequest& request, std::string* why) {
    const std::vector<std::uint8_t> bytes = encode_request(request);
    return write_file_atomically(request_, bytes, 0600, why);
  }

  // The owl's answer, once it is there (removed as it is read).
  std::optional<InboxAnswer> answer() {
    const std::optional<std::string> text = read_small_file(answer_);
    if (!text) return std::nullopt;
    ::unlink(answer_.c_str());
    std::optional<InboxAnswer> answer = decode_answer(*text);
    if (!answer) answer = InboxAnswer{0, 0, false, false, "its answer could not be read"};
    return answer;
  }

  // True when the request was still waiting and is now gone; false when the owl had taken it.
  bool withdraw() { return ::unlink(request_.c_str()) == 0; }
  void forget_taken() { ::unlink(taken_.c_str()); }

 private:
  std::string request_, taken_, answer_;
};

Delivery from_answer(const InboxAnswer& answer) {
  Delivery delivery;
  delivery.answer = answer;
  delivery.delivered = answer.refused.empty();
  if (!answer.refused.empty()) delivery.error = "the running owl refused the events: " + answer.refused;
  else if (!answer.saved) delivery.error = "the running owl added them but could not save the calendar";
  return delivery;
}

// The owl ended while the request waited: delivered here, the lock now ours. If the owl took
// the request without answering, it may have saved its events: those it saved are skipped.
Delivery after_owl_ended(HandOff& hand_off, std::span<const Event> events, bool skip_known) {
  if (hand_off.withdraw()) return write_directly(events, skip_known);
  if (std::optional<InboxAnswer> answer = hand_off.answer()) return from_answer(*answer);
  hand_off.forget_taken();
  return write_directly(events, true);
}

Delivery hand_to_running_owl(std::span<const Event> events, bool skip_known) {
  Delivery delivery;
  const std::string folder = inbox_folder_path();
  if (!ready_inbox(folder, &delivery.error)) return delivery;
  HandOff hand_off(folder, new_request_id());
  InboxRequest request{std::vector<Event>(events.begin(), events.end()), skip_known};
  if (!hand_off.send(request, &delivery.error)) return delivery;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::duration<double>(kAnswerPatienceS);
  for (int poll = 0; std::chrono::steady_clock::now() < give_up; ++poll) {
    if (std::optional<InboxAnswer> answer = hand_off.answer()) return from_answer(*answer);
    if (poll % kPollsPerLockLook == kPollsPerLockLook - 1) {
      InstanceLock lock = take_instance_lock(calendar_lock_path());
      if (lock.outcome == LockOutcome::owned) {
        HeldLock held(std::move(lock));
        return after_owl_ended(hand_off, events, skip_known);
      }
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  if (std::optional<InboxAnswer> answer = hand_off.answer()) return from_answer(*answer);
  delivery.error = hand_off.withdraw()
                       ? "the running owl did not answer within 10 s; nothing added"
                       : "the running owl took the events but did not answer within 10 s; it may still add them";
  return delivery;
}

}  // namespace

Delivery deliver_events(std::span<const Event> events, bool skip_known) {
  InstanceLock lock = take_instance_lock(calendar_lock_path());
  switch (lock.outcome) {
    case LockOutcome::owned: {
      HeldLock held(std::move(lock));
      return write_directly(events, skip_known);
    }
    case LockOutcome::held_by_other: return hand_to_running_owl(events, skip_known);
    case LockOutcome::unavailable: break;
  }
  Delivery refused;
  refused.error = lock.why + "; nothing added, since a running owl could not be told";
  return refused;
}
