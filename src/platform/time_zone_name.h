// The name of the system's time zone ("Europe/Rome"), for files that name their zone, such as
// an iCalendar export. The rules the clock follows are the C library's (local_time.h); this
// only tells which zone they are when a name can be had.
#pragma once

#include <string>

// Where the zone's name is looked for when TZ is unset.
struct TimeZoneFiles {
  std::string timezone_file = "/etc/timezone";    // the name on its first line
  std::string localtime_link = "/etc/localtime";  // a link into a zoneinfo folder
};

// The zone named by `tz` (TZ's value; null: unset), else by the files: "Europe/Rome" from
// "Europe/Rome", ":Europe/Rome" or a path ending in "zoneinfo/Europe/Rome". A TZ that is set
// but names no zone (a POSIX rule such as "CET-1CEST", or empty, which the C library reads as
// UTC) gives "", and so do files that name none: the caller then writes times in UTC.
std::string time_zone_name(const char* tz, const TimeZoneFiles& files = {});

// The zone of this process: TZ as the C library sees it, then the system's files.
std::string system_time_zone_name();
