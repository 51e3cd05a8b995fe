// The calendar: events, their plans in instant order, the scan and the saver thread.
#include "calendar/calendar.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "calendar/ics_publish.h"
#include "platform/local_time.h"
#include "platform/program_settings.h"

// Saves run on a thread of their own, one after another: the frame never waits on a disk,
// nor on copying a large calendar. The copy is taken by this thread when the save starts, so
// a save asked for while one runs writes the events as they are then. Each save that succeeds
// also publishes the events to the publish folder, when there is one.
class CalendarSaver {
 public:
  using Snapshot = std::function<std::vector<Event>(double reminder_clock)>;
  CalendarSaver(EventStore& store, Snapshot snapshot) : store_(store), snapshot_(std::move(snapshot)) {}
  ~CalendarSaver() { stop(); }

  // reminder_clock: the calendar's reminder clock as the save is asked for.
  void submit(double reminder_clock) { request(reminder_clock, true); }
  // Publishes the events as they are, without saving them (a folder made stale while the owl
  // was off is brought up to date at the load).
  void submit_publish(double reminder_clock) { request(reminder_clock, false); }
  void set_publish_folder(std::string folder) {
    std::lock_guard lock(mutex_);
    publish_folder_ = std::move(folder);
  }

  void wait_idle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !pending_ && !busy_; });
  }

  bool failed() const { return failed_.load(); }
  bool kept_other_file() const { return kept_other_file_.load(); }
  void forget_failure() {
    failed_.store(false);
    kept_other_file_.store(false);
  }

  // Whatever is still to be saved is saved before the thread ends.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void request(double reminder_clock, bool save) {
    {
      std::lock_guard lock(mutex_);
      pending_ = reminder_clock;
      save_pending_ = save_pending_ || save;
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
  }

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return pending_ || stopping_; });
      if (!pending_) return;
      const double reminder_clock = *pending_;
      const bool save = save_pending_;
      const std::string folder = publish_folder_;
      pending_.reset();
      save_pending_ = false;
      busy_ = true;
      lock.unlock();
      if (save || !folder.empty()) write(reminder_clock, save, folder);
      lock.lock();
      busy_ = false;
      idle_.notify_all();
    }
  }

  void write(double reminder_clock, bool save, const std::string& folder) {
    const std::vector<Event> events = snapshot_(reminder_clock);
    if (save) {
      const bool saved = store_.save(events);
      failed_.store(!saved);
      if (store_.kept_other_file()) kept_other_file_.store(true);
      if (!saved) return;
      if (reporting_saves()) std::fprintf(stderr, "pennuzzo: calendar saved\n");
    }
    // A folder that cannot be written says so on stderr; the calendar is saved all the same.
    if (!folder.empty()) publish_events(folder, events, calendar_time_now());
  }

  static bool reporting_saves() { return program_settings().report_saves; }

  EventStore& store_;
  Snapshot snapshot_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::optional<double> pending_;
  bool save_pending_ = false;
  std::string publish_folder_;
  bool busy_ = false;
  bool stopping_ = false;
  std::atomic<bool> failed_{false};
  std::atomic<bool> kept_other_file_{false};
  std::thread thread_;
};

namespace {

// The clock moved against real time by more than this: every plan is made again.
constexpr std::int64_t kClockJumpSeconds = 60;

// The second of a broken-down local time as an instant (instant_of drops the seconds).
std::int64_t instant_with_seconds(const std::tm& now, std::int64_t now_instant) { return now_instant + now.tm_sec; }

bool is_reminder(const Event& event) { return event.type == kTypeReminder; }

}  // namespace

Calendar::Calendar()
    : saver_(std::make_unique<CalendarSaver>(store_, [this](double clock) { return snapshot_at(clock); })) {}
Calendar::~Calendar() = default;

Calendar& calendar() {
  static Calendar the_calendar;
  return the_calendar;
}

LoadOutcome Calendar::load(const std::string& path) {
  finish_saves();
  std::list<Event> loaded;
  const LoadOutcome outcome = store_.load(path, loaded);
  const std::tm now = local_time_now();
  for (Event& event : loaded) assume_told_before(event, now);
  set_events(std::move(loaded));
  // An unreadable file's empty list is not the calendar: its published items are kept.
  const std::string folder = publish_folder_setting();
  saver_->set_publish_folder(folder);
  if (!folder.empty() && outcome != LoadOutcome::kUnreadable) saver_->submit_publish(reminder_clock_);
  return outcome;
}

