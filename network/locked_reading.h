#pragma once
// Reading a shared file as a program that never writes it (the data
// checker, a backup) while stations work on it, so that what is read holds
// no half-written record and no station waits for long:
//  - under the locks the programs take on the file while they change it,
//    held as read locks (platform::ReaderLocks): one at a time, and let go
//    at once. A read lock never makes a lock file: a file without one has
//    never been locked by any station and is read as it is;
//  - settled, where the programs write whole records without a lock (the
//    department and price files): read in blocks, each block twice, and a
//    record whose two reads differ read again until two reads agree, so
//    that no read caught a write half-way.
// Files that are only ever rewritten whole by rename need none of this: a
// plain read meets the old content or the new.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/record_locks.h"
#include "records/lock_scope.h"

namespace qor {

struct LockWait {
  // How long to wait for a lock that another station holds.
  std::chrono::milliseconds limit{std::chrono::minutes(10)};
  // Told, before the wait, of each lock found held: "record 3 of C:QdP3.Trn".
  std::function<void(const std::string&)> waiting;
};

// A lock that stayed held for the whole limit. The message names the
// record and the file: "record 3 of C:QdP3.Trn stayed locked by another
// station for 600 seconds".
class LockStillHeld : public Error {
 public:
  using Error::Error;
};

// A record of a kUnlocked file that read differently every time, as long
// as it was read again: a station keeps writing it. The message names the
// record and the file.
class RecordKeptChanging : public Error {
 public:
  RecordKeptChanging(const std::string& message, long record) : Error(message), record_(record) {}
  long record() const { return record_; }

 private:
  long record_;
};

// The whole content of a file, read at once: under the read lock of its
// record 1 for kWholeFile, as it is for any other scope. FileTooLarge when
// it holds more than `largest` bytes.
std::string ReadTextUnderLocks(platform::FileSystem& files, platform::ReaderLocks& locks, std::string_view name,
                               LockScope scope, const LockWait& wait,
                               std::uint64_t largest = platform::kLargestWholeRead);

// Records 1 to `count` of a random-access file of `length`-byte records,
// as far as the file had them when it was opened, each handed to `each` as
// it is read: the record as RandomFile::Read gives it, so a last record the
// file holds only part of comes padded with zero bytes. For kWholeFile all
// of them under the read locks of record 1 and its save lock, for
// kEachRecord in blocks, each block under the read locks of its records
// taken at once (or, while a station holds one of them, each record under
// its own), for kUnlocked in blocks read twice, each record of a block
// whose two reads differ read again until two reads agree. The records handed over
// before a LockStillHeld or RecordKeptChanging stay handed over.
void ReadRecordsUnderLocks(platform::FileSystem& files, platform::ReaderLocks& locks, std::string_view name,
                           int length, long count, LockScope scope, const LockWait& wait,
                           const std::function<void(long record, const std::string& bytes)>& each);

// The file's bytes, exactly as long as the file was when it was opened:
// `begin` is told that size first, then `each` is handed the bytes in
// order, in blocks, so that no more than a block is held in memory. Read
// at once for kNone and kWholeFile (as ReadTextUnderLocks), else as
// ReadRecordsUnderLocks reads the records. FileTooLarge, before anything is
// handed over, when the file holds more than `largest` bytes.
void StreamFileUnderLocks(platform::FileSystem& files, platform::ReaderLocks& locks, std::string_view name, int length,
                          LockScope scope, const LockWait& wait, std::uint64_t largest,
                          const std::function<void(std::uint64_t size)>& begin,
                          const std::function<void(std::string_view bytes)>& each);

// Record 1 of a `length`-byte record file whose saves of record 1 take
// its save lock ("Qd2.Mas": lock_names.h), read under the read lock of
// that save lock alone, so that a reader that needs no other record never
// waits behind a job that holds record 1 for long; zero bytes past the
// file's end. LockStillHeld as ReadRecordsUnderLocks.
std::string ReadRecordOneUnderItsSaveLock(platform::FileSystem& files, platform::ReaderLocks& locks,
                                          std::string_view name, int length, const LockWait& wait);

// The same, the bytes in one text.
std::string ReadFileUnderLocks(platform::FileSystem& files, platform::ReaderLocks& locks, std::string_view name,
                               int length, LockScope scope, const LockWait& wait,
                               std::uint64_t largest = platform::kLargestWholeRead);

}  // namespace qor
