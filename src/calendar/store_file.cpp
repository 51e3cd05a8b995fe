// The copy of a calendar file the loader could not fully read.
#include "calendar/store_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// Builds timestamped names beside a calendar file and keeps its present bytes under one of them.
// The "damaged" functions only fix the reason word; keep_copy does the work, trying one name after
// another and preferring a hard link to a byte copy. Neither way overwrites a file that is there,
// so two copies within the same second get different names.
std::string damaged_copy_name(const std::string& path, const std::tm& when) {
  return kept_copy_name(path, "damaged", when);
}

std::string kept_copy_name(const std::string& path, const char* why_kept, const std::tm& when) {
  char stamp[32];
  // tm_year counts from 1900 and tm_mon from 0: 124 and 11 print as "202412".
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", when.tm_year + 1900, when.tm_mon + 1, when.tm_mday,
                when.tm_hour, when.tm_min, when.tm_sec);
  return path + "." + why_kept + "-" + stamp;
}

std::string keep_damaged_copy(const std::string& path, const std::tm& when, std::string* why) {
  return keep_copy(path, "damaged", when, why);
}

std::string keep_copy(const std::string& path, const char* why_kept, const std::tm& when, std::string* why) {
  constexpr int kMostTries = 100;
  const std::string base = kept_copy_name(path, why_kept, when);
  for (int n = 1; n <= kMostTries; ++n) {
    // The first try is the bare name, the second adds "-2", the last "-100".
    std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    if (::link(path.c_str(), name.c_str()) == 0) return name;
    if (errno == EEXIST) continue;
    if (errno == ENOENT && ::access(path.c_str(), F_OK) != 0) return "";  // nothing left to keep
    // No hard links here (a FAT stick, say): a copy keeps the bytes as well.
    std::error_code error;
    if (fs::copy_file(path, name, fs::copy_options::none, error)) return name;
    if (error == std::errc::file_exists) continue;
    *why = "cannot keep a copy as " + name + ": " + error.message();
    return "";
  }
  *why = "cannot keep a copy: every name like " + base + " is taken";
  return "";
}
