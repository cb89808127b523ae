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
// Failures other than another station's lock throw Error naming
// the file, so that nobody works on unguarded or unsaved data.

#include <functional>
#include <string>
#include <string_view>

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

// As NormalisedFileName, but a fault stops the program: the screen is
// cleared, the message printed at the cursor, and FatalStop thrown with it.
std::string NormaliseFileName(Context& ctx, std::string_view name);

// The station keeps nothing open or logged between calls, so there is
// nothing to release; the name is still checked as a file name.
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

// Locks every logged record, waiting while another station holds one. A
// wait says on the message bar which record of which file it waits for
// ("Waiting for record 37 of C:QdP3.Trn, held by another station"); once
// the locks are held the screen is as it was.
void LockLoggedRecordsSaying(Context& ctx, std::string_view file_name, long record);

// Unlocks and forgets every logged record.
void ClearRecordLocks(Context& ctx);

// Gives the file the attributes of the flag text; of them only
// "shareable" means something here: every station's user may use it.
void SetSharedFileAttributes(Context& ctx, std::string_view flags, std::string_view name);

// Rewrites a shared file while this station holds the lock of its record
// 1, which every station's save of the file takes, so that `rewrite` reads
// the file as it is now and writes it anew while no other station does; a
// hang-up waits until it is written. The lock is cleared however it ends;
// the file is left shareable.
void RewriteUnderFileLock(Context& ctx, std::string_view name, const std::function<void()>& rewrite);

// As RewriteUnderFileLock, for a save of record 1 of a file that long jobs
// hold by its record 1 ("Qd2.Mas"): under the save lock of record 1, so
// that the save never waits behind such a job; `save` reads record 1 as it
// is now and writes it back.
void SaveRecordOneUnderItsSaveLock(Context& ctx, std::string_view name, const std::function<void()>& save);

// Makes what was written to the open file reach the disk.
void UpdateSharedFileSize(platform::RandomFile& file);

// The station's connection number as at least two digits; "00" when the
// station has no network.
std::string GetStationNumber(Context& ctx);

}  // namespace qor
