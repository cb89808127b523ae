#pragma once
// Entries of a shared directory are used only when they are regular files:
// anyone of the shop's group may plant a symbolic link, a FIFO or a device
// where a data file or a lock file belongs.

#include <sys/stat.h>

#include <optional>
#include <string>

namespace qor::platform {

// What a directory entry that is not a regular file is, for messages that
// refuse it.
inline const char* KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

struct RegularOpen {
  int fd = -1;                    // the open regular file, or -1
  struct stat info {};            // what the open file is (mode, owner, links)
  int error = 0;                  // the errno of an open that failed (ENOENT: no entry)
  std::optional<mode_t> refused;  // the entry's type when it is there and not a regular file
};

// Opens `path` with `flags` (and `mode`, for O_CREAT) only when it is a
// regular file. The entry is looked at first, so that no FIFO or device is
// ever opened, unless the caller knows it for a regular file (a listing
// current to the directory's stamp says so); it is opened without
// following a link and without blocking; and the open file is looked at
// again, for an entry swapped in between. The open file blocks again.
RegularOpen OpenRegularFile(const std::string& path, int flags, mode_t mode = 0, bool known_regular = false);

}  // namespace qor::platform
