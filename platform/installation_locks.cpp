#include "platform/installation_locks.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/installation_use.h"
#include "platform/record_locks.h"

namespace qor::platform {

namespace {

constexpr std::string_view kLockPrefix = ".";
constexpr std::string_view kLockSuffix = ".lck";

// The installation's in-use lock file is held apart (InstallationAlone).
bool IsLockFileName(std::string_view entry) {
  return entry != kInUseLockFile && entry.size() > kLockPrefix.size() + kLockSuffix.size() &&
         entry.substr(0, 1) == kLockPrefix &&
         entry.substr(entry.size() - kLockSuffix.size()) == kLockSuffix;
}

struct flock Bytes(short type, long start, long length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  lock.l_pid = 0;  // required for open-file-description locks
  return lock;
}

bool TakeRecordBytes(int fd) {
  struct flock lock = Bytes(F_WRLCK, 0, kRewriteLockByte);
  int result;
  do {
    result = fcntl(fd, F_OFD_SETLK, &lock);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool RewriteByteFree(int fd) {
  struct flock lock = Bytes(F_WRLCK, kRewriteLockByte, 1);
  return fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_UNLCK;
}

}  // namespace

InstallationLocks::InstallationLocks(const std::string& directory) {
  std::vector<std::string> lock_files;
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir))
      if (IsLockFileName(entry->d_name)) lock_files.emplace_back(entry->d_name);
    closedir(dir);
  }
  std::sort(lock_files.begin(), lock_files.end());
  try {
    for (const std::string& entry : lock_files) {
      const std::string file_name = entry.substr(1, entry.size() - 1 - kLockSuffix.size());
      LockFile lock_file = OpenLockFile(directory, file_name, file_name);
      held_.push_back(lock_file.fd);
      if (!TakeRecordBytes(lock_file.fd) || !RewriteByteFree(lock_file.fd)) {
        busy_ = lock_file.path;
        Release();
        return;
      }
    }
  } catch (...) {
    Release();
    throw;
  }
}

InstallationLocks::~InstallationLocks() { Release(); }

void InstallationLocks::Release() {
  for (int fd : held_) close(fd);  // closing a description drops its locks
  held_.clear();
}

}  // namespace qor::platform
