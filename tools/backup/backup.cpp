#include "tools/backup/backup.h"

#include <set>

#include "base/text.h"
#include "filetable/file_table.h"
#include "network/record_journal.h"
#include "records/company.h"
#include "records/password_levels.h"
#include "records/price_changes.h"
#include "records/stations.h"
#include "screen/keys.h"

namespace qor {

namespace {

// Index and map files belong to the point-of-sale side; they are read in
// blocks of this size.
constexpr int kIndexBlock = 512;

// The file table is read first: it names the rest.
const BackupFile kStartupFiles[] = {
    {kFileTableName, LockScope::kNone},
    {kStationFileName, LockScope::kWholeFile},
    {kKeyTablesFileName, LockScope::kNone},
    {kPasswordLevelFileName, LockScope::kWholeFile},
    {kCompanyFileName, LockScope::kWholeFile},
    {kStandAloneMarker, LockScope::kNone},
};

LockScope DataFileReading(int row) {
  switch (row) {
    case file_row::kOperators: return LockScope::kWholeFile;
    case file_row::kCashSales:
    case file_row::kAccrualSales: return LockScope::kEachRecord;
    default: return LockScope::kUnlocked;
  }
}

class Plan {
 public:
  explicit Plan(char current_drive) : current_drive_(UpperCase(current_drive)) {}
  void Add(const BackupFile& file) {
    if (seen_.insert(platform::ParseDosName(file.name, current_drive_).Key()).second) plan_.files.push_back(file);
  }
  // A file of a table row: in the archive when it is on the current drive.
  void AddRowFile(int row, const std::string& description, const BackupFile& file) {
    const platform::DosName dos = platform::ParseDosName(file.name, current_drive_);
    if (UpperCase(dos.drive) == current_drive_) {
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
    } catch (const platform::Error& damaged) {
      plan.LeaveOut(damaged.what());
      continue;
    }
    if (names.record_length <= 0) continue;
    plan.AddRowFile(row, description, {names.data, DataFileReading(row), names.record_length});
    for (const std::string& index : {names.index, names.map})
      if (!index.empty()) plan.AddRowFile(row, description, {index, LockScope::kUnlocked, kIndexBlock});
    if (row == file_row::kPriceList)
      plan.AddRowFile(row, description, {PriceChangeFileName(table), LockScope::kUnlocked, kPriceChangeRecordLength});
  }
  for (int station = 1; station <= kHighestNetworkStation; ++station)
    plan.Add({StationJournalName(station), LockScope::kNone});
  return plan.Take();
}

Backup BackUpInstallation(platform::FileSystem& files, platform::ReaderLocks& locks, const LockWait& wait,
                          std::int64_t modified) {
  if (!files.Exists(kFileTableName))
    throw platform::Error(std::string("there is no installation here: ") + kFileTableName + " is not there");
  const std::string table_bytes = files.ReadText(kFileTableName);
  const BackupPlan plan = PlanBackup(ParseFileTable(table_bytes, true), files.CurrentDrive());
  Backup backup;
  backup.left_out = plan.left_out;
  for (const BackupFile& file : plan.files) {
    if (!files.Exists(file.name)) continue;
    TarMember member;
    member.name = SpelledName(files, file.name);
    try {
      // The table as read first, so that the archive holds the table its
      // plan came from.
      member.content = file.name == kFileTableName
                           ? table_bytes
                           : ReadFileUnderLocks(files, locks, file.name, file.record_length, file.reading, wait);
    } catch (const platform::Error&) {
      // A journal whose save ended meanwhile is gone: nothing to keep.
      if (!files.Exists(file.name)) continue;
      throw;
    }
    member.modified = modified;
    backup.archive += TarMemberBytes(member);
    backup.members.push_back(member.name);
  }
  backup.archive += TarEnd();
  return backup;
}

std::vector<TarMember> RestorableMembers(std::string_view archive) {
  std::vector<TarMember> members = ReadTar(archive);
  std::set<std::string> names;
  for (const TarMember& member : members) {
    const std::string shown = "member \"" + platform::QuoteForDisplay(member.name) + "\" of the archive";
    if (member.type != kTarRegularFile) {
      const std::string link =
          member.link.empty() ? "" : " (a link to \"" + platform::QuoteForDisplay(member.link) + "\")";
      throw platform::Error(shown + " is not a regular file" + link + "; nothing was restored");
    }
    if (member.name.find('/') != std::string::npos || member.name == "." || member.name == "..")
      throw platform::Error(shown + " names a path, not a file of the installation directory; nothing was restored");
    if (member.name.find(':') != std::string::npos)
      throw platform::Error(shown + " names a drive; nothing was restored");
    std::string key;
    try {
      key = platform::ParseDosName(member.name, 'C').Key();
    } catch (const platform::Error& bad) {
      throw platform::Error(shown + " is not a file of an installation (" + bad.what() + "); nothing was restored");
    }
    if (!names.insert(key).second)
      throw platform::Error(shown + " is in it twice; nothing was restored");
  }
  if (names.count(platform::ParseDosName(kFileTableName, 'C').Key()) == 0)
    throw platform::Error(std::string("the archive is not a backup of an installation: it holds no ") + kFileTableName +
                          "; nothing was restored");
  return members;
}

int RestoreInstallation(platform::FileSystem& files, const std::vector<TarMember>& members) {
  // Whatever is in the place of a file to restore must be a file: a link
  // or FIFO planted there stops the restore before anything is written.
  std::set<std::string> keys;
  for (const TarMember& member : members) {
    keys.insert(platform::ParseDosName(member.name, files.CurrentDrive()).Key().substr(2));
    if (files.Exists(member.name) && !files.Size(member.name))
      throw platform::Error(member.name + " in the directory is not a regular file; nothing was restored");
  }
  for (int station = 1; station <= kHighestNetworkStation; ++station) {
    const std::string journal = StationJournalName(station);
    if (keys.count(journal) == 0 && files.Exists(journal)) files.Remove(journal);
  }
  int written = 0;
  try {
    for (const TarMember& member : members) {
      files.ReplaceText(member.name, member.content);
      files.MakeShareable(member.name);
      ++written;
    }
  } catch (const platform::Error& failed) {
    throw platform::Error(std::string(failed.what()) + "; " + std::to_string(written) + " of " +
                          std::to_string(members.size()) + " files were restored: restore again once that is mended");
  }
  return written;
}

}  // namespace qor
