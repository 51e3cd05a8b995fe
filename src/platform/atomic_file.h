// Replacing a file whole: a reader sees the old bytes or the new ones, never a part, and a
// crash or a full disk leaves the old file as it was. What the bytes mean is the caller's.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

// The path a symlink chain ends at (the path itself when it is no link). Relative targets
// resolve against their link's folder; a loop or a chain longer than 40 stops where it is.
std::string resolve_symlink_chain(const std::string& path);

// The temporary file a write of `target` (a resolved path) goes through: "<target>.tmp-<pid>",
// beside it. A process killed mid-write leaves it; its pid tells whether its writer is gone.
std::string temporary_file_for(const std::string& target);

// Writes `bytes` as the whole content of `path`: into temporary_file_for the symlink chain's
// real target (so a link stays a link), each byte on disk (short writes and EINTR retried,
// then fsync), renamed over the target, the folder synced so the rename lasts. A new file gets
// `new_file_mode` less the umask (0600 for a private file); an existing one keeps its
// permission bits and, where allowed (root), its owner and group. On failure the file at
// `path` is untouched, the temporary removed, and the cause is in *why (when given).
// The folder must exist. One writer of a path at a time within a process: they would share
// the temporary. A hard-linked file is replaced like any other: its other names keep the old
// bytes.
bool write_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes, mode_t new_file_mode,
                           std::string* why);
