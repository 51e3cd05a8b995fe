// The atomic writer on real files in a temporary folder: a link stays a link, a new file is
// private and an old one keeps its mode and owner, and a failed write leaves the old file as
// it was with no temporary behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/settings_file.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

bool write_text(const fs::path& path, const std::string& text, mode_t mode, std::string* why) {
  return write_file_atomically(path.string(),
                               std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), mode, why);
}

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct stat status_of(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFile, ANewFileGetsTheGivenModeAndAnOldOneKeepsItsModeAndOwner) {
  ScopedTempDir root;
  const mode_t old_mask = ::umask(022);
  std::string why;
  ASSERT_TRUE(write_text(root.file("private"), "secret", 0600, &why)) << why;
  EXPECT_EQ(status_of(root.file("private")).st_mode & 07777, 0600u);
  ASSERT_TRUE(write_text(root.file("shared"), "open", 0666, &why)) << why;
  EXPECT_EQ(status_of(root.file("shared")).st_mode & 07777, 0644u) << "the umask applies to a new file";

  ASSERT_EQ(::chmod(root.file("private").c_str(), 0640), 0);
  const bool root_user = ::geteuid() == 0;  // only root may give a file away
  if (root_user) {
    ASSERT_EQ(::chown(root.file("private").c_str(), 4321, 8765), 0);
  }
  ASSERT_TRUE(write_text(root.file("private"), "second", 0600, &why)) << why;
  const struct stat kept = status_of(root.file("private"));
  EXPECT_EQ(kept.st_mode & 07777, 0640u);
  if (root_user) {
    EXPECT_EQ(kept.st_uid, 4321u);
    EXPECT_EQ(kept.st_gid, 8765u);
  }
  EXPECT_EQ(file_text(root.file("private")), "second");
  EXPECT_EQ(names_in(root.path()), (std::vector<std::string>{"private", "shared"})) << "a temporary was left";
  ::umask(old_mask);
}

TEST(AtomicFile, ThroughASymlinkTheRealFileIsReplacedAndTheLinkStays) {
  ScopedTempDir root;
  fs::create_directories(root.file("real"));
  std::ofstream(root.file("real/settings")) << "old";
  ASSERT_EQ(::chmod(root.file("real/settings").c_str(), 0604), 0);
  fs::create_directory_symlink("real", root.file("linked-folder"));
  fs::create_symlink("linked-folder/settings", root.file("hop"));  // relative, two links deep
  fs::create_symlink(root.file("hop"), root.file("settings"));
  std::string why;
  ASSERT_TRUE(write_text(root.file("settings"), "new", 0600, &why)) << why;
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(root.file("settings"))));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(root.file("hop"))));
  EXPECT_EQ(file_text(root.file("real/settings")), "new");
  EXPECT_EQ(status_of(root.file("real/settings")).st_mode & 07777, 0604u);
  EXPECT_EQ(names_in(root.file("real")), std::vector<std::string>{"settings"});

  // A dangling link: the file is made where it points.
  fs::create_symlink("real/later", root.file("dangling"));
  ASSERT_TRUE(write_text(root.file("dangling"), "made", 0600, &why)) << why;
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(root.file("dangling"))));
  EXPECT_EQ(file_text(root.file("real/later")), "made");
}

// A file-size limit stops the write part-way (a short write, then EFBIG) as a full disk would;
// root is not exempt from it.
TEST(AtomicFile, AWriteThatFailsPartWayLeavesTheOldFileAndNoTemporary) {
  ScopedTempDir root;
  std::ofstream(root.file("settings")) << "old content";
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit before = limit;
  limit.rlim_cur = 100;
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::string why;
  const bool written = write_text(root.file("settings"), std::string(5000, 'n'), 0600, &why);
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous_handler);
  EXPECT_FALSE(written);
  EXPECT_NE(why.find("File too large"), std::string::npos) << why;
  EXPECT_NE(why.find(root.file("settings").string()), std::string::npos) << why;
  EXPECT_EQ(file_text(root.file("settings")), "old content");
  EXPECT_EQ(names_in(root.path()), std::vector<std::string>{"settings"});

  // No folder to put the temporary in: the cause names it.
  EXPECT_FALSE(write_text(root.file("missing/settings"), "x", 0600, &why));
  EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;
}

// A temporary left by a killed writer that had our pid is replaced, not reused with its mode.
TEST(AtomicFile, AStaleTemporaryGivesTheNewFileNeitherItsModeNorItsBytes) {
  ScopedTempDir root;
  const std::string stale = temporary_file_for(root.file("settings").string());
  std::ofstream(stale) << "stale bytes, longer than the new ones";
  ASSERT_EQ(::chmod(stale.c_str(), 0666), 0);
  std::string why;
  ASSERT_TRUE(write_text(root.file("settings"), "new", 0600, &why)) << why;
  EXPECT_EQ(file_text(root.file("settings")), "new");
  EXPECT_EQ(status_of(root.file("settings")).st_mode & 07777, 0600u);
  EXPECT_FALSE(fs::exists(stale));
}

// The settings file is written by it: a dotfiles folder's link to it survives a save.
TEST(SettingsFile, ASaveThroughALinkKeepsTheLinkAndTheFilesMode) {
  ScopedTempDir root;
  fs::create_directories(root.file("dotfiles"));
  fs::create_directories(root.file("config/pennuzzo"));
  std::ofstream(root.file("dotfiles/settings")) << "sound = on\n";
  ASSERT_EQ(::chmod(root.file("dotfiles/settings").c_str(), 0640), 0);
  const fs::path path = root.file("config/pennuzzo/settings");
  fs::create_symlink(root.file("dotfiles/settings"), path);
  Settings muted;
  muted.sound = false;
  std::string why;
  ASSERT_TRUE(save_settings_file(path.string(), muted, &why)) << why;
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path))) << "the link was replaced by a file";
  EXPECT_EQ(load_settings_file(root.file("dotfiles/settings").string()), muted);
  EXPECT_EQ(status_of(root.file("dotfiles/settings")).st_mode & 07777, 0640u);
}

}  // namespace
