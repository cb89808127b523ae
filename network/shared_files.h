#pragma once
// How the programs share the data files with the other stations: release
// a file after use, lock named records around a guarded piece of work,
// make a rewritten file shareable again, and learn the station's number.
//
// The patterns the programs follow:
//  - read and release: open, read, close, ClearSharedFile;
//  - guarded job: LogRecordLock(file, 1), LockLoggedRecords(0); when it
//    answers 1, ClearRecordLocks and give up with the caller's message;
//  - record by record: LogRecordLock(file, r), LockLoggedRecords(1), read,
//    change and write record r, ClearRecordLocks;
//  - rewrite: after writing the file anew, ClearRecordLocks,
//    ClearSharedFile, SetSharedFileAttributes("SNNN").
// Nothing here draws: the waits that say on the message bar what they wait
// for, and the saves made under them, are the frame's (frame/lock_waits.h).
// Failures other than another station's lock throw Error naming
// the file, so that nobody works on unguarded or unsaved data.

#include <optional>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "base/station.h"
#include "context/context.h"

namespace qor {

// The 14-character form of a file name, "F:QD2     .MAS": drive letter,
// ":", the name part padded or cut to 8, ".", the extension padded or cut
// to 3, upper case. `fault` is the fatal message when the name is too short
// or has no name part; then `name` is empty.
struct NormalisedName {
  std::string name;
  std::string fault;
};
NormalisedName NormalisedFileName(std::string_view name, char current_drive);

// The stop on a name NormalisedFileName finds at fault, given to
// ClearSharedFile or SetSharedFileAttributes. The program's frame clears
// the screen and prints the message at the cursor before the program ends.
class FileNameStop : public FatalStop {
 public:
  using FatalStop::FatalStop;
};

// The station keeps nothing open or logged between calls, so there is
// nothing to release; the name is still checked as a file name, a fault
// throwing FileNameStop.
void ClearSharedFile(Context& ctx, std::string_view name);

// Logs the lock of a record (1 to 65535) of the file opened under this
// name ("F:QdP1.Mas", drive optional). Nothing is locked yet.
void LogRecordLock(Context& ctx, std::string_view file_name, long record);

// Logs the save lock of record 1 of the file (kRecordOneSaveLock), which
// a save of record 1 takes beside jobs that hold record 1 for long.
void LogRecordOneSaveLock(Context& ctx, std::string_view file_name);

// Locks every logged record. wait 0: every one or none, answering at once;
// wait 1: returns when all are held. Status 0 = locked, 1 = another
// station holds one of them.
int LockLoggedRecords(Context& ctx, int wait);

// Unlocks and forgets every logged record.
void ClearRecordLocks(Context& ctx);

// Gives the file the attributes of the flag text; of them only
// "shareable" means something here: every station's user may use it. The
// name is checked as ClearSharedFile checks it.
void SetSharedFileAttributes(Context& ctx, std::string_view flags, std::string_view name);

// Makes what was written to the open file reach the disk.
void UpdateSharedFileSize(platform::RandomFile& file);

// The station the network's connection number names; none when the
// station has no network (connection 0).
std::optional<StationNumber> GetStationNumber(Context& ctx);

}  // namespace qor
