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

#include "filetable/file_table.h"
#include "network/locked_reading.h"
#include "platform/files.h"
#include "platform/record_locks.h"
#include "platform/replace_together.h"
#include "tools/backup/tar_archive.h"

namespace qor {

struct BackupFile {
  std::string name;  // DOS name, drive included for the table's files
  LockScope reading = LockScope::kNone;  // read as the programs guard it
  int record_length = 0;                 // for kEachRecord and kUnlocked
  std::uint64_t largest = 0;             // its largest sane size: a larger file stops the backup
};

// What a backup reads, in order, and the rows it leaves out: the files
// of the installation, then the kept months (history/kept_months.h), then
// the station journals.
struct BackupPlan {
  std::vector<BackupFile> files;
  std::vector<BackupFile> journals;
  std::vector<std::string> left_out;  // one line per row on another drive, or that names no file
};
BackupPlan PlanBackup(const FileTable& table, char current_drive);

// Where the archive goes as it is made.
class ArchiveOut {
 public:
  virtual ~ArchiveOut() = default;
  virtual void Write(std::string_view bytes) = 0;
};

struct Backup {
  std::vector<std::string> members;  // the names in the archive, in order
  std::vector<std::string> left_out;
};

// Reads every file of the installation in the current drive's directory
// that is there, under read locks that make no lock file, and writes the
// archive to `out` member by member, each in blocks as it is read, so that
// memory stays the same however large the installation; then the files of
// each kept month as "HISTORY/2026-01/QdP3.Trn" (each whole: no station
// writes a kept month, and each file is no larger than its kept table
// lets it be), read after the sales files, so that an archive whose sales
// a month-end update set to zero holds the month it kept; the journals
// last. `modified` is the time its members are stamped with. Error naming the file when
// one cannot be read (LockStillHeld for a lock that stayed held,
// RecordKeptChanging, FileTooLarge for a file past its largest sane size):
// then the archive is not whole and must not be kept.
Backup BackUpInstallation(platform::FileSystem& files, platform::ReaderLocks& locks, const LockWait& wait,
                          std::int64_t modified, ArchiveOut& out);

// The members of a backup archive, every one checked before anything is
// written: only regular files, each named by a bare DOS file name, or as
// a file of a kept month, "HISTORY/2026-01/QdP3.Trn" (one kept month's
// folder, then a bare DOS file name: no other folder, so no absolute path
// and no ".."), no name twice, and the file table among them.
// Error naming the first member at fault.
std::vector<TarMember> RestorableMembers(std::string_view archive);

// Checks what the members hold as the programs would read it, with the
// data checker's rules (tools/check/check.h) on the archive's files alone:
// a damaged member (a journal no program can apply, a record that does not
// decode) is refused before anything is written. Error naming
// the members at fault and what is wrong with them.
void CheckMemberContents(const std::vector<TarMember>& members, char current_drive);

// What puts the members in place of the files of the current drive's
// directory, as one (platform/replace_together.h): each file under the
// name it has there, or the member's name for a new one; and a station
// journal there that the archive does not hold removed, for it belongs to
// other data and must not be replayed over the restored files. Each kept
// month of the archive that the directory lacks is added whole; one it
// has stays as it is (a kept month is never changed), and so does every
// kept month the archive lacks. Error when something in place
// of a member is not a regular file: then nothing is to be written.
struct RestorePlan {
  std::vector<platform::FileReplacement> files;
  std::vector<platform::FolderAddition> months;
  std::vector<std::string> months_there;  // kept months of the archive that are there already
};
RestorePlan PlanRestore(platform::FileSystem& files, const std::vector<TarMember>& members);

}  // namespace qor
