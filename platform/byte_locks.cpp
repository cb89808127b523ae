/*
 * Fills in a flock record and applies it through fcntl, so locking and unlocking differ only in
 * the type passed.
 */
#include "platform/byte_locks.h"

#include <cerrno>

namespace qor::platform {

struct flock ByteRange(short type, long start, long length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  // A length of 0 would reach to the end of the file, however far it grows.
  lock.l_len = length;
  lock.l_pid = 0;  // required for open-file-description locks
  return lock;
}

bool SetByteLock(int fd, short type, long start, long length, bool wait) {
  struct flock lock = ByteRange(type, start, length);
  int result;
  // Only EINTR repeats the call; without `wait`, a conflicting lock ends the loop at once with
  // errno kept.
  do {
    result = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

}  // namespace qor::platform
