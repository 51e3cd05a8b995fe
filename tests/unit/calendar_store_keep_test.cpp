// What a save does to a calendar file the loader could not fully read, the bound on a load,
// and the file's identity (mode, owner, symlink, hard link) across a save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

#include "calendar/calendar.h"
#include "calendar/event.h"
#include "calendar/store_file.h"
#include "calendar_store_support.h"
#include "support/temp_dir.h"

namespace {

using namespace store_test;
namespace fs = std::filesystem;

// StoreTest::SetUp pins 17 December 2026 at 14:35, so the suffix (year, month, day, then hour,
// minute, second) can be written out here. It has to change together with that pinned time.
constexpr const char* kDatedCopy = "database.bin.damaged-20261217-143500";  // the pinned time

void write_file(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Encodes one appointment per name, then overwrites the leading count, so the header can disagree
// with the records that follow. `tail` appends that many filler bytes after the last record.
Bytes records_with_count(std::int32_t count, std::vector<std::string> names, std::size_t tail = 0) {
  std::list<Event> list;
  for (const std::string& name : names) list.push_back(appointment(name.c_str(), 3, 1, 2027, 9, 0));
  Bytes bytes = encode_events(list);
  // The count is stored lowest byte first. Going through uint32_t gives a negative count its two's
  // complement bytes: -7 becomes F9 FF FF FF.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * i));
  bytes.resize(bytes.size() + tail, 0x5A);
  return bytes;
}

std::vector<std::string> dated_copies(const fs::path& dir) {
  std::vector<std::string> names;
  // The prefix test is anchored at position 0. Directory order is unspecified, hence the sort
  // before names are compared.
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind("database.bin.damaged-", 0) == 0)
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Each test gets its own folder, but calendar() is shared by the whole program, so a test relies
// on the reset in StoreTest and on its own load to start from a known state. The helpers hand back
// stderr so that tests can count its lines or search them.
class EventStoreKeep : public StoreTest {
 protected:
  ScopedTempDir dir;
  fs::path database() const { return dir.file(kDatabaseFile); }
  std::string quietly(const std::function<void()>& step) {
    // Only one stderr capture can be open at a time, so a step must not call load(), save() or
    // add() itself.
    testing::internal::CaptureStderr();
    step();
    return testing::internal::GetCapturedStderr();
  }
  // Each returns what it printed on stderr.
  std::string load() {
    return quietly([this] { calendar().load(database().string()); });
  }
  std::string save() {
    return quietly([] { calendar().save_and_wait(); });
  }
  // An event added as the editor adds one (which saves), the save waited for.
  std::string add(const Event& event) {
    return quietly([&event] {
      calendar().add(event);
      // The wait belongs inside the captured step: without it the save's message could miss the
      // capture, and the file could be read before it is written.
      calendar().finish_saves();
    });
  }
};

// `replaced` splits the cases in two. Damaged regular files have their old bytes moved to a dated
// copy and a new file written; paths that cannot be read at all must make the save fail and stay
// as they are.
struct UncleanFile {
  const char* what;
  std::function<void(const fs::path&)> make;  // puts it in place of database.bin
  std::vector<std::string> listed;            // the events the load gives
  bool replaced;                              // the save writes a new file (after keeping the old)
};

// Each case goes through the same path: build the bad file, load it, add an event (the first
// save), then look at the disk. A wrong count does not limit what is listed, since the records
// actually present decide.
TEST_F(EventStoreKeep, AnUncleanFileSurvivesTheFirstSave) {
  const UncleanFile cases[] = {
      {"count 0 over two records",
       [](const fs::path& p) {
         write_file(p, records_with_count(0, {"a", "b"}));
       },
       {"a", "b"},
       true},
      {"count 1 over three records",
       [](const fs::path& p) {
         write_file(p, records_with_count(1, {"a", "b", "c"}));
       },
       {"a", "b", "c"},
       true},
      {"negative count over two records",
       [](const fs::path& p) {
         write_file(p, records_with_count(-7, {"a", "b"}));
       },
       {"a", "b"},
       true},
      {"a tail shorter than a record",
       [](const fs::path& p) {
         write_file(p, records_with_count(2, {"a", "b"}, 100));
       },
       {"a", "b"},
       true},
      {"three bytes",
       [](const fs::path& p) {
         // Too short even for the four-byte count, so nothing is listed, yet the bytes still have
         // to be kept.
         write_file(p, {1, 2, 3});
       },
       {},
       true},
      // Unreadable for root as well: a folder, and a link that loops.
      {"a folder in its place", [](const fs::path& p) { fs::create_directory(p); }, {}, false},
      {"a symlink loop", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }, {}, false},
  };
  for (const UncleanFile& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one folder and one pinned time, so a copy left by the previous case would
    // carry the very name this case expects. remove_all deletes a looping link itself without
    // following it.
    fs::remove_all(database());
    for (const std::string& name : dated_copies(dir.path())) fs::remove(dir.file(name));
    c.make(database());
    // symlink_status looks at the link and not through it; following the loop would raise an
    // error.
    const bool was_regular = fs::is_regular_file(fs::symlink_status(database()));
    const Bytes before = was_regular ? read_file(database()) : Bytes{};

    const std::string loaded = load();
    // One newline means one message for the damaged file, not one per record.
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), '\n'), 1) << loaded;
    EXPECT_EQ(calendar_names(), c.listed);

    const std::string saved = add(appointment("nuovo", 4, 1, 2027, 10, 0));
    EXPECT_EQ(calendar().save_failed(), !c.replaced) << saved;
    if (c.replaced) {
      // An ASSERT, because the next check reads this copy.
      ASSERT_EQ(dated_copies(dir.path()), std::vector<std::string>{kDatedCopy}) << saved;
      EXPECT_EQ(read_file(dir.file(kDatedCopy)), before) << "the old bytes, as they were";
      EXPECT_NE(saved.find(kDatedCopy), std::string::npos) << saved;
      // Emptied first, so the names compared below can only have come from the file.
      calendar().clear();
      load();
      std::vector<std::string> want = c.listed;
      want.push_back("nuovo");
      EXPECT_EQ(calendar_names(), want) << "the new file holds what was listed and the new event";
      // The file was just loaded without damage, so this save must leave the number of copies at
      // one.
      save();
      EXPECT_EQ(dated_copies(dir.path()).size(), 1u) << "a clean file is not kept again";
    } else {
      EXPECT_TRUE(dated_copies(dir.path()).empty());
      EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(database()))) << "never saved over";
      EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 1) << saved;
      // The count-and-value constructor fits only because `listed` is empty in both unreadable
      // cases: 0 + 1 gives a single "nuovo".
      EXPECT_EQ(calendar_names(), std::vector<std::string>(c.listed.size() + 1, "nuovo")) << "kept in memory";
    }
  }
}