// A calendar never loaded from a file (tests) has nowhere to be saved.
void Calendar::save() {
  if (!store_.path().empty()) saver_->submit(reminder_clock_);
}

void Calendar::finish_saves() { saver_->wait_idle(); }

bool Calendar::save_failed() const { return saver_->failed(); }

bool Calendar::kept_other_file() const { return saver_->kept_other_file(); }

std::vector<Event> Calendar::snapshot() const { return snapshot_at(reminder_clock_); }

// On the saver's thread: the frame thread changes events and the plans' keys only under the
// lock, and the scan writes neither an event nor a plan's reminder base.
std::vector<Event> Calendar::snapshot_at(double reminder_clock) const {
  std::lock_guard lock(events_mutex_);
  std::vector<Event> copy(events_.begin(), events_.end());
  auto original = events_.begin();
  for (Event& event : copy) {
    if (is_reminder(event)) event.remind_timer = reminder_timer(*original, reminder_clock);
    ++original;
  }
  return copy;
}

float Calendar::reminder_timer(const Event& event, double reminder_clock) const {
  const auto plan = plans_.find(&event);
  if (plan == plans_.end()) return event.remind_timer;
  return static_cast<float>(reminder_clock - plan->second.reminder_base);
}

Calendar::Plan& Calendar::plan_of(const Event* event) { return plans_.find(event)->second; }

Event* Calendar::stored(const Event* event) {
  if (!contains(event)) return nullptr;
  return const_cast<Event*>(event);  // the calendar owns it; callers see it read-only
}

namespace {
// The last scan's notices without those of `event` (gone, or told until its next notice).
void drop_notices_of(std::vector<Notice>& notices, const Event* event) {
  notices.erase(std::remove_if(notices.begin(), notices.end(), [&](const Notice& n) { return n.event == event; }),
                notices.end());
}
}  // namespace

const Event* Calendar::add(const Event& event) {
  if (events_.size() >= kMaxLoadedEvents) {
    if (!full_)
      std::fprintf(stderr, "pennuzzo: the calendar holds %zu events, the most a file keeps; nothing added\n",
                   events_.size());
    full_ = true;
    return nullptr;
  }
  const std::tm now = local_time_now();
  {
    std::lock_guard lock(events_mutex_);
    events_.push_back(event);
    Plan fresh;
    fresh.at = std::prev(events_.end());
    fresh.position = next_position_++;
    fresh.reminder_base = reminder_clock_ - event.remind_timer;
    plans_.emplace(&events_.back(), fresh);
  }
  Event& added = events_.back();
  plan(added, now, instant_of(now));
  insert_row(&added, now);
  save();
  return &added;
}

void Calendar::replace(const Event* target, const Event& edited) {
  Event* event = stored(target);
  if (!event) return;
  const std::tm now = local_time_now();
  unplan(*event);
  erase_row(event);
  forget_snooze(event);
  const bool rescheduled =
      edited.type == kTypeWeekly && (event->type != kTypeWeekly || event->wday != edited.wday ||
                                     event->time.hour != edited.time.hour || event->time.minute != edited.time.minute);
  {
    std::lock_guard lock(events_mutex_);
    *event = edited;
    if (rescheduled) arm_weekly_from_today(*event, now);
    plan_of(event).reminder_base = reminder_clock_ - event->remind_timer;
  }
  plan(*event, now, instant_of(now));
  insert_row(event, now);
  save();
}

void Calendar::remove(const Event* target) {
  Event* event = stored(target);
  if (!event) return;
  unplan(*event);
  erase_row(event);
  drop_notices_of(notices_, event);
  forget_snooze(event);
  snooze_rounds_.erase(event);
  {
    std::lock_guard lock(events_mutex_);
    const auto at = plan_of(event).at;
    plans_.erase(event);
    events_.erase(at);
  }
  full_ = false;
  save();
}

double Calendar::see(const Event* target, const std::tm& now) {
  if (other_ && other_->contains(target)) return other_->see(target, now);
  Event* event = stored(target);
  if (!event) return kNoTimeToday;
  double left = minutes_left(*event, now);
  Event seen = *event;
  record_seen_notices(seen, left);
  if (seen.notified_60 == event->notified_60 && seen.notified_30 == event->notified_30 &&
      seen.notified_due == event->notified_due)
    return left;
  unplan(*event);
  {
    std::lock_guard lock(events_mutex_);
    *event = seen;
  }
  plan(*event, now, instant_of(now));
  return left;
}

