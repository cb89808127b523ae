#pragma once
// Open-file-description byte locks (fcntl F_OFD_*): held by an open file
// description rather than a process, so two descriptions in one process
// keep each other out as two processes do, and a description passed on
// across exec keeps what it holds. Linux only; for the platform layer.

#include <fcntl.h>

namespace qor::platform {

// The lock of `length` bytes from byte `start` of a file, of `type`
// (F_RDLCK, F_WRLCK or F_UNLCK).
struct flock ByteRange(short type, long start, long length = 1);

// Sets that lock on `fd` (F_UNLCK: lets go of it), going on after a
// signal; waits for it when `wait`. False, with errno, when another
// description holds a conflicting lock (EAGAIN or EACCES) or the call
// fails.
bool SetByteLock(int fd, short type, long start, long length = 1, bool wait = false);

}  // namespace qor::platform
