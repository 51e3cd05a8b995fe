/*
 * Opens a path for reading and lets only a regular file through. The open comes first and the
 * check runs on the descriptor, so what is examined is the very file that will be read, even if
 * the name is given to another meanwhile. The stdio version wraps that descriptor in a stream.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const char* kind_of(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

}  // namespace

OpenResult open_regular_file(const char* path, int* fd, std::string* why) {
  *fd = -1;
  const int opened = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (opened < 0) {
    // Saved before the message is built, as the string work may change errno.
    const int error = errno;
    *why = std::string("cannot open: ") + std::strerror(error);
    return error == ENOENT ? OpenResult::kMissing : OpenResult::kUnopenable;
  }
  struct stat status {};
  const bool examined = ::fstat(opened, &status) == 0;
  // A failed fstat also ends as kNotRegular; only the text in *why differs.
  if (!examined || !S_ISREG(status.st_mode)) {
    *why = examined ? std::string("not a regular file but ") + kind_of(status.st_mode) : "cannot be examined";
    ::close(opened);
    return OpenResult::kNotRegular;
  }
  // Regular files never block; clearing the flag keeps later reads ordinary everywhere.
  const int flags = ::fcntl(opened, F_GETFL);
  if (flags >= 0) ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK);
  *fd = opened;
  return OpenResult::kOpened;
}

std::FILE* fopen_regular_file(const char* path, std::string* why, OpenResult* result) {
  int fd = -1;
  const OpenResult opened = open_regular_file(path, &fd, why);
  if (result) *result = opened;
  if (opened != OpenResult::kOpened) return nullptr;
  // On success the stream owns the descriptor and fclose closes it; on failure it is still ours to
  // close.
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    *why = std::string("cannot open: ") + std::strerror(errno);
    ::close(fd);
    if (result) *result = OpenResult::kUnopenable;
  }
  return file;
}
