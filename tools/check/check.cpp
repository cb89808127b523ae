#include "tools/check/check.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "base/record.h"
#include "base/sequential.h"
#include "base/text.h"
#include "filetable/file_table.h"
#include "history/kept_months.h"
#include "network/locked_reading.h"
#include "network/memory_reader_locks.h"
#include "network/record_journal.h"
#include "platform/installation_locks.h"
#include "platform/replace_together.h"
#include "records/catalogue.h"
#include "records/month_end_mark.h"
#include "records/stations.h"

namespace qor::check {

namespace {

// The file layer's refusal without its "File NAME on drive D: " head,
// which the report's own file column already says.
std::string Reason(const Error& error) {
  const std::string message = error.what();
  const std::string head = " on drive ";
  const std::size_t at = message.find(head);
  if (message.rfind("File ", 0) == 0 && at != std::string::npos && message.size() > at + head.size() + 3)
    return message.substr(at + head.size() + 3);
  return message;
}

class Checker {
 public:
  Checker(platform::FileSystem& files, platform::ReaderLocks& locks, const Options& options)
      : files_(files), locks_(locks), options_(options) {}

  Report Run() {
    std::optional<FileTable> table;
    for (const SharedFile& file : Catalogue()) CheckSharedFile(file, table);
    CheckStationJournals();
    CheckMonthEndMark();
    CheckHistory();
    return std::move(report_);
  }

 private:
  // ---- the report

  void Begin(const std::string& file) { report_.files.push_back({file, CheckedFile::State::kWhole}); }
  void Mark(CheckedFile::State state) { report_.files.back().state = state; }
  void Damage(std::optional<long> record, std::string item, std::string what) {
    report_.findings.push_back(
        {Finding::Kind::kDamage, report_.files.back().file, record, std::move(item), std::move(what)});
    Mark(CheckedFile::State::kDamaged);
  }
  void Damage(std::string what) { Damage(std::nullopt, "", std::move(what)); }
  void LockedOut() {
    report_.findings.push_back(
        {Finding::Kind::kLocked, report_.files.back().file, std::nullopt, "",
         "another station held its lock for " + std::to_string(options_.patience_ms / 1000) + " s; not checked"});
    // Damage found before the lock stopped the reading still counts.
    if (report_.files.back().state == CheckedFile::State::kWhole) Mark(CheckedFile::State::kLocked);
  }
  // A record a station kept writing while it was read again and again:
  // not checked, as a locked file is not.
  void KeptChanging(const RecordKeptChanging& changing) {
    report_.findings.push_back({Finding::Kind::kLocked, report_.files.back().file, changing.record(), "",
                                "kept changing while it was read again and again; not checked"});
    if (report_.files.back().state == CheckedFile::State::kWhole) Mark(CheckedFile::State::kLocked);
  }
  LockWait Wait() const { return {std::chrono::milliseconds(options_.patience_ms), options_.waiting}; }

  // ---- what every file goes through first

  // The file's size when it is there and a regular file; otherwise the
  // finding is made and nullopt returned. `absent_is_damage` false: a file
  // the installation need not have.
  std::optional<std::uint64_t> Present(const std::string& name, bool absent_is_damage = true) {
    bool exists = false;
    try {
      exists = files_.Exists(name);
      if (!exists && !options_.absent_files_are_fine) files_.HostPath(name);  // an unmapped drive says so
    } catch (const Error& unusable) {
      Damage(Reason(unusable));
      return std::nullopt;
    }
    if (!exists) {
      if (absent_is_damage && !options_.absent_files_are_fine)
        Damage("missing");
      else
        Mark(CheckedFile::State::kAbsent);
      return std::nullopt;
    }
    std::optional<std::uint64_t> size = files_.Size(name);
    if (!size) {
      try {
        files_.OpenRandom(name, 1, platform::Access::kRead);  // says what is there instead
        Damage("is not a regular file");
      } catch (const Error& refused) {
        Damage(Reason(refused));
      }
    }
    return size;
  }

  // A file past its largest sane size is not read: one truncate must not
  // make the checker take gigabytes.
  bool TooLarge(std::uint64_t size, std::uint64_t largest, const std::string& limit_source = "") {
    if (size <= largest) return false;
    Damage("is " + std::to_string(size) + " bytes, more than the " + std::to_string(largest) + " a file of its kind" +
           limit_source + " may hold; it is not read");
    return true;
  }

