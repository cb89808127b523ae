#include "tools/backup/backup.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "base/text.h"
#include "filetable/file_table.h"
#include "history/kept_months.h"
#include "network/record_journal.h"
#include "records/catalogue.h"
#include "records/stations.h"
#include "tools/check/check.h"
#include "tools/check/report.h"

namespace qor {

namespace {

// Index and map files belong to the point-of-sale side; they are read in
// blocks of this size.
constexpr int kIndexBlock = 512;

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
  void AddJournal(const BackupFile& file) { plan_.journals.push_back(file); }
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
  // Without a slash rfind gives npos, and npos + 1 is 0, so the whole path is taken.
  const std::string entry = path.substr(path.rfind('/') + 1);
  // An entry with a colon is still a DOS name, not a directory's spelling, and one with another
  // key is another file; both fall through to the DOS form.
  if (entry.find(':') == std::string::npos && platform::ParseDosName(entry, dos.drive).Key() == dos.Key()) return entry;
  return dos.FileName();
}

}  // namespace

BackupPlan PlanBackup(const FileTable& table, char current_drive) {
  Plan plan(current_drive);
  for (const SharedFile& file : Catalogue()) {
    std::optional<PlacedFile> placed;
    try {
      placed = Place(file, &table);
    } catch (const Error& damaged) {
      if (file.IsRowFile()) plan.LeaveOut(damaged.what());  // its companions go with it
      continue;
    }
    if (!placed) continue;
    const BackupFile backup{placed->name, file.guarded, placed->record_length, placed->largest};
    if (!file.InTable()) {
      plan.Add(backup);
      continue;
    }
    const std::string description = Trimmed(table.fields[file.row][0]);
    plan.AddRowFile(file.row, description, backup);
    for (const std::string& index : {placed->index, placed->map})
      if (!index.empty()) plan.AddRowFile(file.row, description, {index, LockScope::kUnlocked, kIndexBlock, placed->largest});
  }
  for (int station = 1; station <= kHighestNetworkStation; ++station)
    plan.AddJournal({StationJournalName(StationNumber{station}), LockScope::kNone, 0, kLargestJournal});
  return plan.Take();
}

namespace {

// Writes members to the archive, each as it is read.
class Members {
 public:
  Members(platform::ReaderLocks& locks, const LockWait& wait, std::int64_t modified, ArchiveOut& out, Backup& backup)
      : locks_(locks), wait_(wait), modified_(modified), out_(out), backup_(backup) {}

  // A file of the installation, read as the programs guard it; nothing
  // when it is not there, or went away before it was read.
  void Put(platform::FileSystem& files, const BackupFile& file, const std::string& table_bytes) {
    if (!files.Exists(file.name)) return;
    TarMember member;
    member.name = SpelledName(files, file.name);
    member.modified = modified_;
    std::uint64_t size = 0;
    bool started = false;
    const auto header = [&](std::uint64_t at_open) {
      out_.Write(TarHeader(member, size = at_open));
      started = true;
    };
    const auto bytes = [&](std::string_view part) { out_.Write(part); };
    try {
      // The table as read first, so that the archive holds the table its
      // plan came from.
      if (file.name == kFileTableName) {
        header(table_bytes.size());
        bytes(table_bytes);
      } else {
        StreamFileUnderLocks(files, locks_, file.name, file.record_length, file.reading, wait_, file.largest, header,
                             bytes);
      }
    } catch (const Error&) {
      // A journal whose save ended meanwhile is gone: nothing to keep.
      if (!started && !files.Exists(file.name)) return;
      throw;
    }
    End(member.name, size);
  }

  // Every file of every kept month, each whole.
  void PutKeptMonths(platform::FileSystem& files) {
    for (const KeptMonth& month : ListKeptMonths(files)) {
      const std::string folder = KeptMonthFolder(month.name);
      std::unique_ptr<platform::FileSystem> kept = files.Folder(folder);
      for (const KeptFile& file : KeptMonthFiles(*kept)) {
        TarMember member;
        member.content = kept->ReadText(file.name, file.largest);
        member.name = folder + "/" + SpelledName(*kept, file.name);
        member.modified = modified_;
        out_.Write(TarMemberBytes(member));
        backup_.members.push_back(member.name);
      }
    }
  }

 private:
  void End(const std::string& name, std::uint64_t size) {
    out_.Write(TarPadding(size));
    backup_.members.push_back(name);
  }

  platform::ReaderLocks& locks_;
  const LockWait& wait_;
  std::int64_t modified_;
  ArchiveOut& out_;
  Backup& backup_;
};

}  // namespace

Backup BackUpInstallation(platform::FileSystem& files, platform::ReaderLocks& locks, const LockWait& wait,
                          std::int64_t modified, ArchiveOut& out) {
  if (!files.Exists(kFileTableName))
    throw Error(std::string("there is no installation here: ") + kFileTableName + " is not there");
  const std::string table_bytes = files.ReadText(kFileTableName, kLargestFileTable);
  const BackupPlan plan = PlanBackup(ParseFileTable(table_bytes, true), files.CurrentDrive());
  Backup backup;
  backup.left_out = plan.left_out;
  Members members(locks, wait, modified, out, backup);
  for (const BackupFile& file : plan.files) members.Put(files, file, table_bytes);
  members.PutKeptMonths(files);
  for (const BackupFile& file : plan.journals) members.Put(files, file, table_bytes);
  out.Write(TarEnd());
  return backup;
}

