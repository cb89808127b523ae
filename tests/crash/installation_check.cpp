/*
 * Reads an installation directory into maps from upper-case file name to bytes, and compares such
 * maps with each other and with the catalogue's rules. Directories are touched only while a
 * snapshot or history is taken, leftovers are looked for, or a tree is copied or removed; the
 * other checks work on bytes in memory. The catalogue names the shared files and the snapshot's
 * own file table places them, so a check depends on which snapshot supplies the table. Faults come
 * back as lines of text, and an empty list means none was found.
 */
#include "tests/crash/installation_check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "base/errors.h"
#include "base/text.h"
#include "filetable/file_table.h"
#include "network/record_journal.h"
#include "platform/files.h"
#include "records/catalogue.h"
#include "records/month_end_mark.h"

namespace qor::crash {

namespace fs = std::filesystem;

namespace {

// Searching backwards from position 0 can match only at the start, so this is a prefix test:
// "qjournal.3" passes, "QJOURNAL" without its dot does not.
bool IsJournal(const std::string& name) { return UpperCase(name).rfind("QJOURNAL.", 0) == 0; }

// A station journal, or the month-end update's mark: a save under way.
bool MarksASaveUnderWay(const std::string& name) { return IsJournal(name) || UpperCase(name) == UpperCase(kMonthEndMarkName); }

// Binary mode keeps CR LF as stored. A file that cannot be opened reads as empty, just like a file
// of no bytes.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Whether a journal holds a save (or is damaged).
bool HoldsSave(const fs::path& journal) {
  try {
    return !DecodeJournal(ReadBytes(journal), journal.filename().string()).records.empty();
  } catch (const Error&) {
    // Damage counts as a save, so a journal that cannot be decoded is reported rather than passed
    // over as cleared.
    return true;
  }
}

// The name part of "C:QdP1.Mas", upper case.
std::string FileKey(const std::string& dos_name) {
  std::size_t colon = dos_name.find(':');
  return UpperCase(colon == std::string::npos ? dos_name : dos_name.substr(colon + 1));
}

// The pointer leads into the snapshot and is good only while that snapshot lives unchanged.
const std::string* Find(const Snapshot& files, const std::string& dos_name) {
  auto found = files.find(FileKey(dos_name));
  return found == files.end() ? nullptr : &found->second;
}

// A missing table and one that does not parse give the same empty result.
std::optional<FileTable> TableOf(const Snapshot& files) {
  const std::string* table = Find(files, kFileTableName);
  if (!table) return std::nullopt;
  try {
    return ParseFileTable(*table, false);
  } catch (const Error&) {
    return std::nullopt;
  }
}

// The catalogue's files as the snapshot's file table places them, by
// upper-case name; without a table, those of fixed name.
std::map<std::string, PlacedFile> PlacedFiles(const Snapshot& files) {
  const std::optional<FileTable> table = TableOf(files);
  std::map<std::string, PlacedFile> placed;
  for (const SharedFile& file : Catalogue()) {
    try {
      // The try stands inside the loop, so a row that throws drops only its own file and the rest
      // are still placed.
      if (std::optional<PlacedFile> at = Place(file, table ? &*table : nullptr)) placed[FileKey(at->name)] = *at;
    } catch (const Error&) {
      // a damaged row: the table's own check names it
    }
  }
  return placed;
}

// A part that is absent goes with its colon: record 3, item "date" and what "bad" in file F give
// "F: record 3: date: bad", and without record and item "F: bad".
std::string FaultLine(const std::string& file, const ContentDamage& damage) {
  return file + ": " + (damage.record ? "record " + std::to_string(*damage.record) + ": " : "") +
         (damage.item.empty() ? "" : damage.item + ": ") + damage.what;
}

// Each record of a record file through its check.
void CheckEach(const PlacedFile& placed, const std::string& bytes, std::vector<std::string>& faults) {
  const auto length = static_cast<std::size_t>(placed.record_length);
  // A length of zero would divide by zero in the next test.
  if (length == 0) return;
  if (bytes.size() % length != 0)
    faults.push_back(placed.name + ": " + std::to_string(bytes.size()) + " bytes, not whole records of " +
                     std::to_string(length));
  // Records count from 1. With length 128 and 300 bytes, record 3 starts at 256 and its 44 bytes
  // still go to the check, besides the fault for the odd size.
  for (long record = 1; static_cast<std::size_t>(record - 1) * length < bytes.size(); ++record)
    for (const ContentDamage& damage :
         placed.file->check(placed.name, record, bytes.substr(static_cast<std::size_t>(record - 1) * length, length)))
      faults.push_back(FaultLine(placed.name, damage));
}

}  // namespace

Snapshot TakeSnapshot(const std::string& directory) {
  Snapshot files;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    // Subdirectories such as HISTORY fall out here because they are not regular files; TakeHistory
    // reads that one.
    if (name.empty() || name[0] == '.' || MarksASaveUnderWay(name) || !entry.is_regular_file()) continue;
    files[UpperCase(name)] = ReadBytes(entry.path());
  }
  return files;
}

