#include "tools/backup/backup.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "base/text.h"
#include "filetable/file_table.h"
#include "network/memory_reader_locks.h"
#include "network/record_journal.h"
#include "records/company.h"
#include "records/operators.h"
#include "records/password_levels.h"
#include "records/price_changes.h"
#include "records/stations.h"
#include "screen/keys.h"
#include "tools/check/check.h"
#include "tools/check/report.h"

namespace qor {

namespace {

// Index and map files belong to the point-of-sale side; they are read in
// blocks of this size.
constexpr int kIndexBlock = 512;

// The file table is read first: it names the rest.
const BackupFile kStartupFiles[] = {
    {kFileTableName, LockScope::kNone, 0, kLargestFileTable},
    {kStationFileName, LockScope::kWholeFile, 0, kLargestStationFile},
    {kKeyTablesFileName, LockScope::kNone, 0, kLargestKeyTables},
    {kPasswordLevelFileName, LockScope::kWholeFile, 0, kLargestPasswordLevelFile},
    {kCompanyFileName, LockScope::kWholeFile, 0, kLargestCompanyFile},
    {kStandAloneMarker, LockScope::kNone, 0, platform::kLargestWholeRead},
};

LockScope DataFileReading(int row) {
  switch (row) {
    case file_row::kOperators: return LockScope::kWholeFile;
    case file_row::kCashSales:
    case file_row::kAccrualSales: return LockScope::kEachRecord;
    default: return LockScope::kUnlocked;
  }
}

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

class Plan {
 public:
  explicit Plan(char current_drive) : current_drive_(Upper(current_drive)) {}
  void Add(const BackupFile& file) {
    if (seen_.insert(platform::ParseDosName(file.name, current_drive_).Key()).second) plan_.files.push_back(file);
  }
  // A file of a table row: in the archive when it is on the current drive.
  void AddRowFile(int row, const std::string& description, const BackupFile& file) {
    const platform::DosName dos = platform::ParseDosName(file.name, current_drive_);
    if (Upper(dos.drive) == current_drive_) {
      Add(file);
      return;
    }
    plan_.left_out.push_back("row " + std::to_string(row) + " (" + description + "): " + file.name + " is on drive " +
                             std::string(1, dos.drive) + ", not in this directory");
  }
  void LeaveOut(std::string why) { plan_.left_out.push_back(std::move(why)); }
  BackupPlan Take() { return std::move(plan_); }

