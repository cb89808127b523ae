#pragma once
// Another station at work in an installation: a record lock of one of its
// files, held by this test process as a station's program holds it, until
// the object goes.

#include <string>

#include "platform/files.h"
#include "platform/record_locks.h"

namespace qor::e2e {

class StationLock {
 public:
  // Record `record` of the file `name` ("Qd2.Mas") in the directory; 0
  // is the save lock of record 1 that a save of it takes
  // (network/lock_names.h).
  StationLock(const std::string& directory, const std::string& name, long record);

 private:
  platform::DiskFileSystem files_;
  platform::DiskRecordLocks locks_;
};

}  // namespace qor::e2e
