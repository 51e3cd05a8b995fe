// The system time zone's name from TZ, /etc/timezone or the /etc/localtime link.
#include "platform/time_zone_name.h"

#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/program_settings.h"

namespace {

// Looks like a zone name: a relative path of letters, digits and "_+-/", no "..". A POSIX rule
// of that look ("CET-1CEST") passes here and is refused by the caller's zone lookup.
bool is_zone_name(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '/' || name.find("..") != std::string_view::npos)
    return false;
  for (const char c : name) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '_' && c != '+' && c != '-' && c != '/') return false;
  }
  return true;
}

// The part after the last "zoneinfo/" of a path, or the text itself when it has none.
std::string_view after_zoneinfo(std::string_view path) {
  const auto at = path.rfind("zoneinfo/");
  return at == std::string_view::npos ? path : path.substr(at + 9);
}

std::string first_line(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return "";  // never a FIFO that would block
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  const auto end = line.find_last_not_of(" \t\r");
  return end == std::string::npos ? "" : line.substr(0, end + 1);
}

std::string link_zone(const std::string& link) {
  std::error_code error;
  const std::filesystem::path target = std::filesystem::read_symlink(link, error);
  if (error) return "";
  const std::string text = target.string();
  if (text.find("zoneinfo/") == std::string::npos) return "";
  return std::string(after_zoneinfo(text));
}

}  // namespace

std::string time_zone_name(const char* tz, const TimeZoneFiles& files) {
  if (tz) {
    std::string_view value = tz;
    if (!value.empty() && value.front() == ':') value.remove_prefix(1);
    if (!value.empty() && value.front() == '/') value = after_zoneinfo(value);
    return is_zone_name(value) ? std::string(value) : "";
  }
  std::string named = first_line(files.timezone_file);
  if (is_zone_name(named)) return named;
  std::string linked = link_zone(files.localtime_link);
  return is_zone_name(linked) ? linked : "";
}

std::string system_time_zone_name() { return time_zone_name(library_environment_variable("TZ")); }