 private:
  char current_drive_;
  std::set<std::string> seen_;
  BackupPlan plan_;
};

// The name as the directory spells it ("QDP1.MAS" for a file the programs
// ask for as "C:QdP1.Mas"); as the programs spell it where the file system
// keeps no spelling of its own.
std::string SpelledName(platform::FileSystem& files, const std::string& name) {
  const platform::DosName dos = platform::ParseDosName(name, files.CurrentDrive());
  const std::string path = files.HostPath(name);
  const std::string entry = path.substr(path.rfind('/') + 1);
  if (entry.find(':') == std::string::npos && platform::ParseDosName(entry, dos.drive).Key() == dos.Key()) return entry;
  return dos.FileName();
}

}  // namespace

BackupPlan PlanBackup(const FileTable& table, char current_drive) {
  Plan plan(current_drive);
  for (const BackupFile& file : kStartupFiles) plan.Add(file);
  for (int row = 1; row <= kFileTableRows; ++row) {
    const std::string description = Trimmed(table.fields[row][0]);
    FileNames names;
    try {
      names = FileParameters(table, row);
    } catch (const Error& damaged) {
      plan.LeaveOut(damaged.what());
      continue;
    }
    if (names.record_length <= 0) continue;
    const std::uint64_t largest = row == file_row::kOperators ? kLargestOperatorFile : LargestFileSize(table, row);
    plan.AddRowFile(row, description, {names.data, DataFileReading(row), names.record_length, largest});
    for (const std::string& index : {names.index, names.map})
      if (!index.empty()) plan.AddRowFile(row, description, {index, LockScope::kUnlocked, kIndexBlock, largest});
    if (row == file_row::kPriceList)
      plan.AddRowFile(row, description,
                      {PriceChangeFileName(table), LockScope::kUnlocked, kPriceChangeRecordLength, kLargestPriceChangeFile});
  }
  for (int station = 1; station <= kHighestNetworkStation; ++station)
    plan.Add({StationJournalName(StationNumber{station}), LockScope::kNone, 0, kLargestJournal});
  return plan.Take();
}

Backup BackUpInstallation(platform::FileSystem& files, platform::ReaderLocks& locks, const LockWait& wait,
                          std::int64_t modified, ArchiveOut& out) {
  if (!files.Exists(kFileTableName))
    throw Error(std::string("there is no installation here: ") + kFileTableName + " is not there");
  const std::string table_bytes = files.ReadText(kFileTableName, kLargestFileTable);
  const BackupPlan plan = PlanBackup(ParseFileTable(table_bytes, true), files.CurrentDrive());
  Backup backup;
  backup.left_out = plan.left_out;
  for (const BackupFile& file : plan.files) {
    if (!files.Exists(file.name)) continue;
    TarMember member;
    member.name = SpelledName(files, file.name);
    member.modified = modified;
    std::uint64_t size = 0;
    bool started = false;
    const auto header = [&](std::uint64_t at_open) {
      out.Write(TarHeader(member, size = at_open));
      started = true;
    };
    const auto bytes = [&](std::string_view part) { out.Write(part); };
    try {
      // The table as read first, so that the archive holds the table its
      // plan came from.
      if (file.name == kFileTableName) {
        header(table_bytes.size());
        bytes(table_bytes);
      } else {
        StreamFileUnderLocks(files, locks, file.name, file.record_length, file.reading, wait, file.largest, header,
                             bytes);
      }
    } catch (const Error&) {
      // A journal whose save ended meanwhile is gone: nothing to keep.
      if (!started && !files.Exists(file.name)) continue;
      throw;
    }
    out.Write(TarPadding(size));
    backup.members.push_back(member.name);
  }
  out.Write(TarEnd());
  return backup;
}

std::vector<TarMember> RestorableMembers(std::string_view archive) {
  std::vector<TarMember> members = ReadTar(archive);
  std::set<std::string> names;
  for (const TarMember& member : members) {
    const std::string shown = "member \"" + QuoteForDisplay(member.name) + "\" of the archive";
    if (member.type != kTarRegularFile) {
      const std::string link =
          member.link.empty() ? "" : " (a link to \"" + QuoteForDisplay(member.link) + "\")";
      throw Error(shown + " is not a regular file" + link + "; nothing was restored");
    }
    if (member.name.find('/') != std::string::npos || member.name == "." || member.name == "..")
      throw Error(shown + " names a path, not a file of the installation directory; nothing was restored");
    if (member.name.find(':') != std::string::npos)
      throw Error(shown + " names a drive; nothing was restored");
    std::string key;
    try {
      key = platform::ParseDosName(member.name, 'C').Key();
    } catch (const Error& bad) {
      throw Error(shown + " is not a file of an installation (" + bad.what() + "); nothing was restored");
    }
    if (!names.insert(key).second)
      throw Error(shown + " is in it twice; nothing was restored");
  }
  if (names.count(platform::ParseDosName(kFileTableName, 'C').Key()) == 0)
    throw Error(std::string("the archive is not a backup of an installation: it holds no ") + kFileTableName +
                          "; nothing was restored");
  return members;
}

void CheckMemberContents(const std::vector<TarMember>& members, char current_drive) {
  platform::MemoryFileSystem files(current_drive);
  for (char drive = 'A'; drive <= 'Z'; ++drive)
    if (drive != current_drive) files.Unmap(drive);
  for (const TarMember& member : members) files.Bytes(member.name) = member.content;
  platform::LockTable no_station;
  MemoryReaderLocks locks(no_station, current_drive);
  check::Options options;
  options.patience_ms = 0;
  options.absent_files_are_fine = true;
  std::string faults;
  int count = 0;
  for (const check::Finding& finding : check::CheckInstallation(files, locks, options).findings) {
    // The marker holds nothing the programs read: what it does to the
    // station rule is for qor-check to say, not a reason to refuse.
    if (finding.kind != check::Finding::Kind::kDamage || finding.file == kStandAloneMarker) continue;
    if (++count <= 3) faults += (faults.empty() ? "" : "; ") + check::FindingLine(finding);
  }
  if (count == 0) return;
  if (count > 3) faults += "; and " + std::to_string(count - 3) + " more";
  throw Error("the archive holds damaged files: " + faults +
                        "; nothing was restored (qor-check on a directory where tar -xf put the archive lists "
                        "everything)");
}

std::vector<platform::FileReplacement> RestoreReplacements(platform::FileSystem& files,
                                                           const std::vector<TarMember>& members) {
  std::vector<platform::FileReplacement> replacements;
  std::set<std::string> keys;
  for (const TarMember& member : members) {
    keys.insert(platform::ParseDosName(member.name, files.CurrentDrive()).Key().substr(2));
    // A link or FIFO planted in the place of a file stops the restore.
    if (files.Exists(member.name) && !files.Size(member.name))
      throw Error(member.name + " in the directory is not a regular file; nothing was restored");
    replacements.push_back({SpelledName(files, member.name), member.content});
  }
  for (int station = 1; station <= kHighestNetworkStation; ++station) {
    const std::string journal = StationJournalName(StationNumber{station});
    if (keys.count(journal) == 0 && files.Exists(journal)) replacements.push_back({SpelledName(files, journal), {}});
  }
  // The file table first: a program that starts after a restore cut short
  // finds the installation, and finishes the restore.
  std::stable_partition(replacements.begin(), replacements.end(), [&](const platform::FileReplacement& file) {
    return platform::ParseDosName(file.entry, files.CurrentDrive()).Key() ==
           platform::ParseDosName(kFileTableName, files.CurrentDrive()).Key();
  });
  return replacements;
}

}  // namespace qor
