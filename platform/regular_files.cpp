/*
 * Checks the entry by path before opening and by descriptor afterwards, so that a success
 * describes the file actually opened.
 */
#include "platform/regular_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qor::platform {

RegularOpen OpenRegularFile(const std::string& path, int flags, mode_t mode, bool known_regular) {
  RegularOpen opened;
  struct stat& info = opened.info;
  // A failed lstat falls through, so that O_CREAT can still make a missing entry.
  if (!known_regular && lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    opened.refused = info.st_mode;
    return opened;
  }
  const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) {
    // O_NOFOLLOW makes open fail with ELOOP on a link.
    if (errno == ELOOP) opened.refused = S_IFLNK;
    else opened.error = errno;
    return opened;
  }
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    opened.refused = info.st_mode;
    return opened;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  opened.fd = fd;
  return opened;
}

}  // namespace qor::platform
