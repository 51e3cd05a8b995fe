// The calendar: the owl's own events, their file, and the one notice rule applied to them.
// Every event's next notice instant is planned when it is loaded or changed (or the clock
// jumps) and kept in order, so a scan looks at the head of that order and at the events
// owed a notice now, never at the whole calendar. Changes are saved off the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "calendar/event.h"
#include "calendar/event_store.h"
#include "calendar/notices.h"
#include "calendar/other_entries.h"

// A notice the last scan found: the event (valid until the calendar next changes), what it is
// owed, and the minutes left (0 or less once due; kNoTimeToday for a reminder).
struct Notice {
  const Event* event;
  NoticeKind kind;
  double minutes_left;
};

class CalendarSaver;

class Calendar {
 public:
  Calendar();
  ~Calendar();
  Calendar(const Calendar&) = delete;
  Calendar& operator=(const Calendar&) = delete;

  // Replaces every event with the file's (waiting for saves still running first). Weekly
  // events whose file keeps no record of what was told count everything before now as told.
  // The settings' publish folder, if any, is brought up to date off the frame (ics_publish.h).
  LoadOutcome load(const std::string& path);
  // Writes the events off the frame: the saver's thread copies them when the save starts, so
  // a save asked for while one runs follows it with the events as they are then. Each save
  // that succeeds then publishes them to the publish folder named at the load.
  void save();
  // Waits until every save asked for is on disk or has failed.
  void finish_saves();
  // Whether the latest finished save failed (until one succeeds).
  bool save_failed() const;
  // Whether a save has kept another program's file aside, under a dated name (for the run).
  bool kept_other_file() const;
  // Whether an add was refused because the calendar holds as many events as a file may
  // (kMaxLoadedEvents), until one is removed.
  bool full() const { return full_; }

  // The events in the list's order: reminders first, then by when they next fall due. Sorted
  // when the calendar changes or the day does, not on every call.
  std::size_t size() const { return events_.size(); }
  bool empty() const { return events_.empty(); }
  const Event& row(std::size_t index, const std::tm& now);
  // The events in the file's order, their reminder timers as of the last scan.
  std::vector<Event> snapshot() const;
  bool contains(const Event* event) const { return plans_.count(event) != 0; }

  // Other calendars' entries, read-only: listed among the rows and told by the same scan.
  // Null: none (the source outlives its use here; reset() forgets it).
  void set_other_entries(OtherEntries* other);
  // The rows of the list: the owl's events and the other entries.
  std::size_t row_count() const { return events_.size() + (other_ ? other_->size() : 0); }
  // An owl's event or another calendar's entry (what the due-event view can show).
  bool knows(const Event* event) const { return contains(event) || (other_ && other_->contains(event)); }
  // Where another calendar's entry comes from; null for the owl's own events.
  const OtherEntryInfo* other_info(const Event* event) const { return other_ ? other_->info(event) : nullptr; }

  // Changes. Each plans the event anew and saves the calendar.
  // Null (refused, one line on stderr, full()) when the calendar holds kMaxLoadedEvents
  // already: the file stays within what a load reads back.
  const Event* add(const Event& event);
  // The editor's confirm: `target` takes the edited values (a weekly event given a new
  // schedule is told from today on).
  void replace(const Event* target, const Event& edited);
  void remove(const Event* target);
  // The due-event view: the notices it shows are seen (not saved until it is dismissed).
  // Returns the minutes left as the view shows them.
  double see(const Event* target, const std::tm& now);
  // The view's dismiss: an appointment whose time has come is removed, a weekly occurrence
  // told; saved either way. (Another calendar's entry: see and dismiss go to its source.)
  void dismiss(const Event* target, const std::tm& now);
  // No events, nothing planned (tests).
  void clear();
  // No events and no file: as before the first load (tests run one case after another).
  void reset();
  // These events in place of all others, planned but not saved (tests and benchmarks).
  void set_events(std::list<Event> events);
  // Saves and waits for it; whether it saved (tests and tools).
  bool save_and_wait();