std::map<std::string, int> RecordLengths(const Snapshot& files) {
  std::map<std::string, int> lengths;
  for (const auto& [key, placed] : PlacedFiles(files))
    if (placed.file->form == FileForm::kRecords) lengths[key] = placed.record_length;
  return lengths;
}

History TakeHistory(const std::string& directory) {
  History history;
  const fs::path folder = fs::path(directory) / "HISTORY";
  if (!fs::is_directory(folder)) return history;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name[0] == '.') {
      history.unfinished.push_back(name);
      continue;
    }
    // Taking the reference creates the entry, so a month folder without files still counts as
    // kept.
    Snapshot& files = history.kept[name];
    for (const fs::directory_entry& file : fs::directory_iterator(entry.path()))
      files[UpperCase(file.path().filename().string())] = ReadBytes(file.path());
  }
  // Directory order is unspecified, and History's equality compares this list in order.
  std::sort(history.unfinished.begin(), history.unfinished.end());
  return history;
}

std::vector<std::string> KeptMonthFaults(const std::string& month, const Snapshot& kept, const Snapshot& before) {
  std::vector<std::string> faults;
  std::set<std::string> of_the_month;
  for (const auto& [key, placed] : PlacedFiles(before))
    if (placed.file->kept_with_month) of_the_month.insert(key);
  for (const std::string& name : of_the_month) {
    const std::string* was = Find(before, name);
    const std::string* copy = Find(kept, name);
    if (was && !copy) faults.push_back("HISTORY/" + month + " lacks " + name);
    // A copy of a month's file that `before` does not have is a fault as well.
    if (copy && (!was || *copy != *was)) faults.push_back("HISTORY/" + month + "/" + name + " is not the month's file");
  }
  for (const auto& [name, bytes] : kept)
    if (!of_the_month.count(name) && name != "KEPT.TXT") faults.push_back("HISTORY/" + month + " holds " + name);
  const std::string* stamp = Find(kept, "KEPT.TXT");
  // The size test comes first because size() - 2 would wrap on a shorter stamp. A bare line end is
  // not enough: at least two bytes must precede it.
  if (!stamp || stamp->size() < 4 || stamp->substr(stamp->size() - 2) != "\r\n")
    faults.push_back("HISTORY/" + month + " has no whole KEPT.TXT");
  return faults;
}

std::vector<std::string> LeftOvers(const std::string& directory) {
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    // A journal cleared after its save is kept for the next one.
    const bool under_way = MarksASaveUnderWay(name) && (!IsJournal(name) || HoldsSave(entry.path()));
    if (name.rfind(".tmp.", 0) == 0 || under_way) left.push_back(name);
  }
  std::sort(left.begin(), left.end());
  return left;
}

bool JournalHoldsSave(const std::string& directory, int station) {
  const fs::path journal = fs::path(directory) / StationJournalName(StationNumber{station});
  return fs::exists(journal) && HoldsSave(journal);
}