void Calendar::dismiss(const Event* target, const std::tm& now) {
  if (other_ && other_->contains(target)) {
    other_->dismiss(target, now);
    drop_notices_of(notices_, target);
    return;
  }
  Event* event = stored(target);
  if (!event) return;
  forget_snooze(event);
  const double left = see(target, now);
  Event told = *event;
  if (dismiss_seen_event(told, left, now)) {
    remove(event);
    return;
  }
  unplan(*event);
  {
    std::lock_guard lock(events_mutex_);
    *event = told;
  }
  plan(*event, now, instant_of(now));
  // Dismissed: owed nothing until its next notice, also in the frame drawn before the next scan.
  drop_notices_of(notices_, event);
  save();
}

void Calendar::clear() {
  {
    std::lock_guard lock(events_mutex_);
    events_.clear();
    plans_.clear();
  }
  schedule_.clear();
  reminder_schedule_.clear();
  active_.clear();
  notices_.clear();
  snoozes_.clear();
  snooze_rounds_.clear();
  rows_.clear();
  rows_sorted_ = false;
  clock_known_ = false;
  full_ = false;
}

void Calendar::reset() {
  other_ = nullptr;
  finish_saves();
  clear();
  store_ = EventStore();
  saver_->forget_failure();
  saver_->set_publish_folder("");
}

void Calendar::set_events(std::list<Event> events) {
  clear();
  {
    std::lock_guard lock(events_mutex_);
    events_ = std::move(events);
    for (auto at = events_.begin(); at != events_.end(); ++at) {
      Plan fresh;
      fresh.at = at;
      fresh.position = next_position_++;
      fresh.reminder_base = reminder_clock_ - at->remind_timer;
      plans_.emplace(&*at, fresh);
    }
  }
  plan_all(local_time_now());
}

bool Calendar::save_and_wait() {
  save();
  finish_saves();
  return !save_failed();
}

// ---------------------------------------------------------------------------------------------
// Plans

void Calendar::plan(Event& event, const std::tm& now, std::int64_t now_instant) {
  Plan& p = plan_of(&event);
  if (is_reminder(event)) {
    Event timed = event;
    timed.remind_timer = static_cast<float>(reminder_clock_ - p.reminder_base);
    const double left = reminder_seconds_left(timed);
    if (left >= static_cast<double>(kNeverDue)) return;
    p.reminder_key = reminder_clock_ + left;
    reminder_schedule_.insert({p.reminder_key, &event});
    p.scheduled = true;
    return;
  }
  p.due_key = next_notice_instant(event, now, now_instant);
  if (p.due_key == kNeverDue) return;
  schedule_.insert({p.due_key, &event});
  p.scheduled = true;
}

void Calendar::unplan(Event& event) {
  Plan& p = plan_of(&event);
  // The event may have changed type since it was planned: both orders are cleared.
  if (p.scheduled) {
    reminder_schedule_.erase({p.reminder_key, &event});
    schedule_.erase({p.due_key, &event});
  }
  p.scheduled = false;
  if (p.active) active_.erase(std::find(active_.begin(), active_.end(), &event));
  p.active = false;
}

void Calendar::plan_all(const std::tm& now) {
  schedule_.clear();
  reminder_schedule_.clear();
  active_.clear();
  const std::int64_t now_instant = instant_of(now);
  for (Event& event : events_) {
    Plan& p = plan_of(&event);
    p.scheduled = p.active = false;
    plan(event, now, now_instant);
  }
}

void Calendar::replan() {
  plan_all(local_time_now());
  rows_sorted_ = false;
}

// ---------------------------------------------------------------------------------------------
// The scan

void Calendar::note_clock(const std::tm& now, float reminder_seconds) {
  const std::int64_t wall_s = instant_with_seconds(now, instant_of(now));
  const std::int64_t moved = wall_s - last_wall_s_;
  const auto real = static_cast<std::int64_t>(reminder_seconds);
  const bool jumped = clock_known_ && (moved - real > kClockJumpSeconds || real - moved > kClockJumpSeconds);
  last_wall_s_ = wall_s;
  clock_known_ = true;
  reminder_clock_ += reminder_seconds > 0 ? reminder_seconds : 0;
  if (!jumped) return;
  forget_stale_snoozes(wall_s);
  plan_all(now);
  if (other_) other_->replan(now);
}

