#pragma once
// Backing up an installation while stations work in it, and restoring it.
//
// The archive (tar_archive.h) holds the installation as the current
// drive's directory has it: the start-up files, the data, index and map
// files of every row of the file table on the current drive, the price
// change file, and the stations' journals of unfinished saves, each under
// its name as spelled there. Each file is read the way the programs guard
// it (network/locked_reading.h), so the archive holds no half-written
// record; no lock file is made; the journals are read last, so a save that was under way while
// the files were read is completed by the first program started on its
// station after a restore. Files of rows on other drives are not in the
// archive; the backup names them.

#include <cstdint>
#include <string>
#include <vector>

#include "context/values.h"
#include "network/locked_reading.h"
#include "platform/files.h"
#include "platform/record_locks.h"
#include "tools/backup/tar_archive.h"

namespace qor {

struct BackupFile {
  std::string name;  // DOS name, drive included for the table's files
  LockScope reading = LockScope::kNone;  // read as the programs guard it
  int record_length = 0;                 // for kEachRecord and kUnlocked
};

// What a backup reads, in order, and the rows it leaves out.
struct BackupPlan {
  std::vector<BackupFile> files;
  std::vector<std::string> left_out;  // one line per row on another drive, or that names no file
};
BackupPlan PlanBackup(const FileTable& table, char current_drive);

struct Backup {
  std::string archive;               // the tar archive's bytes
  std::vector<std::string> members;  // the names in it, in order
  std::vector<std::string> left_out;
};

// Reads every file of the installation in the current drive's directory
// that is there and makes the archive; `modified` is the time its members
// are stamped with, under read locks that make no lock file. platform::Error
// (LockStillHeld for a lock that stayed held, RecordKeptChanging) naming the
// file when one cannot be read: then there is no archive.
Backup BackUpInstallation(platform::FileSystem& files, platform::ReaderLocks& locks, const LockWait& wait,
                          std::int64_t modified);

// The members of a backup archive, every one checked before anything is
// written: only regular files, each named by a bare DOS file name (no
// directory, so no absolute path and no ".."), no name twice, and the file
// table among them. platform::Error naming the first member at fault.
std::vector<TarMember> RestorableMembers(std::string_view archive);

// Writes the members into the current drive's directory, each file
// replaced whole. A station journal there that the archive does not hold
// is removed first, for it belongs to other data and must not be replayed
// over the restored files. Returns the number of files written.
int RestoreInstallation(platform::FileSystem& files, const std::vector<TarMember>& members);

}  // namespace qor
