// Numeric settings from the environment, parsed strictly: the whole text must be one finite
// decimal number. A value outside its range is clamped, text that is no number (or a negative
// one) is refused for the default; either way one line on stderr names the setting.
#pragma once

#include <optional>
#include <string>

struct NumberSetting {
  const char* name;       // the environment variable, named in the diagnostic
  double fallback;        // used when it is unset or refused
  double least;           // the smallest accepted value other than `zero`
  double most;            // the largest accepted value
  bool zero_has_meaning;  // 0 is accepted as it is (its documented meaning), not clamped
};

struct SettingValue {
  double value = 0;
  std::string complaint;  // empty when the text was taken as it is (or absent)
};

// The whole of `text` as a finite number ("60", "12.5", "1e2"); nullopt for anything else
// (empty, "abc", "60fps", " 60", "nan", "inf").
std::optional<double> parse_strict_number(const char* text);

// The value `text` gives the setting (null text: unset, the fallback, no complaint).
SettingValue read_number_setting(const NumberSetting& setting, const char* text);

// read_number_setting of the environment variable; prints the complaint, if any, as one line.
double number_setting_from_environment(const NumberSetting& setting);
