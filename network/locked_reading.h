#pragma once
// Reading a shared file as a program that never writes it (the data
// checker, a backup): under the locks the programs take on the file while
// they change it, held as read locks (platform::ReaderLocks), so that no
// record is read while a station writes it and no station waits for long.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/record_locks.h"

namespace qor {

// How the programs lock a file while they change it.
enum class LockScope {
  kNone,        // not at all: the file is only ever replaced whole, by rename
  kWholeFile,   // record 1 stands for the file ("Qd2.Mas", the operator and company files)
  kEachRecord,  // each record for itself (the sales files, and any record-by-record update)
};

// The whole content of a text file, under the read lock of its record 1
// for kWholeFile. nullopt when a station held that lock for all of
// `patience_ms`. platform::Error when the file cannot be read.
std::optional<std::string> ReadTextUnderLocks(platform::FileSystem& files, platform::ReaderLocks& locks,
                                              std::string_view name, LockScope scope, int patience_ms);

// Records 1 to `count` of a random-access file, each handed to `each` as it
// is read: for kWholeFile all of them under the read lock of record 1, for
// kEachRecord each under its own. False when a station held a lock for all
// of `patience_ms`: the records from there on are not read.
bool ReadRecordsUnderLocks(platform::FileSystem& files, platform::ReaderLocks& locks, std::string_view name, int length,
                           long count, LockScope scope, int patience_ms,
                           const std::function<void(long record, const std::string& bytes)>& each);

}  // namespace qor
