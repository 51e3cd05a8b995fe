// Handing events to a running owl: the terminal writes a request file into the inbox folder
// beside the calendar's lock (whole, through a temporary renamed into place), the owl takes
// it, adds its events, saves, and writes an answer file beside it once the save has finished.
//   <id>.request   the terminal's, until the owl takes it (renamed to <id>.taken)
//   <id>.answer    the owl's: how many were added and known, whether the save succeeded
// The terminal's side is in delivery.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/event.h"

class Calendar;

// The most events one request carries, and so the largest request file the owl reads.
inline constexpr std::size_t kMaxRequestEvents = 10000;
inline constexpr std::size_t kRequestHeaderSize = 10;  // "PNZINBOX", version, flags
inline constexpr std::size_t kMaxRequestBytes = kRequestHeaderSize + kCountSize + kMaxRequestEvents * kEventRecordSize;

inline constexpr const char* kRequestSuffix = ".request";
inline constexpr const char* kTakenSuffix = ".taken";
inline constexpr const char* kAnswerSuffix = ".answer";

struct InboxRequest {
  std::vector<Event> events;
  bool skip_known = false;  // an event the calendar holds already (same_event_content) is not added again
};

// The request's bytes: the header, then the events as database.bin encodes them.
std::vector<std::uint8_t> encode_request(const InboxRequest& request);
// The request of a file's bytes; nullopt (the cause in *why) for anything but a whole, sound
// request of at most kMaxRequestEvents records.
std::optional<InboxRequest> decode_request(std::span<const std::uint8_t> bytes, std::string* why);

struct InboxAnswer {
  std::size_t added = 0;
  std::size_t known = 0;  // skipped: already in the calendar
  bool saved = false;     // the save holding them finished and succeeded
  bool full = false;      // the calendar holds as many events as a file may: the rest not added
  std::string refused;    // the request was refused, and why (nothing added)
};
std::string encode_answer(const InboxAnswer& answer);
std::optional<InboxAnswer> decode_answer(std::string_view text);

// Adds `events` to `calendar` one by one (skipping those it holds already when asked), each
// saved as the calendar saves an add; stops when the calendar is full. `saved` is left false.
InboxAnswer add_to_calendar(Calendar& calendar, std::span<const Event> events, bool skip_known);

// The owl's side, on its main thread: at most once a second one stat of the inbox folder; when
// it changed, each request is taken, added to calendar() and answered once its save has
// finished (on a thread of its own, so the frame never waits for the disk). Requests that are
// damaged, too large or not regular files of this user are refused with one line on stderr.
void serve_inbox(std::uint64_t monotonic_now_ns);
// Waits for answers still being written (at exit, before the calendar goes).
void finish_inbox_answers();
