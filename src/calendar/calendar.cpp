// The calendar: events, their plans in instant order, the scan and the saver thread.
#include "calendar/calendar.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/local_time.h"

// Saves run on a thread of their own, one after another: the frame never waits on a disk.
// A save asked for while one runs replaces any still waiting (it holds the newer events).
class CalendarSaver {
 public:
  explicit CalendarSaver(EventStore& store) : store_(store) {}
  ~CalendarSaver() { stop(); }

  void submit(std::vector<Event> events) {
    {
      std::lock_guard lock(mutex_);
      pending_ = std::move(events);
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
  }

  void wait_idle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !pending_ && !busy_; });
  }

  bool failed() const { return failed_.load(); }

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
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return pending_ || stopping_; });
      if (!pending_) return;
      std::vector<Event> events = std::move(*pending_);
      pending_.reset();
      busy_ = true;
      lock.unlock();
      const bool saved = store_.save(events);
      failed_.store(!saved);
      if (saved && reporting_saves()) std::fprintf(stderr, "pennuzzo: calendar saved\n");
      lock.lock();
      busy_ = false;
      idle_.notify_all();
    }
  }

  static bool reporting_saves() {
    static const bool on = [] {
      const char* value = std::getenv("PENNUZZO_REPORT_SAVES");
      return value && std::strcmp(value, "1") == 0;
    }();
    return on;
  }

  EventStore& store_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::optional<std::vector<Event>> pending_;
  bool busy_ = false;
  bool stopping_ = false;
  std::atomic<bool> failed_{false};
  std::thread thread_;
};

namespace {

// The clock moved against real time by more than this: every plan is made again.
constexpr std::int64_t kClockJumpSeconds = 60;

// The second of a broken-down local time as an instant (instant_of drops the seconds).
std::int64_t instant_with_seconds(const std::tm& now, std::int64_t now_instant) { return now_instant + now.tm_sec; }

bool is_reminder(const Event& event) { return event.type == kTypeReminder; }

}  // namespace

Calendar::Calendar() : saver_(std::make_unique<CalendarSaver>(store_)) {}
Calendar::~Calendar() = default;

Calendar& calendar() {
  static Calendar the_calendar;
  return the_calendar;
}

LoadOutcome Calendar::load(const std::string& path) {
  finish_saves();
  clear();
  const LoadOutcome outcome = store_.load(path, events_);
  const std::tm now = local_time_now();
  for (Event& event : events_) {
    assume_told_before(event, now);
    take_in(event);
  }
  plan_all(now);
  return outcome;
}

void Calendar::save() { saver_->submit(snapshot()); }

void Calendar::finish_saves() { saver_->wait_idle(); }

bool Calendar::save_failed() const { return saver_->failed(); }

std::vector<Event> Calendar::snapshot() const {
  std::vector<Event> copy(events_.begin(), events_.end());
  auto original = events_.begin();
  for (Event& event : copy) {
    if (is_reminder(event)) event.remind_timer = reminder_timer(*original);
    ++original;
  }
  return copy;
}

float Calendar::reminder_timer(const Event& event) const {
  const auto plan = plans_.find(&event);
  if (plan == plans_.end()) return event.remind_timer;
  return static_cast<float>(reminder_clock_ - plan->second.reminder_base);
}

void Calendar::materialise_timer(Event& event) const { event.remind_timer = reminder_timer(event); }

Event* Calendar::stored(const Event* event) {
  if (!contains(event)) return nullptr;
  return const_cast<Event*>(event);  // the calendar owns it; callers see it read-only
}

// An event new in events_, at its end: its place in the file's order and its reminder timer.
void Calendar::take_in(Event& event) {
  Plan& p = plans_[&event];
  p.position = next_position_++;
  if (is_reminder(event)) p.reminder_base = reminder_clock_ - event.remind_timer;
}

const Event* Calendar::add(const Event& event) {
  events_.push_back(event);
  Event& added = events_.back();
  plans_[&added] = Plan{};
  take_in(added);
  const std::tm now = local_time_now();
  plan(added, now, instant_of(now));
  changed();
  return &added;
}

