// The owl's events kept as a vdir folder (one .ics file per event, as vdirsyncer and khal keep
// a calendar), so that vdirsyncer can carry them to a CalDAV server. One way only: the folder
// is written from the calendar and never read back into it.
#pragma once

#include <ctime>
#include <span>
#include <string>

#include "calendar/event.h"

// Makes `folder` hold the events: "<uid>.ics" for each (export_event_ics), written atomically
// and only when its content other than DTSTAMP changed; the "pennuzzo-*.ics" files of events
// no longer there removed; every other file left alone. A missing folder is created (0700).
// A failure is told on stderr in one line; false then (what could be written is).
bool publish_events(const std::string& folder, std::span<const Event> events, std::time_t now);

// The folder of the settings file's "publish =" line, "~/" being the home folder; empty: off.
std::string publish_folder_setting();
