// The terminal's side of adding events: never behind a running owl's back. With no owl on the
// calendar (its lock free) the events are written as the owl writes them, the lock held; with
// one running, they are handed to it through the inbox (inbox.h) and its answer awaited.
#pragma once

#include <span>
#include <string>

#include "calendar/event.h"
#include "cli/inbox.h"

// How long the terminal waits for a running owl's answer.
inline constexpr double kAnswerPatienceS = 10;

struct Delivery {
  InboxAnswer answer;  // what was added and known, and whether it was saved
  bool delivered = false;
  std::string error;  // why nothing (or not everything) could be delivered, one line
};

// Delivers `events` to the user's calendar (find_user_folders first); skip_known leaves out
// those the calendar holds already (same_event_content).
Delivery deliver_events(std::span<const Event> events, bool skip_known);
