#include "calendar/store_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string resolve_links(const std::string& path) {
  constexpr int kMostLinks = 40;  // as the kernel allows
  fs::path at(path);
  for (int hop = 0; hop < kMostLinks; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(at, error))) break;
    const fs::path target = fs::read_symlink(at, error);
    if (error) break;
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  return at.string();
}

std::string damaged_copy_name(const std::string& path, const std::tm& when) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", when.tm_year + 1900, when.tm_mon + 1, when.tm_mday,
                when.tm_hour, when.tm_min, when.tm_sec);
  return path + ".damaged-" + stamp;
}

std::string keep_damaged_copy(const std::string& path, const std::tm& when, std::string* why) {
  constexpr int kMostTries = 100;
  const std::string base = damaged_copy_name(path, when);
  for (int n = 1; n <= kMostTries; ++n) {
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

void copy_file_identity(int fd, const std::string& model) {
  struct stat status {};
  if (::stat(model.c_str(), &status) != 0) return;
  // The owner first: a change of owner may clear set-id bits, which the mode then restores.
  if (::fchown(fd, status.st_uid, status.st_gid) != 0) {
    // Not permitted (not root): the file stays ours, as every file we create is.
  }
  ::fchmod(fd, status.st_mode & 07777);
}
