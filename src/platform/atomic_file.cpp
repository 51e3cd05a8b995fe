// The atomic file writer: a temporary beside the real target, written, synced and renamed.
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool fail(std::string* why, const std::string& what, int error) {
  if (why) *why = what + ": " + std::strerror(error);
  return false;
}

// Every byte, however many calls the kernel takes; false with errno set (ENOSPC when a write
// takes nothing without saying why).
bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool sync_file(int fd) {
  int result = 0;
  do result = ::fsync(fd);
  while (result != 0 && errno == EINTR);
  return result == 0;
}

// The permission bits and owner of the file being replaced, if there is one. The owner first:
// a change of owner may clear set-id bits, which the mode then restores. Giving a file away is
// root's alone; anyone else's new file stays theirs, as every file they create is.
void take_identity_of(int fd, const std::string& target) {
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0) return;
  if (::fchown(fd, status.st_uid, status.st_gid) != 0) {
    // Not permitted: the file keeps its creator as owner.
  }
  ::fchmod(fd, status.st_mode & 07777);
}

// The whole content into a fresh `temp` with the identity of `target`, on disk before it
// returns true.
bool write_temporary(const std::string& temp, const std::string& target, std::span<const std::uint8_t> bytes,
                     mode_t new_file_mode, std::string* why) {
  // A temporary left by a killed writer whose pid we now carry would keep its own mode.
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, new_file_mode);
  if (fd < 0) return fail(why, "cannot create " + temp, errno);
  take_identity_of(fd, target);
  if (!write_all(fd, bytes)) {
    const int error = errno;
    ::close(fd);
    return fail(why, "cannot write " + temp, error);
  }
  if (!sync_file(fd)) {
    const int error = errno;
    ::close(fd);
    return fail(why, "cannot sync " + temp, error);
  }
  if (::close(fd) != 0) return fail(why, "cannot close " + temp, errno);
  return true;
}

// Makes the rename itself durable. Some file systems cannot sync a folder; the new file is
// whole and in place either way, so that is no failed write.
void sync_folder_of(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  const int fd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  sync_file(fd);
  ::close(fd);
}

}  // namespace

std::string resolve_symlink_chain(const std::string& path) {
  constexpr int kMostLinks = 40;  // as the kernel allows
  fs::path at(path);
  for (int hop = 0; hop < kMostLinks; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(at, error))) break;
    const fs::path target = fs::read_symlink(at, error);
    if (error) break;
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  return at.string();
}

std::string temporary_file_for(const std::string& target) { return target + ".tmp-" + std::to_string(::getpid()); }

bool write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes, mode_t new_file_mode,
                           std::string* why) {
  const std::string target = resolve_symlink_chain(path);
  const std::string temp = temporary_file_for(target);
  if (!write_temporary(temp, target, bytes, new_file_mode, why)) {
    ::unlink(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return fail(why, "cannot replace " + target, error);
  }
  sync_folder_of(target);
  return true;
}