  // The notices owed at `now`; reminders count `reminder_seconds` more of real time. The
  // clock moved by more than a minute against that real time plans every event again.
  const std::vector<Notice>& scan(const std::tm& now, float reminder_seconds);
  const std::vector<Notice>& notices() const { return notices_; }
  // The local time's rules changed (the system's time zone): every event is planned anew
  // and the rows sorted again.
  void replan();
  // The event the bubble opens: the frontmost appointment or weekly event owed a notice,
  // else the frontmost reminder; null when nothing is.
  const Event* bubble_event() const { return notices_.empty() ? nullptr : notices_.front().event; }

  // Snooze: the notice `kind` of `target` is not owed for `minutes` (one before the event's
  // time comes back by that time at the latest), then comes again as a new notice. The
  // event's record is left as it was before the view saw it; held in memory only.
  void snooze(const Event* target, NoticeKind kind, const std::tm& now, int minutes);
  // How many times `target`'s notices were snoozed: a notice back from a snooze is a new one,
  // also to what remembers the notices already sent for an occurrence.
  unsigned snooze_rounds(const Event* target) const;
  // The last scan's notice of `target`, if it has one.
  const Notice* notice_of(const Event* target) const;

 private:
  struct Plan {
    std::list<Event>::iterator at;     // the event in events_
    std::int64_t due_key = kNeverDue;  // instant (appointments, weekly) in schedule_
    double reminder_key = 0;           // reminder clock value in reminder_schedule_
    double reminder_base = 0;          // reminder clock value at which its timer was 0
    bool scheduled = false;
    bool active = false;         // in active_: owed a notice at the last scan, looked at every scan
    std::uint64_t position = 0;  // the event's place in the file's order (reminders' notices)
  };
  Event* stored(const Event* event);
  Plan& plan_of(const Event* event);
  std::vector<Event> snapshot_at(double reminder_clock) const;
  void plan(Event& event, const std::tm& now, std::int64_t now_instant);
  void unplan(Event& event);
  void plan_all(const std::tm& now);
  void activate_due(std::int64_t now_s);
  void collect_notices(const std::tm& now, std::int64_t now_instant, std::int64_t now_s);
  void collect_other_notices(const std::tm& now, std::int64_t now_instant);
  void note_clock(const std::tm& now, float reminder_seconds);
  void sort_rows(const std::tm& now);
  static bool row_before(const Event* a, const Event* b, const std::tm& now);
  void insert_row(const Event* event, const std::tm& now);
  void erase_row(const Event* event);
  float reminder_timer(const Event& event, double reminder_clock) const;
  // A snoozed notice waits in the instant order until its snooze ends (true: held back now).
  bool hold_snoozed(Event* event, NoticeKind kind, const std::tm& now, std::int64_t now_instant);
  void forget_snooze(const Event* event) { snoozes_.erase(event); }
  void forget_stale_snoozes(std::int64_t now_s);

  // The saver's thread copies the events: the frame thread changes them, and adds or drops
  // plans, only while holding this lock.
  mutable std::mutex events_mutex_;
  std::list<Event> events_;  // node-based: an event's address stays while it is kept
  std::unordered_map<const Event*, Plan> plans_;
  std::set<std::pair<std::int64_t, Event*>> schedule_;
  std::set<std::pair<double, Event*>> reminder_schedule_;
  std::vector<Event*> active_;
  std::vector<Notice> notices_;
  struct Snooze {
    NoticeKind kind;
    std::int64_t until_s;  // wall-clock instant, seconds
  };
  std::unordered_map<const Event*, Snooze> snoozes_;
  std::unordered_map<const Event*, unsigned> snooze_rounds_;
  double reminder_clock_ = 0;  // real seconds counted by the scans
  std::uint64_t next_position_ = 0;
  bool clock_known_ = false;
  bool full_ = false;
  std::int64_t last_wall_s_ = 0;
  std::vector<const Event*> rows_;
  bool rows_sorted_ = false;
  std::int64_t rows_day_ = 0;
  EventStore store_;
  std::unique_ptr<CalendarSaver> saver_;
  OtherEntries* other_ = nullptr;
};

// The owl's calendar.
Calendar& calendar();