  std::optional<std::string> Text(const PlacedFile& placed) {
    const std::optional<std::uint64_t> size = Present(placed.name, placed.file->must_be_there);
    if (!size || TooLarge(*size, placed.largest)) return std::nullopt;
    if (*size == 0) {
      if (placed.file->empty_is_damage) Damage("empty");
      return std::nullopt;
    }
    try {
      return ReadTextUnderLocks(files_, locks_, placed.name, placed.file->guarded, Wait(), placed.largest);
    } catch (const LockStillHeld&) {
      LockedOut();
      return std::nullopt;
    } catch (const Error& unreadable) {
      Damage(Reason(unreadable));
      return std::nullopt;
    }
  }

  // Checks the size against the largest sane size, whether the file may be
  // empty, the record length and limit, then hands records 1 to the number the catalogue checks (as far
  // as the file has them) to the file's check.
  void Records(const PlacedFile& placed) {
    const SharedFile& file = *placed.file;
    const int length = placed.record_length;
    const std::optional<std::uint64_t> size = Present(placed.name, file.must_be_there);
    if (!size || TooLarge(*size, placed.largest, placed.limit_source)) return;
    if (*size == 0) {
      if (file.empty_is_damage) Damage("empty");  // a record file the installation must not hold empty
      return;
    }
    const auto whole = static_cast<long>(*size / static_cast<std::uint64_t>(length));
    const auto rest = static_cast<long>(*size % static_cast<std::uint64_t>(length));
    const long records = whole + (rest > 0 ? 1 : 0);
    if (rest > 0)
      Damage(records, "", "cut: it holds " + std::to_string(rest) + " of " + std::to_string(length) + " bytes");
    if (placed.record_limit > 0 && records > placed.record_limit)
      Damage("holds " + std::to_string(records) + " records, more than its record limit of " +
             std::to_string(placed.record_limit) + placed.limit_source);
    if (!file.check || file.records_checked <= 0) return;
    try {
      ReadRecordsUnderLocks(files_, locks_, placed.name, length, std::min(file.records_checked, records), file.guarded,
                            Wait(), [&](long record, const std::string& bytes) {
                              if (IsStationFile(file) && record == 1) NoteStationCount(bytes);
                              Found(file.check(placed.name, record, bytes));
                            });
    } catch (const LockStillHeld&) {
      LockedOut();
    } catch (const RecordKeptChanging& changing) {
      KeptChanging(changing);
    } catch (const Error& unreadable) {
      Damage(Reason(unreadable));
    }
  }

  void Found(ContentDamages found) {
    for (ContentDamage& damage : found) Damage(damage.record, std::move(damage.item), std::move(damage.what));
  }

  // ---- the shared files (records/catalogue.h)

  // The file table, once read, places the files of its rows; a row it
  // cannot place is named with the table.
  void CheckSharedFile(const SharedFile& file, std::optional<FileTable>& table) {
    std::optional<PlacedFile> placed;
    try {
      placed = Place(file, table ? &*table : nullptr);
    } catch (const Error&) {
      return;  // reported with the table
    }
    if (!placed) return;
    if (file.form == FileForm::kPresence) return CheckStandAloneMarker();
    Begin(placed->name);
    if (file.form == FileForm::kRecords) {
      return Records(*placed);
    }
    const std::optional<std::string> content = Text(*placed);
    if (!content) return;
    Found(file.check(placed->name, 0, *content));
    if (IsFileTable(file)) table = ParseFileTable(*content, true);
  }

  static bool IsStationFile(const SharedFile& file) {
    return file.name != nullptr && std::string_view(file.name) == kStationFileName;
  }

  // The count of record 1 of the station file, for the stand-alone marker.
  void NoteStationCount(const std::string& bytes) {
    try {
      stations_ = StationCountOf(DecodeStationCountRecord(bytes)).value_or(0);
    } catch (const DamagedRecord&) {
    }
  }

  // Whatever is there under the marker's name, in any case, makes every
  // station station 1: with more than one station only one program can
  // run at a time, and every other is refused.
  void CheckStandAloneMarker() {
    bool there = false;
    try {
      there = files_.Exists(kStandAloneMarker);
    } catch (const Error&) {
    }
    if (!there) return;
    Begin(kStandAloneMarker);
    const std::string path = files_.HostPath(kStandAloneMarker);
    const std::string entry = path.substr(path.rfind('/') + 1);
    const bool spelled_so = entry == kStandAloneMarker || entry.find(':') != std::string::npos;
    const std::string as = spelled_so ? "" : " (as \"" + QuoteForDisplay(entry) + "\")";
    const std::string rule = ": every station runs as station 1, so only one program of the installation runs at a time";
    if (!files_.Size(kStandAloneMarker))
      return Damage("is there" + as + ", not a regular file" + rule + "; remove it");
    if (stations_ > 1)
      return Damage("is there" + as + rule + ", though " + kStationFileName + " counts " + std::to_string(stations_) +
                    " stations; remove it unless the installation has one station");
    report_.notes.push_back(std::string(kStandAloneMarker) + as + " is there: the installation stands alone, as station 1");
  }