void Calendar::activate_due(std::int64_t now_s) {
  const auto take = [this](Event* event) {
    Plan& p = plan_of(event);
    p.scheduled = false;
    if (!p.active) active_.push_back(event);
    p.active = true;
  };
  while (!schedule_.empty() && schedule_.begin()->first <= now_s) {
    Event* event = schedule_.begin()->second;
    schedule_.erase(schedule_.begin());
    take(event);
  }
  while (!reminder_schedule_.empty() && reminder_schedule_.begin()->first <= reminder_clock_) {
    Event* event = reminder_schedule_.begin()->second;
    reminder_schedule_.erase(reminder_schedule_.begin());
    take(event);
  }
}

void Calendar::collect_notices(const std::tm& now, std::int64_t now_instant, std::int64_t now_s) {
  notices_.clear();
  std::vector<Event*> still_active;
  for (Event* event : active_) {
    // A reminder is judged by its timer now, on a copy: the scan never writes an event.
    Event timed = *event;
    if (is_reminder(timed)) timed.remind_timer = reminder_timer(*event, reminder_clock_);
    const auto kind = notice_owed(timed, now, now_instant);
    if (kind && hold_snoozed(event, *kind, now, now_instant)) continue;
    if (kind) {
      const double left = is_reminder(*event) ? kNoTimeToday : notice_minutes_left(*event, now, now_instant);
      notices_.push_back({event, *kind, left});
      still_active.push_back(event);
      continue;
    }
    // Owed nothing now: back in the order, never earlier than the next second.
    Plan& p = plan_of(event);
    p.active = false;
    plan(*event, now, now_instant);
    if (p.scheduled && !is_reminder(*event) && p.due_key <= now_s) {
      schedule_.erase({p.due_key, event});
      p.due_key = now_s + 1;
      schedule_.insert({p.due_key, event});
    }
    if (p.scheduled && is_reminder(*event) && p.reminder_key <= reminder_clock_) {
      reminder_schedule_.erase({p.reminder_key, event});
      p.reminder_key = reminder_clock_ + 0.001;
      reminder_schedule_.insert({p.reminder_key, event});
    }
  }
  active_.swap(still_active);
  collect_other_notices(now, now_instant);
  // Appointments and weekly events first in the list's order, then reminders in the file's
  // (not in the order they fell due or lie in memory).
  std::stable_sort(notices_.begin(), notices_.end(), [&](const Notice& a, const Notice& b) {
    const bool a_reminder = is_reminder(*a.event), b_reminder = is_reminder(*b.event);
    if (a_reminder && b_reminder) return plan_of(a.event).position < plan_of(b.event).position;
    if (a_reminder || b_reminder) return b_reminder;
    return list_order_key(*a.event, now) < list_order_key(*b.event, now);
  });
}

const std::vector<Notice>& Calendar::scan(const std::tm& now, float reminder_seconds) {
  note_clock(now, reminder_seconds);
  const std::int64_t now_instant = instant_of(now);
  const std::int64_t now_s = instant_with_seconds(now, now_instant);
  activate_due(now_s);
  collect_notices(now, now_instant, now_s);
  return notices_;
}

// ---------------------------------------------------------------------------------------------
// Other calendars' entries: their source plans them; the scan asks it for its notices.

void Calendar::set_other_entries(OtherEntries* other) {
  other_ = other;
  rows_sorted_ = false;
}

void Calendar::collect_other_notices(const std::tm& now, std::int64_t now_instant) {
  if (!other_) return;
  if (other_->refresh(now)) rows_sorted_ = false;
  if (other_->collect(now, now_instant, notices_)) rows_sorted_ = false;
}

// ---------------------------------------------------------------------------------------------
// Rows

void Calendar::sort_rows(const std::tm& now) {
  struct Keyed {
    bool reminder;
    double key;
    const Event* event;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(events_.size());
  for (const Event& e : events_) keyed.push_back({is_reminder(e), is_reminder(e) ? 0.0 : list_order_key(e, now), &e});
  for (std::size_t i = 0; other_ && i < other_->size(); ++i) {
    const Event& e = other_->entry(i);
    keyed.push_back({false, list_order_key(e, now), &e});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.reminder) return !b.reminder;
    if (b.reminder) return false;
    return a.key < b.key;
  });
  rows_.clear();
  for (const Keyed& k : keyed) rows_.push_back(k.event);
  rows_sorted_ = true;
  rows_day_ = day_number_of(now);
}

const Event& Calendar::row(std::size_t index, const std::tm& now) {
  if (!rows_sorted_ || rows_day_ != day_number_of(now)) sort_rows(now);
  return *rows_.at(index);
}