void Calendar::replace(const Event* target, const Event& edited) {
  Event* event = stored(target);
  if (!event) return;
  const std::tm now = local_time_now();
  unplan(*event);
  const bool rescheduled =
      edited.type == kTypeWeekly && (event->type != kTypeWeekly || event->wday != edited.wday ||
                                     event->time.hour != edited.time.hour || event->time.minute != edited.time.minute);
  *event = edited;
  if (rescheduled) arm_weekly_from_today(*event, now);
  if (is_reminder(*event)) plans_[event].reminder_base = reminder_clock_ - event->remind_timer;
  plan(*event, now, instant_of(now));
  changed();
}

void Calendar::remove(const Event* target) {
  Event* event = stored(target);
  if (!event) return;
  unplan(*event);
  plans_.erase(event);
  notices_.erase(std::remove_if(notices_.begin(), notices_.end(), [&](const Notice& n) { return n.event == event; }),
                 notices_.end());
  events_.remove_if([&](const Event& e) { return &e == event; });
  changed();
}

double Calendar::see(const Event* target, const std::tm& now) {
  Event* event = stored(target);
  if (!event) return kNoTimeToday;
  double left = minutes_left(*event, now);
  const bool seen[3] = {event->notified_60, event->notified_30, event->notified_due};
  record_seen_notices(*event, left);
  if (seen[0] != event->notified_60 || seen[1] != event->notified_30 || seen[2] != event->notified_due) {
    unplan(*event);
    plan(*event, now, instant_of(now));
  }
  return left;
}

void Calendar::dismiss(const Event* target, const std::tm& now) {
  Event* event = stored(target);
  if (!event) return;
  const double left = see(target, now);
  if (dismiss_seen_event(*event, left, now)) {
    remove(event);
    return;
  }
  unplan(*event);
  plan(*event, now, instant_of(now));
  changed();
}

void Calendar::clear() {
  events_.clear();
  plans_.clear();
  schedule_.clear();
  reminder_schedule_.clear();
  active_.clear();
  notices_.clear();
  rows_.clear();
  rows_sorted_ = false;
  clock_known_ = false;
}

void Calendar::set_events(std::list<Event> events) {
  clear();
  events_ = std::move(events);
  for (Event& event : events_) take_in(event);
  plan_all(local_time_now());
}

bool Calendar::save_and_wait() {
  save();
  finish_saves();
  return !save_failed();
}

void Calendar::changed() {
  rows_sorted_ = false;
  save();
}

// ---------------------------------------------------------------------------------------------
// Plans

void Calendar::plan(Event& event, const std::tm& now, std::int64_t now_instant) {
  Plan& p = plans_[&event];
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
  Plan& p = plans_[&event];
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
    Plan& p = plans_[&event];
    p.scheduled = p.active = false;
    plan(event, now, now_instant);
  }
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
  if (jumped) plan_all(now);
}

void Calendar::activate_due(std::int64_t now_s) {
  const auto take = [this](Event* event) {
    Plan& p = plans_[event];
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
    if (is_reminder(*event)) materialise_timer(*event);
    const auto kind = notice_owed(*event, now, now_instant);
    if (kind) {
      const double left = is_reminder(*event) ? kNoTimeToday : notice_minutes_left(*event, now, now_instant);
      notices_.push_back({event, *kind, left});
      still_active.push_back(event);
      continue;
    }
    // Owed nothing now: back in the order, never earlier than the next second.
    Plan& p = plans_[event];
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
  // Appointments and weekly events first in the list's order, then reminders in the file's
  // (not in the order they fell due or lie in memory).
  std::stable_sort(notices_.begin(), notices_.end(), [&](const Notice& a, const Notice& b) {
    const bool a_reminder = is_reminder(*a.event), b_reminder = is_reminder(*b.event);
    if (a_reminder && b_reminder) return plans_.at(a.event).position < plans_.at(b.event).position;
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
