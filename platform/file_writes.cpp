/*
 * Gets content to the disk in an order that survives a crash: all bytes written and synced first,
 * then the rename, with the sync of the directory as a separate step for the caller.
 */
#include "platform/file_writes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace qor::platform {

bool WriteAll(int fd, std::string_view content) {
  for (std::size_t done = 0; done < content.size();) {
    ssize_t put = write(fd, content.data() + done, content.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A write that returns 0 sets no errno, so the caller would report a stale one.
      if (put == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

bool ReplaceWithTemporary(int fd, const std::string& temporary, const std::string& path, std::string_view content) {
  const bool written = WriteAll(fd, content) && fsync(fd) == 0;
  // Saved at once, because close and unlink may overwrite errno.
  int error = errno;
  close(fd);
  if (written && rename(temporary.c_str(), path.c_str()) == 0) return true;
  // The writing went well, so the failure to report is that of rename.
  if (written) error = errno;
  unlink(temporary.c_str());
  errno = error;
  return false;
}

void SyncDirectory(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

}  // namespace qor::platform