bool Calendar::row_before(const Event* a, const Event* b, const std::tm& now) {
  if (is_reminder(*a)) return !is_reminder(*b);
  if (is_reminder(*b)) return false;
  return list_order_key(*a, now) < list_order_key(*b, now);
}

// A change moves one row: found by its key, the rows keep their order without a sort.
void Calendar::insert_row(const Event* event, const std::tm& now) {
  if (!rows_sorted_ || rows_day_ != day_number_of(now)) {
    rows_sorted_ = false;
    return;
  }
  const auto at = std::upper_bound(rows_.begin(), rows_.end(), event,
                                   [&](const Event* a, const Event* b) { return row_before(a, b, now); });
  rows_.insert(at, event);
}

void Calendar::erase_row(const Event* event) {
  if (!rows_sorted_) return;
  const auto at = std::find(rows_.begin(), rows_.end(), event);
  if (at != rows_.end()) rows_.erase(at);
}

// ---------------------------------------------------------------------------------------------
// Snooze

namespace {
// A snooze further ahead than the longest one offered was left behind by a clock set back.
constexpr std::int64_t kLongestSnoozeSeconds = 30 * 60;

// The view saw the notice (record_seen_notices): the flag of that notice is raised again, so
// the rule owes it once the snooze ends.
void rearm_snoozed(Event& event, NoticeKind kind) {
  if (kind == NoticeKind::kSixty) event.notified_60 = false;
  if (kind == NoticeKind::kThirty) event.notified_30 = false;
  if (kind == NoticeKind::kDue && event.type == kTypeAppointment) event.notified_due = false;
}
}  // namespace

unsigned Calendar::snooze_rounds(const Event* target) const {
  const auto found = snooze_rounds_.find(target);
  return found == snooze_rounds_.end() ? 0 : found->second;
}

void Calendar::snooze(const Event* target, NoticeKind kind, const std::tm& now, int minutes) {
  Event* event = stored(target);
  if (!event || minutes <= 0) return;
  ++snooze_rounds_[event];
  const std::int64_t now_instant = instant_of(now);
  const std::int64_t now_s = instant_with_seconds(now, now_instant);
  std::int64_t until_s = now_s + std::min<std::int64_t>(minutes, kLongestSnoozeSeconds / 60) * 60;
  if (kind == NoticeKind::kSixty || kind == NoticeKind::kThirty) {
    Event at_time = *event;
    at_time.notified_60 = at_time.notified_30 = true;
    until_s = std::min(until_s, next_notice_instant(at_time, now, now_instant));
  }
  unplan(*event);
  {
    std::lock_guard lock(events_mutex_);
    rearm_snoozed(*event, kind);
  }
  snoozes_[event] = Snooze{kind, until_s};
  plan(*event, now, now_instant);
  drop_notices_of(notices_, event);
}

const Notice* Calendar::notice_of(const Event* target) const {
  for (const Notice& notice : notices_)
    if (notice.event == target) return &notice;
  return nullptr;
}

// A later notice than the one snoozed (the 30-minute one after the 60-minute one) ends the
// snooze, as does its time; the event waits for whichever comes first.
bool Calendar::hold_snoozed(Event* event, NoticeKind kind, const std::tm& now, std::int64_t now_instant) {
  const auto found = snoozes_.find(event);
  if (found == snoozes_.end()) return false;
  const Snooze snooze = found->second;
  const std::int64_t now_s = instant_with_seconds(now, now_instant);
  if (kind != snooze.kind || now_s >= snooze.until_s) {
    snoozes_.erase(found);
    return false;
  }
  Event told = *event;
  told.notified_60 = true;
  if (kind != NoticeKind::kSixty) told.notified_30 = true;
  const std::int64_t later_notice = is_reminder(told) || kind == NoticeKind::kDue || kind == NoticeKind::kLate
                                        ? kNeverDue
                                        : next_notice_instant(told, now, now_instant);
  Plan& p = plan_of(event);
  p.active = false;
  p.due_key = std::max(now_s + 1, std::min(snooze.until_s, later_notice));
  schedule_.insert({p.due_key, event});
  p.scheduled = true;
  return true;
}

// The clock set back: a snooze now further ahead than the longest offered would be stretched.
void Calendar::forget_stale_snoozes(std::int64_t now_s) {
  for (auto at = snoozes_.begin(); at != snoozes_.end();)
    at = at->second.until_s - now_s > kLongestSnoozeSeconds ? snoozes_.erase(at) : std::next(at);
}
