// The copy of a calendar file the loader could not fully read, kept before the file is first
// replaced (saves themselves go through platform/atomic_file.h).
#pragma once

#include <ctime>
#include <string>

// "<path>.damaged-YYYYMMDD-HHMMSS" for the given local time.
std::string damaged_copy_name(const std::string& path, const std::tm& when);
// "<path>.<why>-YYYYMMDD-HHMMSS" ("damaged", "replaced"...).
std::string kept_copy_name(const std::string& path, const char* why_kept, const std::tm& when);

// Keeps the file at `path` as it is under damaged_copy_name (or that name with "-2", "-3"...
// when taken): a hard link where the file system allows it, else a byte copy. Returns the
// name used, or "" with the cause in *why. A file that has gone meanwhile needs no copy: then
// *why stays empty.
std::string keep_damaged_copy(const std::string& path, const std::tm& when, std::string* why);
// The same under kept_copy_name(path, why_kept, when).
std::string keep_copy(const std::string& path, const char* why_kept, const std::tm& when, std::string* why);
