// Publishing the owl's events as a vdir folder: its files follow the events (added, changed,
// removed), others' files stay, an unchanged event's file is not rewritten, and the calendar
// publishes after its load and after each save without a failing folder failing the save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/event_store.h"
#include "calendar/ics_export.h"
#include "calendar/ics_publish.h"
#include "calendar_ics_support.h"
#include "platform/program_settings.h"
#include "support/calendar_time.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Fixed and passed in by hand wherever a test publishes directly, so the files' DTSTAMP does not
// depend on the day the tests run. It is 08:40 in Rome.
const std::time_t kNow = utc_instant(19, 12, 2026, 7, 40);

// Binary, so CRLF can be compared byte for byte. A file that cannot be opened reads as an empty
// string.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The folder's entries by name.
std::set<std::string> names_in(const fs::path& folder) {
  // A set, because a directory lists its entries in no fixed order. Subfolders are listed by name
  // but not entered.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Which file a name is, and when it was last written: a rewrite changes the inode.
struct FileMark {
  ino_t inode = 0;
  std::int64_t mtime_ns = 0;
  // Equal only if both inode and time match, so a file replaced by a rename and one written in
  // place are both noticed.
  bool operator==(const FileMark&) const = default;
};
FileMark mark_of(const fs::path& path) {
  struct stat s {};
  // A file that cannot be examined gives the zero mark, so a mark means something only for a file
  // known to exist when it was taken.
  if (::stat(path.c_str(), &s) != 0) return {};
  return {s.st_ino, static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec};
}

// Finds the event by address, so it must be an element of the list passed and not a copy;
// otherwise the name comes back empty. The UIDs are worked out for the whole list and matched by
// index.
std::string file_of(const Event& event, std::span<const Event> all) {
  const std::vector<std::string> uids = event_uids(all);
  for (std::size_t i = 0; i < all.size(); ++i)
    if (&all[i] == &event) return uids[i] + ".ics";
  return "";
}

class PublishFolder : public ::testing::Test {
 protected:
  ScopedTimeZone rome{"Europe/Rome"};
  ScopedTempDir dir;
  // Built from dir, so it must be declared after it. Only the path is set: the folder itself does
  // not exist until a test or the publishing creates it.
  fs::path folder = dir.path() / "pub";
};

TEST_F(PublishFolder, FilesFollowTheEventsAndOthersFilesStay) {
  std::vector<Event> events = {ics_test::blank_event("Dentista", kTypeAppointment),
                               ics_test::blank_event("Yoga", kTypeWeekly),
                               ics_test::blank_event("Acqua", kTypeReminder)};
  ASSERT_TRUE(publish_events(folder.string(), events, kNow));
  EXPECT_EQ((fs::status(folder).permissions() & fs::perms::all), fs::perms::owner_all);  // created private
  const std::string dentist = file_of(events[0], events), yoga = file_of(events[1], events),
                    water = file_of(events[2], events);
  EXPECT_EQ(names_in(folder), (std::set<std::string>{dentist, yoga, water}));
  // Taking 4 characters off removes ".ics" and leaves the UID, so the published file must be
  // exactly what the export of that one event gives.
  EXPECT_EQ(read_text(folder / dentist), export_event_ics(events[0], dentist.substr(0, dentist.size() - 4), kNow));

  // Others' files: another program's item, a note, a folder and a temporary of ours.
  std::ofstream(folder / "someone-else.ics") << "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n";
  std::ofstream(folder / "displayname") << "Pennuzzo";
  // Named like one of the owl's items but a folder, so the name alone must not be enough for
  // removal.
  fs::create_directory(folder / "pennuzzo-folder.ics");
  std::ofstream(folder / (dentist + ".tmp-1")) << "partial";
  // Taken before the second publishing, which changes the list around Yoga but not Yoga itself.
  const FileMark yoga_mark = mark_of(folder / yoga);

  // Dentista renamed, Acqua removed: their old files go, the new name's comes, Yoga's stays.
  std::strcpy(events[0].name, "Dentista Rossi");
  events.pop_back();
  ASSERT_TRUE(publish_events(folder.string(), events, kNow));
  const std::string renamed = file_of(events[0], events);
  // The UID follows the event's name, so a rename shows as one file gone and another added.
  EXPECT_NE(renamed, dentist);
  EXPECT_EQ(names_in(folder), (std::set<std::string>{renamed, yoga, "someone-else.ics", "displayname",
                                                     "pennuzzo-folder.ics", dentist + ".tmp-1"}));
  EXPECT_NE(read_text(folder / renamed).find("SUMMARY:Dentista Rossi"), std::string::npos);
  EXPECT_EQ(mark_of(folder / yoga), yoga_mark);

  // Nothing left: only the owl's own items go.
  ASSERT_TRUE(publish_events(folder.string(), {}, kNow));
  // The same four foreign entries as before remain although the list of events is empty.
  EXPECT_EQ(names_in(folder),
            (std::set<std::string>{"someone-else.ics", "displayname", "pennuzzo-folder.ics", dentist + ".tmp-1"}));
}

TEST_F(PublishFolder, AnUnchangedEventIsNotRewrittenAtALaterMoment) {
  Event water = ics_test::blank_event("Acqua", kTypeReminder);
  std::vector<Event> events = {ics_test::blank_event("Dentista", kTypeAppointment),
                               ics_test::blank_event("Yoga", kTypeWeekly), water};
  ASSERT_TRUE(publish_events(folder.string(), events, kNow));
  std::map<std::string, FileMark> before;
  for (const std::string& name : names_in(folder)) before[name] = mark_of(folder / name);
  // Makes sure the loop over the marks below has all three files to check.
  ASSERT_EQ(before.size(), 3u);

  // A minute later the reminder's timer has run a minute too: only DTSTAMP would differ.
  events[2].remind_timer += 60;
  ASSERT_TRUE(publish_events(folder.string(), events, kNow + 60));
  for (const auto& [name, mark] : before) EXPECT_EQ(mark_of(folder / name), mark) << name;

  // A file changed by hand is put right.
  const std::string yoga = file_of(events[1], events);
  // Opening the stream empties the file, so nothing of the item is left except this word. The next
  // publishing has the same events and time as the last, so only a look at the file itself can
  // reveal the difference.
  std::ofstream(folder / yoga) << "guasto";
  ASSERT_TRUE(publish_events(folder.string(), events, kNow + 60));
  EXPECT_NE(read_text(folder / yoga).find("SUMMARY:Yoga"), std::string::npos);
}

TEST_F(PublishFolder, AFolderThatCannotBeUsedSaysSoInOneLine) {
  std::ofstream(folder) << "a file where the folder should be";
  const std::vector<Event> events = {ics_test::blank_event("Dentista", kTypeAppointment)};
  // Capturing starts right before the call and is ended by GetCapturedStderr, so only this
  // publishing's output is counted.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(publish_events(folder.string(), events, kNow));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(folder.string()), std::string::npos) << said;
  // One line break means one complaint, however many events could not be written.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(read_text(folder), "a file where the folder should be");

  // Neither "a" nor "b" exists, so the parents must be created along with the folder.
  const fs::path nested = dir.path() / "a" / "b" / "pub";
  EXPECT_TRUE(publish_events(nested.string(), events, kNow));
  EXPECT_EQ(names_in(nested).size(), 1u);
}

// The calendar publishes after its load and after each save, to the settings' folder.
class CalendarPublishing : public PublishFolder {
 protected:
  // The base fixture's temporary folder already exists here. With home set to it, "~/pub" is the
  // same path as folder, and the settings must be in place before a test loads the calendar.
  void SetUp() override {
    calendar().reset();
    ProgramSettings settings;
    settings.home = dir.path().string();
    settings.file.publish = "~/pub";
    use_program_settings(settings);
  }
  // The calendar is reset while the test's settings still apply, and only then are the defaults
  // put back for later tests.
  void TearDown() override {
    calendar().reset();
    use_program_settings(ProgramSettings{});
  }
  fs::path database = dir.path() / "database.bin";
};

TEST_F(CalendarPublishing, TheFolderIsMadeCurrentAtTheLoadAndAfterEachSave) {
  const std::vector<Event> stored = {ics_test::blank_event("Dentista", kTypeAppointment)};
  std::string why;
  // Written directly to the file, so the calendar meets this event for the first time at its load.
  ASSERT_TRUE(write_events_file(stored, database.string(), &why)) << why;
  fs::create_directory(folder);
  std::ofstream(folder / "pennuzzo-0000000000000000.ics") << "an event deleted while the owl was off";

  calendar().load(database.string());
  // Waits for the work the load set off; looking at the folder earlier could find it half done.
  calendar().finish_saves();
  // The leftover item has no event behind it and is removed by the load alone, with no save asked
  // for.
  EXPECT_EQ(names_in(folder), (std::set<std::string>{file_of(stored[0], stored)}));

  const Event* yoga = calendar().add(ics_test::blank_event("Yoga", kTypeWeekly));
  ASSERT_NE(yoga, nullptr);
  calendar().finish_saves();
  EXPECT_EQ(names_in(folder).size(), 2u);
  // Takes the pointer that add returned, so it must be used while that event is still in the
  // calendar.
  calendar().remove(yoga);
  calendar().finish_saves();
  EXPECT_EQ(names_in(folder), (std::set<std::string>{file_of(stored[0], stored)}));
}

TEST_F(CalendarPublishing, AFolderThatCannotBeWrittenNeverFailsTheSave) {
  std::ofstream(folder) << "not a folder";
  calendar().load(database.string());
  testing::internal::CaptureStderr();
  calendar().add(ics_test::blank_event("Dentista", kTypeAppointment));
  // Waits for the result, so the publishing has had its turn before the captured text is read.
  const bool saved = calendar().save_and_wait();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(saved);
  EXPECT_FALSE(calendar().save_failed());
  EXPECT_TRUE(fs::exists(database));
  // The failure is told on stderr only; the save's result and save_failed() stay as for a good
  // save.
  EXPECT_NE(said.find("not published"), std::string::npos) << said;
}

TEST_F(CalendarPublishing, AnUnreadableCalendarLeavesThePublishedItemsAlone) {
  fs::create_directory(database);  // a folder where the calendar should be: unreadable
  fs::create_directory(folder);
  std::ofstream(folder / "pennuzzo-0000000000000001.ics") << "published before";
  testing::internal::CaptureStderr();
  // An unreadable calendar must not be taken for an empty one: publishing an empty list would
  // remove the owl's items, as the first test shows.
  EXPECT_EQ(calendar().load(database.string()), LoadOutcome::kUnreadable);
  calendar().finish_saves();
  // Ends the capture and drops the text, since this test checks only the outcome and the folder.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"pennuzzo-0000000000000001.ics"}));
}

}  // namespace
