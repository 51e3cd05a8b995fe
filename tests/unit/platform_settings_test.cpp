// Numeric settings are parsed strictly and held to their range.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/settings_parse.h"

namespace {

TEST(NumberSettings, TextIsTakenClampedOrRefused) {
  const NumberSetting fps{"PENNUZZO_FPS", 60, 1, 240, true};
  struct Case {
    const char* text;  // null: unset
    double value;
    bool complains;
  };
  const Case cases[] = {
      {nullptr, 60, false}, {"30", 30, false},  {"12.5", 12.5, false}, {"+24", 24, false}, {"1e2", 100, false},
      {"0", 0, false},      {"1", 1, false},    {"240", 240, false},   {"abc", 60, true},  {"", 60, true},
      {"-5", 60, true},     {"nan", 60, true},  {"NaN", 60, true},     {"inf", 60, true},  {"60fps", 60, true},
      {" 60", 60, true},    {"60 ", 60, true},  {"6,5", 60, true},     {"1e-12", 1, true}, {"0.001", 1, true},
      {"1e400", 60, true},  {"241", 240, true}, {"1e9", 240, true},    {"-0", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(unset)");
    const SettingValue v = read_number_setting(fps, c.text);
    EXPECT_DOUBLE_EQ(v.value, c.value);
    EXPECT_EQ(!v.complaint.empty(), c.complains) << v.complaint;
    if (c.complains) {
      EXPECT_NE(v.complaint.find("PENNUZZO_FPS"), std::string::npos) << v.complaint;
      EXPECT_EQ(v.complaint.find('\n'), std::string::npos);
    }
  }
  const NumberSetting no_zero{"X", 5, 1, 10, false};
  EXPECT_DOUBLE_EQ(read_number_setting(no_zero, "0").value, 1);
  // A long or multi-line value is shown cut short, on one line.
  const std::string hostile = std::string(500, 'x') + "\nsecond line";
  const SettingValue v = read_number_setting(fps, hostile.c_str());
  EXPECT_LT(v.complaint.size(), 120u) << v.complaint;
  EXPECT_EQ(v.complaint.find('\n'), std::string::npos);
}

}  // namespace
