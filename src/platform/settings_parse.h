// The strict readers of setting values, shared by the environment and the settings file. A
// number must be the whole text, one finite decimal number: a value outside its range is
// held to the nearest bound, text that is no number (or a negative one) is refused for the
// default; either way a complaint of one line names the setting. A switch is one of
// 1/0, on/off, yes/no, true/false.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct NumberSetting {
  const char* name;       // the environment variable, named in the diagnostic
  double fallback;        // used when it is unset or refused
  double least;           // the smallest accepted value other than `zero`
  double most;            // the largest accepted value
  bool zero_has_meaning;  // 0 is accepted as it is (its documented meaning), not clamped
  // How the complaint names the fallback when it is no plain number ("the desktop's scale");
  // null: the number itself.
  const char* fallback_text = nullptr;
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

// NAME="text" as a complaint shows a setting: on one line, a long text cut short.
std::string quoted_setting(const char* name, const char* text);

// The whole of `text` as a switch: true for 1, on, yes, true; false for 0, off, no, false.
std::optional<bool> parse_switch(std::string_view text);
