#pragma once
// Whether any station works in an installation directory, seen through the
// lock files there (record_locks.h): a station holds a lock for as long as
// it works on a record or rewrites a file, and the kernel frees the locks
// of one that dies.

#include <string>
#include <vector>

#include "platform/errors.h"

namespace qor::platform {

// Takes every record byte (0 to 65535) of every lock file in the
// directory, without waiting, and holds them while it lives, so that no
// station locks a record there meanwhile. The rewrite byte is only looked
// at: a rewrite in progress makes the directory busy too, but the holder's
// own rewrites may take it. Error when a lock file is not a regular file.
class InstallationLocks {
 public:
  explicit InstallationLocks(const std::string& directory);
  ~InstallationLocks();
  InstallationLocks(const InstallationLocks&) = delete;
  InstallationLocks& operator=(const InstallationLocks&) = delete;

  // The lock file in which another process holds a lock; empty when every
  // lock file of the directory is held here.
  const std::string& busy() const { return busy_; }

 private:
  void Release();
  std::vector<int> held_;
  std::string busy_;
};

}  // namespace qor::platform
