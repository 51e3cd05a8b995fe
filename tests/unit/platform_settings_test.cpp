// Numeric settings are parsed strictly and held to their range; the publish folder's line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/settings_file.h"
#include "platform/settings_parse.h"

namespace {

TEST(NumberSettings, TextIsTakenClampedOrRefused) {
  // The default is 60 and the range 1 to 240. The final true lets 0 through as a value of its own,
  // although it lies below the range.
  const NumberSetting fps{"PENNUZZO_FPS", 60, 1, 240, true};
  struct Case {
    const char* text;  // null: unset
    double value;
    bool complains;
  };
  // Only the bare number is taken: a blank on either side, a unit or a decimal comma is refused
  // and gives 60. "1e400" doesn't fit a double and is refused as well, while "1e9" does fit and is
  // held to 240. "-5" is refused rather than raised to 1, but "1e-12" is above zero and becomes 1.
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
  // With the flag off, 0 is just a number below the range and is raised to 1.
  const NumberSetting no_zero{"X", 5, 1, 10, false};
  EXPECT_DOUBLE_EQ(read_number_setting(no_zero, "0").value, 1);
  // A long or multi-line value is shown cut short, on one line.
  const std::string hostile = std::string(500, 'x') + "\nsecond line";
  const SettingValue v = read_number_setting(fps, hostile.c_str());
  EXPECT_LT(v.complaint.size(), 120u) << v.complaint;
  EXPECT_EQ(v.complaint.find('\n'), std::string::npos);
}

TEST(PublishSetting, IsReadWrittenAndUpdatedLikeTheOtherLines) {
  std::string why;
  const std::optional<Settings> read =
      parse_settings("sound = off\npublish = ~/calendari/gufo   # per vdirsyncer\n", &why);
  ASSERT_TRUE(read) << why;
  // The blanks and the comment after the value are gone, but the "~" stays as written; expanding
  // it is a separate step.
  EXPECT_EQ(read->publish, "~/calendari/gufo");
  EXPECT_EQ(parse_settings("sound = on\n", &why)->publish, "");  // absent: off

  // A setting that is named but left blank is an error, unlike one that is absent.
  EXPECT_FALSE(parse_settings("publish =   \n", &why));
  EXPECT_NE(why.find("line 1"), std::string::npos) << why;
  EXPECT_NE(why.find("publish"), std::string::npos) << why;

  EXPECT_EQ(parse_settings(format_settings(*read), &why), read);

  Settings changed = *read;
  changed.publish = "/srv/gufo";
  // Only the value that differs between the two settings is replaced in the text. The comments and
  // even the line the parser wouldn't understand are kept as they stand.
  EXPECT_EQ(updated_settings_text("# mie\npublish = ~/calendari/gufo # per vdirsyncer\nstrano\n", *read, changed),
            "# mie\npublish = /srv/gufo # per vdirsyncer\nstrano\n");
  // With no publish line to replace, one is added at the end.
  EXPECT_EQ(updated_settings_text("sound = off\n", Settings{}, changed), "sound = off\npublish = /srv/gufo\n");
}

TEST(PublishSetting, AHomeFolderPrefixIsExpanded) {
  struct Case {
    const char* path;
    const char* home;
    const char* expanded;
  };
  // Just a leading "~" followed by a slash is replaced, and what comes after it is kept, so "~/"
  // keeps its final slash.
  const Case cases[] = {
      {"~/pub", "/home/anna", "/home/anna/pub"},
      {"~/", "/home/anna", "/home/anna/"},
      {"~anna/pub", "/home/anna", "~anna/pub"},  // another user's home is not guessed
      {"/srv/~/pub", "/home/anna", "/srv/~/pub"},
      {"~/pub", "", "~/pub"},  // no home: as written
      {"pub", "/home/anna", "pub"},
  };
  for (const Case& c : cases) EXPECT_EQ(expand_home(c.path, c.home), c.expanded) << c.path;
}

}  // namespace
