// The calendar file's identity across saves and the copy of a file the loader could not
// fully read. A save replaces the file by renaming a new one over it; these helpers make that
// new file the same file to the user: beside the real target of a symlink, with the old
// file's permission bits and (where allowed) owner. A hard-linked file is replaced like any
// other: its other names keep the old bytes.
#pragma once

#include <ctime>
#include <string>

// The path a symlink chain ends at (the path itself when it is no link). Relative targets
// resolve against their link's folder; a loop or a chain longer than 40 stops where it is.
std::string resolve_links(const std::string& path);

// "<path>.damaged-YYYYMMDD-HHMMSS" for the given local time.
std::string damaged_copy_name(const std::string& path, const std::tm& when);

// Keeps the file at `path` as it is under damaged_copy_name (or that name with "-2", "-3"...
// when taken): a hard link where the file system allows it, else a byte copy. Returns the
// name used, or "" with the cause in *why. A file that has gone meanwhile needs no copy: then
// *why stays empty.
std::string keep_damaged_copy(const std::string& path, const std::tm& when, std::string* why);

// Gives the open file `fd` the permission bits and owner of the existing file `model`
// (nothing when it does not exist). The owner is best effort: only root may give a file away.
void copy_file_identity(int fd, const std::string& model);