std::vector<std::string> DecodeFaults(const Snapshot& files) {
  // Without a table only files of fixed name could be placed, so the check ends here instead of
  // passing over the others.
  if (!TableOf(files)) return {"Qd1.Mas: missing or cannot be read"};
  std::vector<std::string> faults;
  for (const auto& [key, placed] : PlacedFiles(files)) {
    const std::string* bytes = Find(files, placed.name);
    // A catalogue file absent from the snapshot is no fault here.
    if (!bytes || !placed.file->check) continue;
    if (placed.file->form == FileForm::kRecords) {
      CheckEach(placed, *bytes, faults);
      continue;
    }
    for (const ContentDamage& damage : placed.file->check(placed.name, 0, *bytes))
      faults.push_back(FaultLine(placed.name, damage));
  }
  return faults;
}

std::vector<std::string> NeitherOldNorNew(const Snapshot& before, const Snapshot& after, const Snapshot& now) {
  std::vector<std::string> faults;
  // Lengths come from the file table in `after`, also for judging the old bytes.
  std::map<std::string, int> lengths = RecordLengths(after);
  std::set<std::string> names;
  // The union of names brings in files that vanished or appeared.
  for (const Snapshot* files : {&before, &after, &now})
    for (const auto& [name, bytes] : *files) names.insert(name);
  for (const std::string& name : names) {
    // An absent file is nullopt, distinct from an empty one, so a file missing now is fine if it
    // was missing before or after.
    auto content = [&](const Snapshot& files) -> std::optional<std::string> {
      auto found = files.find(name);
      if (found == files.end()) return std::nullopt;
      return found->second;
    };
    std::optional<std::string> old_bytes = content(before), new_bytes = content(after), now_bytes = content(now);
    if (now_bytes == old_bytes || now_bytes == new_bytes) continue;
    auto length = lengths.find(name);
    // Without a record length, or with the file gone, there is nothing finer to compare.
    if (length == lengths.end() || !now_bytes) {
      faults.push_back(name + " holds neither its old nor its new content");
      continue;
    }
    // A record file: record by record, a record past the end being zeros.
    const std::size_t n = static_cast<std::size_t>(length->second);
    auto record = [&](const std::optional<std::string>& bytes, std::size_t r) {
      // The bounds test keeps substr from throwing past the end.
      std::string part = bytes && r * n < bytes->size() ? bytes->substr(r * n, n) : "";
      part.resize(n, '\0');
      return part;
    };
    // The longest version sets the count. With n = 128 and sizes 256 old, 384 new and 300 now,
    // three records are compared; the third is 44 bytes padded with 84 zeros, and must equal the
    // new record or all zeros.
    std::size_t records = std::max({old_bytes ? old_bytes->size() : 0, new_bytes ? new_bytes->size() : 0,
                                    now_bytes->size()}) / n;
    for (std::size_t r = 0; r < records; ++r) {
      std::string is = record(now_bytes, r);
      if (is != record(old_bytes, r) && is != record(new_bytes, r))
        faults.push_back(name + " record " + std::to_string(r + 1) + " holds neither its old nor its new bytes");
    }
  }
  return faults;
}

// Not symmetric: a file only in `expected` is listed by its plain name, one only in `now` with "
// (new)".
std::vector<std::string> Differences(const Snapshot& expected, const Snapshot& now) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : expected) {
    auto found = now.find(name);
    if (found == now.end() || found->second != bytes) names.push_back(name);
  }
  for (const auto& [name, bytes] : now)
    if (!expected.count(name)) names.push_back(name + " (new)");
  return names;
}

// Files already in `to` but not in `from` stay, so an exact copy needs RemoveDirectory first.
void CopyDirectory(const std::string& from, const std::string& to) {
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The error_code form reports failure without throwing, and a directory that does not exist is no
// error, so this can precede the first copy.
void RemoveDirectory(const std::string& directory) {
  std::error_code ignored;
  fs::remove_all(directory, ignored);
}

}  // namespace qor::crash