// Root reads a 0200 file all the same; the folder and loop cases above hold for everyone.
TEST_F(EventStoreKeep, AFileTheUserCannotReadIsNeverSavedOver) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads a 0200 file; see the folder and symlink-loop cases";
  write_file(database(), records_with_count(1, {"segreto"}));
  // Mode 0200 leaves the file writable, so it is the failed read, not a failed write, that has to
  // hold the save back.
  fs::permissions(database(), fs::perms::owner_write);
  const std::string loaded = load();
  EXPECT_NE(loaded.find("Permission denied"), std::string::npos) << loaded;
  add(appointment("nuovo", 4, 1, 2027, 10, 0));
  EXPECT_TRUE(calendar().save_failed());
  // Read permission comes back only so that the test can compare the bytes.
  fs::permissions(database(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(read_file(database()), records_with_count(1, {"segreto"}));
}

TEST_F(EventStoreKeep, ASaveThatWorksAgainClearsTheFailure) {
  // There is no file yet, but the saves take no path: the load is what tells the calendar where to
  // write.
  load();
  // A folder under that name keeps the temporary file from being created, for root as well.
  // Removing it lets the next save through.
  fs::create_directory(dir.file("database.bin.tmp-" + std::to_string(getpid())));  // the save's own temporary name
  calendar().set_events({appointment("a", 4, 1, 2027, 10, 0)});
  save();
  EXPECT_TRUE(calendar().save_failed());
  fs::remove(dir.file("database.bin.tmp-" + std::to_string(getpid())));
  save();
  EXPECT_FALSE(calendar().save_failed());
  // The four-byte count plus one record.
  EXPECT_EQ(fs::file_size(database()), 4 + kEventRecordSize);
}

// A sparse file of 2 GiB with the largest count: the load stops at the bound, quickly.
TEST_F(EventStoreKeep, ALoadIsBounded) {
  {
    Bytes head = records_with_count(INT32_MAX, {"primo"});
    write_file(database(), head);
  }
  // Growing a file this way leaves a hole that reads as zeros, so it takes almost no disk space.
  // 2LL << 30 is 2147483648, which would not fit a 32-bit int.
  ASSERT_EQ(::truncate(database().c_str(), 2LL << 30), 0);
  const auto start = std::chrono::steady_clock::now();
  const std::string said = load();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The zero-filled records count as events too, so the list is filled right up to the bound after
  // "primo".
  EXPECT_EQ(calendar().size(), kMaxLoadedEvents);
  EXPECT_STREQ(calendar().snapshot().front().name, "primo");
  EXPECT_NE(said.find("more than 100000 records"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_LT(seconds, 10.0) << "generous: it reads 57 MB, not 2 GiB";
}

TEST_F(EventStoreKeep, ASaveKeepsTheFilesModeAndOwner) {
  load();
  calendar().set_events({appointment("a", 4, 1, 2027, 10, 0)});
  save();
  ASSERT_EQ(::chmod(database().c_str(), 0600), 0);
  const bool root = geteuid() == 0;
  // Changing a file's owner normally needs root, so ownership is checked only in that case.
  if (root) {
    ASSERT_EQ(::chown(database().c_str(), 4321, 4321), 0);
  }
  add(appointment("b", 5, 1, 2027, 10, 0));
  struct stat status {};
  ASSERT_EQ(::stat(database().c_str(), &status), 0);
  // The mask drops the file type bits and keeps the permission bits.
  EXPECT_EQ(status.st_mode & 07777, 0600u) << "not made world-readable";
  if (root) {
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_EQ(status.st_gid, 4321u);
  }
  EXPECT_EQ(fs::file_size(database()), 4 + 2 * kEventRecordSize);
}

TEST_F(EventStoreKeep, ASaveThroughASymlinkUpdatesItsTarget) {
  fs::create_directories(dir.file("synced/deeper"));
  write_file(dir.file("synced/deeper/calendar.bin"), records_with_count(1, {"vecchio"}));
  fs::create_symlink("deeper/calendar.bin", dir.file("synced/link.bin"));  // relative, through two links
  // Each link's text is resolved from the folder the link is in: this one from the test folder,
  // "deeper/calendar.bin" from synced.
  fs::create_symlink("synced/link.bin", database());
  load();
  ASSERT_EQ(calendar_names(), std::vector<std::string>{"vecchio"});
  EXPECT_EQ(add(appointment("nuovo", 4, 1, 2027, 10, 0)), "");
  EXPECT_TRUE(fs::is_symlink(database()));
  EXPECT_TRUE(fs::is_symlink(dir.file("synced/link.bin")));
  EXPECT_EQ(fs::file_size(dir.file("synced/deeper/calendar.bin")), 4 + 2 * kEventRecordSize);
  // Listing the whole tree shows that no temporary file or dated copy was left beside the link or
  // beside the target.
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"calendar.bin", "database.bin", "deeper", "link.bin", "synced"}));
}

