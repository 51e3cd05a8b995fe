/*
 * Turns the text of a setting into a number or an on/off value. A number is parsed whole first,
 * then refused for the fallback or held to its range, and a one-line complaint travels back in the
 * result beside the value. Nothing is printed or remembered between calls.
 */
#include "platform/settings_parse.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {

// Six significant digits, the stream's default: 12.5 shows as "12.5", 1234567 as "1.23457e+06".
std::string number_text(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// The text as the diagnostic shows it: on one line, and not endless.
std::string shown(const char* text) {
  constexpr std::size_t kMostShown = 40;
  std::string out;
  for (const char* c = text; *c && out.size() < kMostShown; ++c)
    out += (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f) ? '?' : *c;
  if (std::strlen(text) > kMostShown) out += "...";
  return out;
}

}  // namespace

std::optional<double> parse_strict_number(const char* text) {
  if (!text || !*text) return std::nullopt;
  const char* end = text + std::strlen(text);
  const char* start = *text == '+' ? text + 1 : text;  // from_chars takes no plus sign
  double value = 0;
  // from_chars ignores the locale and never skips white space, so "60 " and " 60" fail.
  const auto [stop, error] = std::from_chars(start, end, value, std::chars_format::general);
  // Each test stops a different text: "1e999" is out of range, "60fps" ends the parse at the "f",
  // and "inf" parses but is not finite.
  if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

SettingValue read_number_setting(const NumberSetting& setting, const char* text) {
  if (!text) return {setting.fallback, ""};
  const std::string quoted = quoted_setting(setting.name, text);
  const std::optional<double> parsed = parse_strict_number(text);
  if (!parsed || *parsed < 0) {
    const std::string fallback = setting.fallback_text ? setting.fallback_text : number_text(setting.fallback);
    return {setting.fallback, quoted + " is not a number from 0 up; using " + fallback};
  }
  // Tested before the lower bound: with `least` 10, a meaningful 0 would otherwise be raised to 10
  // with a complaint.
  if (*parsed == 0 && setting.zero_has_meaning) return {0, ""};
  if (*parsed < setting.least)
    return {setting.least,
            quoted + " is below " + number_text(setting.least) + "; using " + number_text(setting.least)};
  if (*parsed > setting.most)
    return {setting.most, quoted + " is above " + number_text(setting.most) + "; using " + number_text(setting.most)};
  return {*parsed, ""};
}

std::string quoted_setting(const char* name, const char* text) {
  return std::string(name) + "=\"" + shown(text) + "\"";
}

// The match is exact, case included: "ON" and "" give nullopt.
std::optional<bool> parse_switch(std::string_view text) {
  for (std::string_view on : {"1", "on", "yes", "true"})
    if (text == on) return true;
  for (std::string_view off : {"0", "off", "no", "false"})
    if (text == off) return false;
  return std::nullopt;
}