  // ---- the station journals of saves cut short

  // A journal is judged as the programs judge it: one they would complete
  // is whole, one they would refuse blocks that station's saves of several
  // records, and the finding says what helps. A cleared journal holds no
  // save and is left out, as one that is not there. Each is written only
  // by its own station, so it is read as it is.
  void CheckStationJournals() {
    for (int number = 1; number <= kHighestNetworkStation; ++number) {
      const StationNumber station{number};
      const std::string name = StationJournalName(station);
      const StationJournal judged = ReadStationJournal(files_, station);
      if (judged.state == StationJournal::State::kNone) continue;
      Begin(name);
      if (judged.state == StationJournal::State::kWaiting) continue;
      // The report's file column names the journal already.
      std::string why = Reason(Error(judged.fault));
      for (const std::string& head : {"Journal " + name + " is damaged: ", "Journal " + name + " "})
        if (why.rfind(head, 0) == 0) {
          why.erase(0, head.size());
          break;
        }
      Damage(why + "; it blocks the saves of several records on station " + std::to_string(station.number) + ": " +
             judged.advice);
    }
  }

  // ---- the month-end update under way or cut short

  // The next start of QMONTH finishes an update cut short; while the
  // update runs, its mark is there too.
  void CheckMonthEndMark() {
    std::optional<MonthEndMark> mark;
    try {
      mark = ReadMonthEndMark(files_);
    } catch (const Error& unreadable) {
      Begin(kMonthEndMarkName);
      Damage(Reason(unreadable));
      return;
    }
    if (!mark) return;
    const std::string begun = mark->station.empty() ? ""
                                                    : " (begun at station " + QuoteForDisplay(mark->station) + " on " +
                                                          QuoteForDisplay(mark->date) + " at " +
                                                          QuoteForDisplay(mark->time) + ")";
    report_.notes.push_back(std::string(kMonthEndMarkName) + ": a month-end update" + begun +
                            " is not finished, part of the month may be set to zero: unless QMONTH is updating now, "
                            "start QMONTH to finish it");
  }

  // ---- the months kept before the month-end updates (history/)

  void CheckHistory() {
    std::vector<std::string> folders;
    try {
      folders = files_.Folders(kHistoryFolder);
    } catch (const Error& unusable) {
      Begin(kHistoryFolder);
      Damage(std::string(unusable.what()) + ": the month-end update cannot keep the month, and so updates nothing");
      return;
    }
    for (const std::string& folder : folders)
      if (const std::optional<KeptMonthName> month = KeptMonthName::Parse(folder))
        CheckKeptMonth(KeptMonthFolder(*month));
    for (const UnfinishedKeeping& left : ListUnfinishedKeepings(files_)) {
      const std::string station = std::to_string(left.station);
      report_.notes.push_back(left.folder + " is a copy of the month that a month-end update " +
                              (left.station > 0 ? "at station " + station + " " : "") +
                              "did not finish (it was stopped on the way): it is no kept month, and may be removed" +
                              (left.station > 0 ? "; the next update at station " + station + " removes it" : ""));
    }
  }

  // A kept month is whole when its stamp, written last, is there; its
  // files are checked as the installation's are, each that it holds.
  void CheckKeptMonth(const std::string& folder) {
    std::unique_ptr<platform::FileSystem> month;
    try {
      month = files_.Folder(folder);
    } catch (const Error& unusable) {
      Begin(folder);
      return Damage(unusable.what());
    }
    CheckKeptStamp(*month, folder + "/" + kKeptStampName);
    if (!month->Exists(kFileTableName)) {
      Begin(folder + "/" + kFileTableName);
      return Damage("missing: a kept month holds the file table it was kept by");
    }
    const Report kept = CheckFilesNoStationWrites(*month, options_);
    const auto in_folder = [&](const std::string& file) { return folder + "/" + file.substr(file.find(':') + 1); };
    for (const CheckedFile& file : kept.files)
      if (file.state != CheckedFile::State::kAbsent) report_.files.push_back({in_folder(file.file), file.state});
    for (Finding finding : kept.findings) {
      finding.file = in_folder(finding.file);
      report_.findings.push_back(std::move(finding));
    }
  }

