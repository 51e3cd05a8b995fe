// Numeric settings are parsed strictly and held to their range; the frame rates read them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/app.h"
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

class FrameRateSettings : public testing::Test {
 protected:
  void TearDown() override {
    unsetenv("PENNUZZO_FPS");
    unsetenv("PENNUZZO_CALM_FPS");
    set_frame_rate(60);
    set_calm_frame_rate(15);
  }
  std::string configure(const char* fps, const char* calm) {
    if (fps) setenv("PENNUZZO_FPS", fps, 1);
    else unsetenv("PENNUZZO_FPS");
    if (calm) setenv("PENNUZZO_CALM_FPS", calm, 1);
    else unsetenv("PENNUZZO_CALM_FPS");
    testing::internal::CaptureStderr();
    configure_frame_rates_from_environment();
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(FrameRateSettings, TheCalmRateStaysWithinTheFullOne) {
  struct Case {
    const char* fps;
    const char* calm;
    double want_fps, want_calm;
    int lines;
  };
  const Case cases[] = {
      {nullptr, nullptr, 60, 15, 0}, {"abc", nullptr, 60, 15, 1}, {"1e-12", nullptr, 1, 1, 1},
      {"10", nullptr, 10, 10, 0},    {"30", "60", 30, 30, 1},     {"30", "0", 30, 0, 0},
      {"0", "500", 0, 240, 1},       {"0", "20", 0, 20, 0},       {"-1", "nan", 60, 15, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fps ? c.fps : "-") + " / " + (c.calm ? c.calm : "-"));
    const std::string said = configure(c.fps, c.calm);
    EXPECT_DOUBLE_EQ(frame_rate(), c.want_fps);
    EXPECT_DOUBLE_EQ(calm_frame_rate(), c.want_calm);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.lines) << said;
  }
}

}  // namespace
