// Entries the calendar tells and lists but does not own: other calendars' items, read-only.
// Their source plans them in an order of its own; the calendar asks it at each scan, on the
// frame thread, and merges its notices and rows with the owl's events. Nothing here is saved
// in database.bin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "calendar/event.h"
#include "calendar/notices.h"

struct Notice;

// What the screens show of an entry beyond its Event (a stand-in whose name, date and time are
// the item's next occurrence as the list and the notices read them): where it comes from and
// its whole text.
struct OtherEntryInfo {
  std::string calendar_name;  // Latin-1, as the screen draws it
  std::string text;           // summary, location and description, Latin-1, for the view
  bool all_day = false;
};

class OtherEntries {
 public:
  virtual ~OtherEntries() = default;
  // A calendar read anew swaps in whole; true when the entries changed (their rows are sorted
  // again). Cheap when nothing was read.
  virtual bool refresh(const std::tm& now) = 0;
  // Appends the notices owed at `now`; looks only at the head of its order. True when an
  // entry's next occurrence moved (the rows are sorted again).
  virtual bool collect(const std::tm& now, std::int64_t now_instant, std::vector<Notice>& out) = 0;
  // The clock jumped: every entry is planned again.
  virtual void replan(const std::tm& now) = 0;

  virtual std::size_t size() const = 0;
  virtual const Event& entry(std::size_t index) const = 0;
  virtual bool contains(const Event* entry) const = 0;
  virtual const OtherEntryInfo* info(const Event* entry) const = 0;
  // The view shows the entry: its notices so far are seen. Returns the minutes left.
  virtual double see(const Event* entry, const std::tm& now) = 0;
  // The view's dismiss: the occurrence is told for good (kept in the owl's state file).
  virtual void dismiss(const Event* entry, const std::tm& now) = 0;
};