namespace {

// Where a member goes: a file of the directory, or of a kept month's
// folder ("HISTORY/2026-01/QdP3.Trn": month "2026-01", file "QdP3.Trn").
struct MemberPlace {
  std::string month;   // empty: the directory
  std::string folder;  // the month's folder, "HISTORY/2026-01"; empty: the directory
  std::string file;
};

std::optional<MemberPlace> PlaceOf(const std::string& name) {
  if (name.find('/') == std::string::npos) return MemberPlace{"", "", name};
  const std::string head = std::string(kHistoryFolder) + "/";
  if (name.rfind(head, 0) != 0) return std::nullopt;
  const std::size_t slash = name.find('/', head.size());
  if (slash == std::string::npos) return std::nullopt;
  const std::string text = name.substr(head.size(), slash - head.size());
  const std::string file = name.substr(slash + 1);
  const std::optional<KeptMonthName> month = KeptMonthName::Parse(text);
  if (!month || month->Text() != text || file.find('/') != std::string::npos) return std::nullopt;
  return MemberPlace{text, KeptMonthFolder(*month), file};
}

}  // namespace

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
    const std::optional<MemberPlace> place = PlaceOf(member.name);
    if (!place || place->file == "." || place->file == "..")
      throw Error(shown + " names a path, not a file of the installation directory or of a month kept in " +
                  kHistoryFolder + "; nothing was restored");
    if (place->file.find(':') != std::string::npos)
      throw Error(shown + " names a drive; nothing was restored");
    std::string key;
    try {
      key = place->month + "/" + platform::ParseDosName(place->file, 'C').Key();
    } catch (const Error& bad) {
      throw Error(shown + " is not a file of an installation (" + bad.what() + "); nothing was restored");
    }
    if (!names.insert(key).second)
      throw Error(shown + " is in it twice; nothing was restored");
  }
  if (names.count("/" + platform::ParseDosName(kFileTableName, 'C').Key()) == 0)
    throw Error(std::string("the archive is not a backup of an installation: it holds no ") + kFileTableName +
                "; nothing was restored");
  return members;
}

void CheckMemberContents(const std::vector<TarMember>& members, char current_drive) {
  platform::MemoryFileSystem files(current_drive);
  for (char drive = 'A'; drive <= 'Z'; ++drive)
    if (drive != current_drive) files.Unmap(drive);
  for (const TarMember& member : members) {
    const MemberPlace place = *PlaceOf(member.name);
    if (place.month.empty()) {
      files.Bytes(member.name) = member.content;
      continue;
    }
    files.MakeFolder(place.folder);
    files.Folder(place.folder)->WriteNewFile(place.file, member.content);
  }
  check::Options options;
  options.patience_ms = 0;
  std::string faults;
  int count = 0;
  for (const check::Finding& finding : check::CheckFilesNoStationWrites(files, options).findings) {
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

RestorePlan PlanRestore(platform::FileSystem& files, const std::vector<TarMember>& members) {
  RestorePlan plan;
  std::set<std::string> keys;
  std::map<std::string, platform::FolderAddition> months;
  const std::vector<std::string> kept_there = files.Folders(kHistoryFolder);
  for (const TarMember& member : members) {
    const MemberPlace place = *PlaceOf(member.name);
    if (!place.month.empty()) {
      if (std::find(kept_there.begin(), kept_there.end(), place.month) != kept_there.end()) {
        if (plan.months_there.empty() || plan.months_there.back() != place.month)
          plan.months_there.push_back(place.month);
        continue;
      }
      platform::FolderAddition& month = months[place.month];
      month.folder = place.folder;
      month.files.push_back({place.file, member.content});
      continue;
    }
    keys.insert(platform::ParseDosName(member.name, files.CurrentDrive()).Key().substr(2));
    // A link or FIFO planted in the place of a file stops the restore.
    if (files.Exists(member.name) && !files.Size(member.name))
      throw Error(member.name + " in the directory is not a regular file; nothing was restored");
    plan.files.push_back({SpelledName(files, member.name), member.content});
  }
  for (auto& [name, month] : months) plan.months.push_back(std::move(month));
  for (int station = 1; station <= kHighestNetworkStation; ++station) {
    const std::string journal = StationJournalName(StationNumber{station});
    if (keys.count(journal) == 0 && files.Exists(journal)) plan.files.push_back({SpelledName(files, journal), {}});
  }
  // The file table first: a program that starts after a restore cut short
  // finds the installation, and finishes the restore.
  std::stable_partition(plan.files.begin(), plan.files.end(), [&](const platform::FileReplacement& file) {
    return platform::ParseDosName(file.entry, files.CurrentDrive()).Key() ==
           platform::ParseDosName(kFileTableName, files.CurrentDrive()).Key();
  });
  return plan;
}

}  // namespace qor