  void CheckKeptStamp(platform::FileSystem& month, const std::string& name) {
    Begin(name);
    std::string content;
    try {
      if (!month.Exists(kKeptStampName))
        return Damage("missing: it is written last, so the month was not kept whole");
      content = month.ReadText(kKeptStampName, kLargestKeptStamp);
    } catch (const Error& unreadable) {
      return Damage(Reason(unreadable));
    }
    SequentialReader reader(content, kKeptStampName);
    const auto item_like = [&](std::string_view form) {
      const std::optional<std::string> item = reader.Next();
      return item && reader.LastItemWasWhole() && IsClockText(*item, form);
    };
    const bool date = item_like("NN-NN-NNNN");
    const bool time = item_like("NN:NN:NN");
    if (!date || !time || reader.Next())
      Damage("not the date and the time the month was kept (\"MM-DD-YYYY\",\"HH:MM:SS\"): \"" +
             QuoteForDisplay(content) + "\"");
  }

  // Whether the text has the form, N a digit.
  static bool IsClockText(const std::string& text, std::string_view form) {
    if (text.size() != form.size()) return false;
    for (std::size_t i = 0; i < form.size(); ++i)
      if (form[i] == 'N' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != form[i]) return false;
    return true;
  }

  platform::FileSystem& files_;
  platform::ReaderLocks& locks_;
  const Options& options_;
  Report report_;
  int stations_ = 0;  // the count of record 1 of Qd2.Mas, when it is one
};

}  // namespace

// Goes by the findings, as a file has room for one state only: a file both damaged and locked is
// marked damaged, yet Locked still finds its lock.
bool Report::Damaged() const {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.kind == Finding::Kind::kDamage; });
}

bool Report::Locked() const {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.kind == Finding::Kind::kLocked; });
}

Report CheckInstallation(platform::FileSystem& files, platform::ReaderLocks& locks, const Options& options) {
  return Checker(files, locks, options).Run();
}

Report CheckFilesNoStationWrites(platform::FileSystem& files, Options options) {
  platform::LockTable no_station;
  MemoryReaderLocks unlocked(no_station, files.CurrentDrive());
  options.absent_files_are_fine = true;
  return CheckInstallation(files, unlocked, options);
}

namespace {

constexpr const char* kInstallation = "installation";

Report InstallationOnly(Finding::Kind kind, std::string what) {
  Report report;
  report.findings.push_back({kind, kInstallation, std::nullopt, "", std::move(what)});
  return report;
}

constexpr const char* kRestoring = "a restore is replacing its files; not checked: check again when it has ended";

// Finishes a restore cut short, as the next program start would; a note
// of what was done, or the report to give instead of a check.
std::optional<Report> FinishCutShortRestore(const std::string& directory, std::vector<std::string>& notes) {
  if (platform::ReplacementLeftIn(directory) == platform::LeftReplacement::kNone) return std::nullopt;
  try {
    platform::InstallationAlone alone(directory);
    if (!alone.held()) {
      if (alone.programs() == 0) return InstallationOnly(Finding::Kind::kLocked, kRestoring);
      return InstallationOnly(Finding::Kind::kDamage,
                              "a restore was cut short, part of its files replaced, while programs run there: leave "
                              "them, then check again or restore the archive again");
    }
    const int files = platform::FinishReplacement(directory);
    notes.push_back(files > 0 ? "a restore that was cut short is now complete: " + std::to_string(files) +
                                    (files == 1 ? " file" : " files") + " put in place"
                              : "the files of a restore that was cut short before it changed anything are removed");
  } catch (const Error& cannot) {
    return InstallationOnly(Finding::Kind::kDamage, "a restore was cut short, part of its files replaced, and cannot "
                                                    "be completed: " + std::string(cannot.what()));
  }
  return std::nullopt;
}

}  // namespace

Report CheckInstallationIn(const std::string& directory, platform::FileSystem& files, platform::ReaderLocks& locks,
                           const Options& options) {
  std::vector<std::string> notes;
  if (std::optional<Report> instead = FinishCutShortRestore(directory, notes)) return *instead;
  const platform::InstallationReading reading(directory);
  if (reading.restoring()) return InstallationOnly(Finding::Kind::kLocked, kRestoring);
  Report report = CheckInstallation(files, locks, options);
  if (const int programs = platform::ActivityIn(directory).programs; programs > 0)
    notes.push_back(std::to_string(programs) + (programs == 1 ? " program of the installation runs"
                                                               : " programs of the installation run") +
                    " there: what it is saving now is not yet in the files");
  report.notes.insert(report.notes.begin(), notes.begin(), notes.end());
  return report;
}

int ExitStatus(const Report& report) {
  // Damage is asked first, so a report with both damage and a lock gives 1.
  if (report.Damaged()) return 1;
  if (report.Locked()) return 3;
  return 0;
}

}  // namespace qor::check
