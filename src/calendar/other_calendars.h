// The other calendars the owl reads (settings' "calendar = PATH" lines, --calendar PATH):
// read off the frame with libical, watched with inotify and read again whole when they
// change, each item planned at its next notice in an order of its own. What the user dismissed
// is kept in a small state file of the owl's (UID and occurrence start), never in database.bin.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "calendar/ics_calendar.h"
#include "calendar/other_entries.h"

// The told occurrences the state file keeps at most, and how long after its start one is kept.
inline constexpr std::size_t kMaxToldOccurrences = 10000;
inline constexpr std::int64_t kToldKeptSeconds = 45LL * 86400;

class OtherCalendars final : public OtherEntries {
 public:
  OtherCalendars();
  ~OtherCalendars() override;
  OtherCalendars(const OtherCalendars&) = delete;
  OtherCalendars& operator=(const OtherCalendars&) = delete;

  // Reads `paths` on a thread of its own and watches them; told occurrences are kept in
  // `state_path` (empty: for this run only). Replaces whatever was started before.
  void start(std::vector<std::string> paths, std::string state_path);
  // Stops watching; every entry goes (tests, exit).
  void stop();
  // How many times a reading was swapped in (tests wait on it).
  std::uint64_t swaps() const { return swaps_; }
  // Waits until a reading started after this call is ready to swap in, at most `seconds`.
  bool wait_for_reading(double seconds);

  bool refresh(const std::tm& now) override;
  bool collect(const std::tm& now, std::int64_t now_instant, std::vector<Notice>& out) override;
  void replan(const std::tm& now) override;
  std::size_t size() const override { return listed_.size(); }
  const Event& entry(std::size_t index) const override;
  bool contains(const Event* entry) const override { return by_event_.count(entry) != 0; }
  const OtherEntryInfo* info(const Event* entry) const override;
  double see(const Event* entry, const std::tm& now) override;
  void dismiss(const Event* entry, const std::tm& now) override;

  struct Entry;
  using Told = std::set<std::pair<std::int64_t, std::string>>;  // occurrence key, UID
  struct Reading;

 private:
  void run();
  void unschedule(Entry& e);
  void schedule(Entry& e);
  void replan_entry(Entry& e, std::int64_t now_s);
  void relist();
  void request_state_save();

  // Frame side.
  std::vector<std::shared_ptr<const IcsSource>> sources_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<Entry*> listed_;
  std::unordered_map<const Event*, Entry*> by_event_;
  std::set<std::pair<std::int64_t, Entry*>> schedule_;
  std::vector<Entry*> active_;
  std::unordered_map<std::string, unsigned> seen_;  // occurrence identity -> seen marks
  bool changed_ = false;
  std::atomic<std::uint64_t> swaps_{0};

  // Shared with the reading thread.
  std::mutex mutex_;
  std::condition_variable ready_;
  std::unique_ptr<Reading> pending_;
  std::uint64_t readings_ = 0;
  Told told_;
  bool save_state_ = false;
  bool stopping_ = false;
  std::vector<std::string> paths_;
  std::string state_path_;
  int wake_fd_[2] = {-1, -1};
  std::thread thread_;
};

OtherCalendars& other_calendars();

// The state file's text and back (tests): one "<start> <uid>" line per told occurrence.
std::string format_told(const OtherCalendars::Told& told);
OtherCalendars::Told parse_told(const std::string& text);
// Drops occurrences older than kToldKeptSeconds before `now_s`, then the oldest beyond the bound.
void prune_told(OtherCalendars::Told& told, std::int64_t now_s);
