#pragma once
// Reading a data file whole while stations work on it, under the locks the
// programs take for it, so that what is read holds no half-written record:
//  - record by record, where the programs lock each record they change
//    (the sales files): each record under its own lock;
//  - under the file's lock, where the programs lock record 1 for the whole
//    file (the station file, the password levels, the company and operator
//    files): the whole file under that one lock;
//  - settled, where the programs write whole records without a lock (the
//    department and price files): each record read again until two reads
//    agree, so that no read caught a write half-way.
// Files that are only ever rewritten whole by rename need none of this: a
// plain read meets the old content or the new.
//
// The locks are taken as any station takes them, one at a time and
// cleared at once, so a station never waits long on the reader. A lock
// another station holds is waited for, up to a limit. Used by qor-backup;
// anything else that must read an installation in use can read it so.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/record_locks.h"

namespace qor {

struct LockWait {
  // How long to wait for a lock that another station holds.
  std::chrono::milliseconds limit{std::chrono::minutes(10)};
  // Told, before the wait, of each lock found held: "record 3 of C:QdP3.Trn".
  std::function<void(const std::string&)> waiting;
};

// A lock that stayed held for the whole limit: nothing of the file is
// returned. The message names the record and the file.
class LockStillHeld : public platform::Error {
 public:
  using platform::Error::Error;
};

// The file's bytes, each record read under its own record lock. `name` is
// the DOS name the programs lock it by ("C:QdP3.Trn").
std::string ReadRecordByRecord(platform::FileSystem& files, platform::RecordLocks& locks, std::string_view name,
                               int record_length, const LockWait& wait);

// The file's bytes, read whole under the lock of its record 1.
std::string ReadUnderFileLock(platform::FileSystem& files, platform::RecordLocks& locks, std::string_view name,
                              const LockWait& wait);

// The file's bytes, each record (`record_length` bytes, the last one
// perhaps shorter) read until two reads in a row agree. Error naming the
// file and record when a record keeps changing.
std::string ReadSettled(platform::FileSystem& files, std::string_view name, int record_length);

}  // namespace qor