// The file is replaced by a rename, so another name for the old file keeps the old bytes.
TEST_F(EventStoreKeep, AHardLinkKeepsTheOldBytes) {
  load();
  calendar().set_events({appointment("a", 4, 1, 2027, 10, 0)});
  save();
  const Bytes old_bytes = read_file(database());
  fs::create_hard_link(database(), dir.file("backup.bin"));
  add(appointment("b", 5, 1, 2027, 10, 0));
  EXPECT_EQ(read_file(dir.file("backup.bin")), old_bytes);
  EXPECT_EQ(fs::file_size(database()), 4 + 2 * kEventRecordSize);
  // database.bin is now a different file with a single name; the old one lives on only as
  // backup.bin.
  EXPECT_EQ(fs::hard_link_count(database()), 1u);
}

TEST(StoreFileNames, ADatedCopyNameFromTheLocalTime) {
  // 5 March 2027 at 07:04. Single-digit fields are chosen so that missing zero padding would show,
  // as in 070409.
  const std::tm when = local_tm(5, 3, 2027, 7, 4, 5);
  std::tm with_seconds = when;
  with_seconds.tm_sec = 9;
  EXPECT_EQ(damaged_copy_name("x/database.bin", with_seconds), "x/database.bin.damaged-20270305-070409");
}

}  // namespace
