#include "tests/e2e/station_lock.h"

#include <stdexcept>

namespace qor::e2e {

// Drive C is the directory; the test's own working directory is drive Z.
StationLock::StationLock(const std::string& directory, const std::string& name, long record)
    : files_('Z', {{'C', directory}}), locks_(files_) {
  const platform::DosName file = platform::ParseDosName(name, 'C');
  locks_.Log(platform::RecordLockKey::Of(file, record));
  if (!locks_.LockAll(false))
    throw std::runtime_error("record " + std::to_string(record) + " of " + name + " is held already");
}

}  // namespace qor::e2e
