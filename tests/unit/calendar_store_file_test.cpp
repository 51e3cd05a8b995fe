// database.bin: round trips, sizes, the byte layout, damaged files and saves that fail.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "calendar_store_support.h"
#include "support/temp_dir.h"

namespace {

using namespace store_test;
namespace fs = std::filesystem;
// Checks what the calendar writes to database.bin and what it makes of files that are whole,
// damaged, missing or unreadable. The tests work from both ends: they save a list and look at the
// bytes, or write bytes by hand, load them and look at the list and at stderr. A file is a 4-byte
// count followed by records of 572 bytes, and the offsets in the tests are counted from that
// layout. The fixture's first load gives the shared calendar its path, so it has to come before
// any save. Failed saves must leave the old contents and the list in memory as they were.
void write_file(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Overwrites four bytes that must already exist, since the index is not checked. Shifting the
// unsigned value gives the same low-byte-first order on any host; -1 becomes four bytes of 0xFF.
void put_i32(Bytes& bytes, std::size_t at, std::int32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// The inverse of put_i32. Bytes are gathered in an unsigned value so that a high last byte never
// shifts into a sign bit; FE FF FF FF comes back as -2.
std::int32_t get_i32(const Bytes& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  return static_cast<std::int32_t>(v);
}

// Counts newlines, so a message is counted only if it ends its line.
std::size_t lines_in(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::vector<std::string> folder_entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // A directory iterator promises no order, and callers compare the result with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// Three events that use every field, with values the editor would not allow.
std::list<Event> sample_events() {
  Event a = appointment("visita medica", 31, 2, 2027, 9, 45);
  std::strcpy(a.description, "portare le analisi \xe8 il referto");
  a.remind_timer = 123.5f;  // kept: only reminders are re-armed
  a.notified_60 = true;
  Event w = weekly("palestra", 9, 23, 59);
  // Fills 19 of the 20 bytes, the longest name that still fits; the last byte stays as the
  // terminator. The description gets 511 characters the same way.
  std::memset(w.name, 'n', sizeof w.name - 1);
  std::memset(w.description, 'd', sizeof w.description - 1);
  w.notified_due = true;
  w.date = {-5, 0, 1899};
  Event r = reminder("acqua", 2);
  // Must not survive a load: a reminder comes back with kLoadedReminderTimer instead, unlike the
  // appointment's 123.5 above.
  r.remind_timer = 42.0f;
  r.notified_30 = true;
  r.wday = -3;
  return {a, w, r};
}

void expect_same_event(const Event& got, const Event& want, bool reminder_rearmed) {
  EXPECT_STREQ(got.name, want.name);
  EXPECT_STREQ(got.description, want.description);
  EXPECT_EQ(got.date.day, want.date.day);
  EXPECT_EQ(got.date.month, want.date.month);
  EXPECT_EQ(got.date.year, want.date.year);
  EXPECT_EQ(got.time.hour, want.time.hour);
  EXPECT_EQ(got.time.minute, want.time.minute);
  EXPECT_EQ(got.wday, want.wday);
  EXPECT_EQ(got.type, want.type);
  EXPECT_EQ(got.remind_every, want.remind_every);
  // The one field that may differ after a round trip; the caller says whether the event was a
  // reminder.
  EXPECT_EQ(got.remind_timer, reminder_rearmed ? kLoadedReminderTimer : want.remind_timer);
  EXPECT_EQ(got.notified_60, want.notified_60);
  EXPECT_EQ(got.notified_30, want.notified_30);
  EXPECT_EQ(got.notified_due, want.notified_due);
}

class EventStoreFile : public StoreTest {
 protected:
  // The calendar's file is database.bin in the test's folder, missing at first.
  void SetUp() override {
    // The base set-up runs first. The load then names the file that later saves write to, as
    // save_and_wait takes no path, and kMissing confirms that the folder starts without one.
    StoreTest::SetUp();
    ASSERT_EQ(calendar().load(database().string()), LoadOutcome::kMissing);
  }
  // A member, so the folder exists before SetUp and lasts until after TearDown.
  ScopedTempDir dir;
  fs::path database() const { return dir.file(kDatabaseFile); }

  // Loads database.bin and returns what it printed on stderr.
  std::string load() {
    testing::internal::CaptureStderr();
    calendar().load(database().string());
    return testing::internal::GetCapturedStderr();
  }
  // Saves the calendar, waiting for it, and returns what the save printed on stderr.
  std::string save() {
    testing::internal::CaptureStderr();
    // Waiting keeps the save's message inside the capture. The result is dropped here; tests judge
    // a save by its text, the file or save_failed().
    calendar().save_and_wait();
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(EventStoreFile, SaveAndLoadGiveBackEveryField) {
  const std::list<Event> saved = sample_events();
  calendar().set_events(saved);
  EXPECT_EQ(save(), "");
  // The count and three records: 4 + 3 * 572 = 1720.
  EXPECT_EQ(fs::file_size(database()), 1720u);
  calendar().clear();
  EXPECT_EQ(load(), "");
  ASSERT_EQ(calendar().size(), saved.size());
  auto want = saved.begin();
  for (const Event& got : calendar().snapshot()) {
    SCOPED_TRACE(want->name);
    expect_same_event(got, *want, want->type == 2);
    ++want;
  }
  EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{kDatabaseFile}) << "no temporary file stays";
}

// The file shrinks from three records to one, 4 + 572 = 576 bytes, and then to a bare count of
// zero, so bytes left from a longer save would show up in the size.
TEST_F(EventStoreFile, EverySaveReplacesTheWholeFile) {
  calendar().set_events(sample_events());
  save();
  calendar().set_events({sample_events().front()});
  save();
  EXPECT_EQ(fs::file_size(database()), 576u);
  calendar().clear();
  save();
  EXPECT_EQ(read_file(database()), (Bytes{0, 0, 0, 0}));
  calendar().set_events(sample_events());
  EXPECT_EQ(load(), "");
  EXPECT_TRUE(calendar().empty()) << "loading replaces the list";
}

TEST_F(EventStoreFile, RecordLayoutIsLittleEndianFieldByField) {
  Event e = appointment("ab", 0x01020304, -2, 2026, 7, 8);
  std::strcpy(e.name + 3, "left over");  // text after the terminator is not written
  std::strcpy(e.description, "xyz");
  e.wday = 6;
  e.type = 1;
  e.remind_every = 2;
  e.remind_timer = 1.5f;
  e.notified_60 = true;
  e.notified_30 = false;
  e.notified_due = true;
  // The record under test goes second, so a wrong record size would shift every offset checked
  // below.
  calendar().set_events({appointment("first", 1, 1, 2026, 0, 0), e});
  save();
  const Bytes file = read_file(database());
  ASSERT_EQ(file.size(), 4 + 2 * kEventRecordSize);
  EXPECT_EQ(get_i32(file, 0), 2);
  const std::size_t at = 4 + kEventRecordSize;  // the second record
  EXPECT_EQ(file[at + 0], 'a');
  EXPECT_EQ(file[at + 1], 'b');
  EXPECT_TRUE(std::all_of(file.begin() + at + 2, file.begin() + at + 20, [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(std::string(file.begin() + at + 20, file.begin() + at + 23), "xyz");
  EXPECT_TRUE(std::all_of(file.begin() + at + 23, file.begin() + at + 532, [](std::uint8_t b) { return b == 0; }));
  // Compares raw bytes, so the byte order is checked without relying on get_i32.
  EXPECT_EQ((Bytes(file.begin() + at + 532, file.begin() + at + 536)), (Bytes{0x04, 0x03, 0x02, 0x01}));
  // Day, month, year, hour, minute, wday, type and remind_every, four bytes apart from offset 532
  // to 560. The timer follows at 564.
  const std::int32_t ints[] = {0x01020304, -2, 2026, 7, 8, 6, 1, 2};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(get_i32(file, at + 532 + 4 * i), ints[i]) << "offset " << 532 + 4 * i;
  // The float is compared by its bit pattern, not by a converted value.
  EXPECT_EQ(static_cast<std::uint32_t>(get_i32(file, at + 564)), std::bit_cast<std::uint32_t>(1.5f));
  // The three notified flags in order, then the reserved byte, written as zero.
  EXPECT_EQ((Bytes(file.begin() + at + 568, file.end())), (Bytes{1, 0, 1, 0}));
}

TEST_F(EventStoreFile, AccentedTextIsOneLatin1BytePerLetterInTheSameFields) {
  // 19 letters, 8 of them accented: the whole name field, as typed on an Italian keyboard.
  const char name[] = "perch\xE9 \xE8 gi\xE0 c\xEC\xF2\xF9\xC0\xC8";
  static_assert(sizeof name == 20);
  Event e = appointment("", 17, 12, 2026, 9, 5);
  std::memcpy(e.name, name, sizeof name);
  // The literal is split after \xE7 because a hex escape takes in all hex digits that follow it,
  // and the next letter is an a.
  std::strcpy(e.description,
              "\xAB\xE7"
              "a va\xBB, 20\xB0: citt\xE0 pi\xF9 bella");
  calendar().set_events({e});
  save();
  const Bytes file = read_file(database());
  ASSERT_EQ(file.size(), 4 + kEventRecordSize);
  EXPECT_EQ(std::string(file.begin() + 4, file.begin() + 4 + 19), name);
  // The name starts at 4, after the count, so its terminator is byte 23 and the description starts
  // at 24.
  EXPECT_EQ(file[4 + 19], 0);
  EXPECT_EQ(std::string(file.begin() + 24, file.begin() + 24 + std::strlen(e.description)), e.description);
  calendar().clear();
  EXPECT_EQ(load(), "");
  ASSERT_EQ(calendar().size(), 1u);
  EXPECT_STREQ(calendar().snapshot().front().name, name);
  EXPECT_STREQ(calendar().snapshot().front().description, e.description);
}

TEST_F(EventStoreFile, AMissingFileIsAnEmptyListWithoutComplaint) {
  calendar().set_events(sample_events());
  const Event* held = &calendar().row(0, local_time_now());  // as a screen holds one
  EXPECT_EQ(load(), "");
  EXPECT_TRUE(calendar().empty());
  // Only the address is used, as the event is gone. The list is empty, so no new event can have
  // taken that address.
  EXPECT_FALSE(calendar().contains(held)) << "no event of the list before is left";
}

// One damaged file: its bytes, how many events must come out of it, and whether the load must
// print its single line.
struct DamageCase {
  const char* what;
  Bytes file;
  std::size_t loaded;
  bool complains;
};

// "e0", "e1", ...; appended rather than "e" + std::to_string(i), on which GCC 12's -Wrestrict
// misfires in optimised builds.
std::string numbered_name(std::size_t i) { return std::string("e").append(std::to_string(i)); }

Bytes file_of(std::int32_t count, std::size_t records, std::size_t extra_bytes = 0) {
  std::list<Event> list;
  for (std::size_t i = 0; i < records; ++i) list.push_back(appointment(numbered_name(i).c_str(), 1, 1, 2027, 0, 0));
  Bytes bytes = encode_events(list);
  // Replaces the true count that encode_events wrote, so the count can disagree with the records.
  // The extra 0xAB bytes then go on the end.
  put_i32(bytes, 0, count);
  bytes.resize(bytes.size() + extra_bytes, 0xAB);
  return bytes;
}

TEST_F(EventStoreFile, DamagedFilesLoadWhatTheyHoldAndSaySoOnce) {
  // The expected size follows the whole records present. With three stray bytes the file has 4 + 2
  // * 572 + 3 = 1151 bytes and still gives two events. Only a count of 0 with nothing after it
  // passes without complaint.
  const DamageCase cases[] = {
      {"empty file", {}, 0, true},
      {"count cut short", {1, 0}, 0, true},
      {"count 0", file_of(0, 0), 0, false},
      // A count is a claim, the bytes are the data: whole records past it are read too.
      {"count 0 with records after it", file_of(0, 2), 2, true},
      {"negative count", file_of(-1, 2), 2, true},
      {"most negative count", file_of(INT_MIN, 1), 1, true},
      {"huge count", file_of(INT_MAX, 2), 2, true},
      {"count beyond the records", file_of(5, 3), 3, true},
      {"a record past the count", file_of(1, 2), 2, true},
      {"a few stray bytes", file_of(2, 2, 3), 2, true},
      {"a count beyond the records and a short tail", file_of(5, 3, 3), 3, true},
      {"records past the count that are not records", file_of(1, 1, 2 * kEventRecordSize), 1, true},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(database(), c.file);
    const std::string said = load();
    EXPECT_EQ(calendar().size(), c.loaded);
    EXPECT_EQ(lines_in(said), c.complains ? 1u : 0u) << said;
    std::size_t i = 0;
    // The names run from e0 upwards, so this also shows that the records kept their order and that
    // none was skipped.
    for (const Event& e : calendar().snapshot()) EXPECT_STREQ(e.name, numbered_name(i++).c_str());
  }
}

// Filled up from a fresh event's defaults it would be an appointment due at once; its bytes
// are kept aside by the first save instead.
TEST_F(EventStoreFile, ARecordCutShortIsReportedNotMadeAnEvent) {
  Event stored = reminder("tagliato", 1);
  stored.date = {9, 0x01020304, 1999};
  Bytes bytes = encode_events({appointment("intero", 1, 1, 2027, 0, 0), stored});
  // The second record keeps its texts, its 4-byte day at 532 and two of the month's four bytes at
  // 536. The count still says two.
  bytes.resize(4 + kEventRecordSize + 538);  // ends inside the month
  write_file(database(), bytes);
  const std::string said = load();
  EXPECT_EQ(lines_in(said), 1u) << said;
  EXPECT_NE(said.find("538 bytes"), std::string::npos) << said;
  EXPECT_EQ(calendar_names(), std::vector<std::string>{"intero"});
}

TEST_F(EventStoreFile, TextWithoutItsTerminatorIsCutToFit) {
  Bytes bytes = file_of(2, 2);
  // 532 is 20 bytes of name plus 512 of description, so neither text has a zero byte to end it.
  // Loading must cut them to 19 and 511 characters.
  std::fill(bytes.begin() + 4, bytes.begin() + 4 + 532, 'Z');  // name and description of record 0
  bytes[4 + 568] = 2;                                          // any non-zero flag byte is true
  bytes[4 + 571] = 0xFF;                                       // reserved: ignored
  // Offset 556 is the type. Record 1 was encoded as an appointment, so only this field makes the
  // load arm its timer.
  put_i32(bytes, 4 + kEventRecordSize + 556, 2);               // record 1 becomes a reminder
  write_file(database(), bytes);
  const std::string said = load();
  EXPECT_EQ(lines_in(said), 1u) << said;
  const std::vector<Event> loaded = calendar().snapshot();
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(std::string(loaded.front().name), std::string(19, 'Z'));
  EXPECT_EQ(std::string(loaded.front().description), std::string(511, 'Z'));
  EXPECT_TRUE(loaded.front().notified_60);
  EXPECT_EQ(loaded.back().remind_timer, kLoadedReminderTimer) << "a damaged file's reminders are armed too";
  save();
  const Bytes again = read_file(database());
  // Saving writes the tidied record: a terminator in the name's last byte, the flag 2 as 1 and the
  // reserved 0xFF as 0.
  EXPECT_EQ(again[4 + 19], 0);
  EXPECT_EQ(again[4 + 568], 1);
  EXPECT_EQ(again[4 + 571], 0);
}

TEST_F(EventStoreFile, AFileThatCannotBeReadIsAnEmptyList) {
  // A folder under the file's name cannot be read as a file, even by root.
  fs::create_directory(database());
  const std::string said = load();
  EXPECT_TRUE(calendar().empty());
  EXPECT_EQ(lines_in(said), 1u) << said;
}

// Root ignores permissions, but not a folder standing where the file goes: rename fails.
TEST_F(EventStoreFile, AFailedReplaceKeepsTheOldFileAndTheList) {
  fs::create_directory(database());
  // Gives the folder contents, so the test can see that the failed save neither replaced nor
  // emptied it.
  write_file(database() / "keep", {7});
  calendar().set_events(sample_events());
  const Bytes before = encode_events(calendar().snapshot());
  const std::string said = save();
  EXPECT_EQ(lines_in(said), 1u) << said;
  EXPECT_TRUE(calendar().save_failed());
  EXPECT_EQ(encode_events(calendar().snapshot()), before);
  EXPECT_EQ(read_file(database() / "keep"), Bytes{7});
  EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{kDatabaseFile}) << "the temporary file is removed";
}

// A disk that fills up mid-write, made real for root too by a file size limit in a child.
TEST_F(EventStoreFile, AFullDiskKeepsTheOldFileAndTheList) {
  calendar().set_events({appointment("vecchio", 1, 1, 2027, 0, 0)});
  save();
  const Bytes old_file = read_file(database());
  const fs::path child_stderr = dir.file("stderr.txt");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal kills the process that exceeds the limit. Ignored, it lets the write
    // fail with an error that the save has to handle.
    std::signal(SIGXFSZ, SIG_IGN);
    std::freopen(child_stderr.c_str(), "w", stderr);
    Calendar own;  // the parent's saver thread is not in this process
    own.load(database().string());
    std::list<Event> list = sample_events();
    // Six records need 4 + 6 * 572 = 3436 bytes, well past the limit of 2000, so the write fails
    // partway.
    list.splice(list.end(), sample_events());
    own.set_events(list);
    const Bytes before = encode_events(own.snapshot());
    const rlimit limit{2000, 2000};
    // Set only in the child, since the limit holds for the whole process. It also covers
    // stderr.txt, where the one short message still fits.
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool saved = own.save_and_wait();
    std::fflush(stderr);
    // _exit skips the exit handlers and buffers copied from the parent, which is why stderr is
    // flushed by hand first. The codes are 4 for a save that succeeded, 3 for a changed list and 0
    // for the expected failure.
    _exit(saved ? 4 : encode_events(own.snapshot()) == before ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Fails if a signal ended the child, in which case its exit code would mean nothing.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 4) << "the save went through";
  EXPECT_NE(WEXITSTATUS(status), 3) << "the list in memory changed";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(database()), old_file);
  std::ifstream said(child_stderr);
  const std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
  EXPECT_EQ(lines_in(text), 1u) << text;
  EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{kDatabaseFile, "stderr.txt"}));
}

}  // namespace
