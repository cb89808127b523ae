#pragma once
// The months kept. Before the month-end update sets the month's figures
// to zero, the files the department sales reports are made of are copied
// whole into a folder of HISTORY/ in the installation, one folder for each
// update: "HISTORY/2026-01", and "HISTORY/2026-01-2" for a further update
// in the same month. A kept month is written under a temporary name and
// renamed once every file is in and flushed, so it is there whole or not
// at all; it is read back as the reports read the live files.
// docs/formats.md, "Kept months".

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/station.h"
#include "filetable/file_table.h"
#include "network/locked_reading.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/record_locks.h"

namespace qor {

inline constexpr const char* kHistoryFolder = "HISTORY";
// What a kept month says about itself: one line with the date and the
// time of the clock when it was kept.
inline constexpr const char* kKeptStampName = "KEPT.TXT";
// A stamp is one short line.
inline constexpr std::uint64_t kLargestKeptStamp = 1024;

// A kept month's folder: the month of the clock when it was kept, and
// which keeping of that month it is (1 "2026-01", 2 "2026-01-2", ...).
struct KeptMonthName {
  int year = 0;
  int month = 0;
  int turn = 1;
  std::string Text() const;
  // The name a folder's name is, or nothing: "2026-1", "2026-01-1" and
  // the temporary names of unfinished keepings are none.
  static std::optional<KeptMonthName> Parse(std::string_view text);
  auto operator<=>(const KeptMonthName&) const = default;
};

// The folder of a kept month in the installation: "HISTORY/2026-01-2".
std::string KeptMonthFolder(const KeptMonthName& name);

// When a month was kept, as the clock gave it.
struct KeptStamp {
  std::string date;  // MM-DD-YYYY
  std::string time;  // HH:MM:SS
};

// One file of a month: its bytes as read, under the name a kept month
// gives it (the file table's spelling, without the drive: "QdP3.Trn").
struct MonthFile {
  std::string name;
  std::string bytes;
};

// Where one of the files a month is kept from lives, and how it is read:
// its live name ("C:QdP3.Trn"), the name a kept month gives it
// ("QdP3.Trn"), how the programs guard it, its record length (0 for a
// text file) and its largest sane size.
struct MonthFilePlace {
  std::string live;
  std::string kept;
  LockScope reading = LockScope::kNone;
  int record_length = 0;
  std::uint64_t largest = 0;
};
// The files the catalogue has a kept month keep (records/catalogue.h), in
// its order: the company file and the price list, department, cash and
// accrual sales files of rows 3, 13, 18 and 20 (the table itself is kept
// too, as read, before them). Error naming the row when a row is
// damaged or names a file a kept month holds under another's name.
std::vector<MonthFilePlace> MonthFilePlaces(const FileTable& table, char current_drive);

// The files the department sales reports are made of, read now as the
// programs guard them (network/locked_reading.h): the file table
// "Qd1.Mas", then the files of MonthFilePlaces, each whole. A file
// that is not there is left out, as the reports read it as empty.
// Error naming the file or the row at fault; LockStillHeld when
// a station keeps a record locked past the wait.
std::vector<MonthFile> ReadMonthFiles(platform::FileSystem& files, platform::ReaderLocks& locks,
                                      const LockWait& wait);

// What keeping the month came to.
struct KeepingOutcome {
  std::string folder;  // "HISTORY/2026-01-2" when kept
  std::string error;   // why it was not, naming the file at fault; empty when kept
  FileTable table;     // the file table the month was kept by, when kept
  bool Kept() const { return error.empty(); }
};

// Keeps the month before its figures go: ReadMonthFiles, then each file
// and the stamp written new into a folder of HISTORY/ under a temporary
// name, flushed, and the folder renamed to the month of the clock, or to
// its next keeping when the month was kept before. Whole or not at all: on
// a failure the temporary folder is removed again, and the outcome says
// why. Nothing of the installation's own files is written.
// The temporary name carries the station, and the unfinished keepings of
// the station, left by a keeping killed on the way, are removed first:
// one program runs on a station at a time, so no keeping of the station
// is under way but this one.
KeepingOutcome KeepMonth(platform::FileSystem& files, platform::ReaderLocks& locks, const LockWait& wait,
                         platform::Clock& clock, StationNumber station);

// A folder of HISTORY/ that a keeping killed on the way left behind
// (".keeping-2026-01-station2-Ab3xZ9"): no kept month, never listed.
struct UnfinishedKeeping {
  std::string folder;  // "HISTORY/.keeping-2026-01-station2-Ab3xZ9"
  int station = 0;     // the station that kept it; 0 when its name does not say
};
std::vector<UnfinishedKeeping> ListUnfinishedKeepings(platform::FileSystem& files);

struct KeptMonth {
  KeptMonthName name;
  KeptStamp kept;  // empty texts when its stamp cannot be read
};

// The kept months of the installation, oldest first.
std::vector<KeptMonth> ListKeptMonths(platform::FileSystem& files);

// A month's files, ready for the readers of the live files.
struct MonthOnFile {
  std::unique_ptr<platform::FileSystem> files;  // every drive letter finds the month's files
  FileTable table;                               // its "Qd1.Mas", descriptions kept
  KeptStamp kept;                                // when it was kept; empty texts for the live files
};

// The files a kept month (the files of its folder) holds, each with its
// largest sane size: its stamp, its file table, and those of
// MonthFilePlaces of its table that it has. Error when its file
// table is not there or is damaged.
struct KeptFile {
  std::string name;
  std::uint64_t largest = 0;
};
std::vector<KeptFile> KeptMonthFiles(platform::FileSystem& month);

// A kept month by its name ("2026-01-2"); Error when there is
// none of that name or its file table is not there.
MonthOnFile OpenKeptMonth(platform::FileSystem& files, std::string_view month);

// The live files as ReadMonthFiles reads them, held in memory: nothing of
// the installation is written.
MonthOnFile ReadLiveMonth(platform::FileSystem& files, platform::ReaderLocks& locks, const LockWait& wait);

}  // namespace qor
