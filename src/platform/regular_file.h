// Opening runtime files without ever blocking: a FIFO, a device or a folder put where a
// picture, an effect, a sound or the calendar belongs is refused instead of waited on.
#pragma once

#include <cstdio>
#include <string>

enum class OpenResult {
  kOpened,      // a regular file, open for reading
  kMissing,     // nothing of that name (ENOENT)
  kUnopenable,  // it exists but open failed (permissions, a link loop...)
  kNotRegular,  // it opened, but it is a FIFO, a device, a folder or a socket
};

// Opens `path` read-only with O_NONBLOCK (so a FIFO without a writer returns at once), then
// keeps it only if fstat calls it a regular file; O_NONBLOCK is cleared again before
// returning. On success *fd holds the descriptor; otherwise *why names the cause.
OpenResult open_regular_file(const char* path, int* fd, std::string* why);

// The same as a stdio stream ("rb"); null with the cause in *why otherwise.
std::FILE* fopen_regular_file(const char* path, std::string* why, OpenResult* result = nullptr);
