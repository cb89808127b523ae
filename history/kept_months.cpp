/*
 * Copies the shared files of the live month into a folder of their own under the history folder,
 * and lists and opens such folders again. KeepMonth reads everything into memory, writes it to a
 * temporary folder and renames that to the month's name, so a kept name appears only on a full
 * copy. The file table decides which files belong: it is read first, and its parsed rows give the
 * places of the rest. KeptMonthName turns folder names into months and back, which is how the
 * listings tell kept months from other folders. Live and kept months both come back as a
 * MonthOnFile, so a caller can read either the same way.
 */
#include "history/kept_months.h"

#include <algorithm>
#include <cctype>
#include <random>

#include "base/sequential.h"
#include "base/text.h"
#include "filetable/file_table.h"
#include "records/catalogue.h"

namespace qor {

namespace {

// Keepings of one month that may race to a name before one gives up.
constexpr int kMostTurnsTried = 100;

// Exactly `count` digits and nothing else. The callers rely on the bounded length too: it keeps
// the std::stoi that follows from overflowing.
bool Digits(std::string_view text, std::size_t count) {
  if (text.size() != count) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The month of the clock: MM-DD-YYYY.
KeptMonthName MonthOfClock(const std::string& date) {
  KeptMonthName name;
  // The size is tested first, as substr throws when it starts past the end. "01-31-2026" gives
  // month 1 and year 2026; the day is not looked at.
  if (date.size() == 10 && Digits(date.substr(0, 2), 2) && Digits(date.substr(6, 4), 4)) {
    name.month = std::stoi(date.substr(0, 2));
    name.year = std::stoi(date.substr(6, 4));
  }
  if (name.month < 1 || name.month > 12 || name.year < 1)
    throw Error("the clock's date \"" + QuoteForDisplay(date) + "\" names no month");
  return name;
}

// The first keeping of the month not among the folders.
KeptMonthName NextKeeping(KeptMonthName month, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    const std::optional<KeptMonthName> kept = KeptMonthName::Parse(folder);
    // Goes one past the highest turn and fills no gap: with 2026-01 and 2026-01-3 present the
    // result is turn 4, in whatever order the folders are listed.
    if (kept && kept->year == month.year && kept->month == month.month && kept->turn >= month.turn)
      month.turn = kept->turn + 1;
  }
  return month;
}

// KeptMonthName::Parse wants four digits at the start, so a name with this head is never taken for
// a kept month.
constexpr std::string_view kUnfinishedHead = ".keeping-";
constexpr std::string_view kStationHead = "station";

// A folder name no other keeping picks: ".keeping-2026-01-station2-" and
// six letters or digits. Its leading dot keeps it out of a plain listing.
std::string TemporaryFolder(const KeptMonthName& month, StationNumber station) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  // Both bounds are inclusive and sizeof counts the closing zero byte: 63 bytes, so the last
  // letter is at index 61.
  std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
  std::string name = std::string(kHistoryFolder) + "/" + std::string(kUnfinishedHead) + month.Text() + "-" +
                     std::string(kStationHead) + std::to_string(station.number) + "-";
  for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
  return name;
}

// The station of an unfinished keeping's name; 0 when it names none.
int StationOfUnfinished(std::string_view name) {
  // The 8 is the length of "2026-01-". This fixed offset holds because KeepMonth names the
  // temporary folder from the clock's month, before NextKeeping can give it a turn and so a longer
  // text.
  const std::size_t head = kUnfinishedHead.size() + 8;  // ".keeping-2026-01-"
  // The 2 stands for at least one digit and the dash after it. A shorter name is turned away
  // before substr could start past its end.
  if (name.size() < head + kStationHead.size() + 2 || name.substr(head, kStationHead.size()) != kStationHead) return 0;
  const std::string_view rest = name.substr(head + kStationHead.size());
  const std::size_t dash = rest.find('-');
  // One to three digits must stand before the dash: "station2-" has its dash at 1 and gives 2,
  // while "station-" and "station1234-" give 0.
  if (dash == std::string_view::npos || dash == 0 || dash > 3 || !Digits(rest.substr(0, dash), dash)) return 0;
  return std::stoi(std::string(rest.substr(0, dash)));
}

// The unfinished keepings of the station go: their keeping was killed, as
// no other keeping of the station can be under way. One that cannot be
// removed stays for the data checker to name.
void RemoveUnfinishedKeepings(platform::FileSystem& files, StationNumber station) {
  // Must run before KeepMonth makes its own temporary folder, which carries the same station
  // number and would be removed with the rest.
  for (const UnfinishedKeeping& left : ListUnfinishedKeepings(files)) {
    if (left.station != station.number) continue;
    try {
      files.RemoveFolder(left.folder);
    } catch (const Error&) {
    }
  }
}

// Date and time as two text items on one line; ReadStamp takes them back in this order.
std::string StampLine(platform::Clock& clock) {
  return SequentialWriter().Text(clock.Date()).Text(clock.Time()).EndLine().Content();
}

// A missing or unreadable stamp gives an empty KeptStamp instead of an error, so one bad folder
// does not stop ListKeptMonths or OpenKeptMonth. A stamp with only its date readable counts as
// unreadable too.
KeptStamp ReadStamp(platform::FileSystem& folder) {
  try {
    SequentialReader reader(folder.ReadText(kKeptStampName), kKeptStampName);
    KeptStamp stamp;
    stamp.date = reader.ReadText();
    stamp.time = reader.ReadText();
    return stamp;
  } catch (const Error&) {
    return {};
  }
}

// Writes the files into the new folder and names it; the folder's name.
std::string WriteKeeping(platform::FileSystem& files, const std::string& temporary, KeptMonthName month,
                         const std::vector<MonthFile>& month_files, const std::string& stamp) {
  std::unique_ptr<platform::FileSystem> folder = files.Folder(temporary);
  for (const MonthFile& file : month_files) folder->WriteNewFile(file.name, file.bytes);
  // Last: a folder with its stamp holds every file.
  folder->WriteNewFile(kKeptStampName, stamp);
  // Listed only now, after the files are written, so that keepings finished in the meantime are
  // counted.
  month = NextKeeping(month, files.Folders(kHistoryFolder));
  // The rename settles who gets a name, not the listing above: when it returns false, the next
  // turn is tried.
  for (int tried = 0; tried < kMostTurnsTried; ++tried, ++month.turn)
    if (files.RenameFolder(temporary, KeptMonthFolder(month))) return KeptMonthFolder(month);
  throw Error("no free name for the kept month after " + KeptMonthFolder(month));
}

}  // namespace

std::string KeptMonthName::Text() const {
  // Four digits for the year, as Parse reads them: the text names the
  // folder the name was read from.
  std::string text = std::to_string(year);
  // Year 26 becomes "0026". The size test also keeps the unsigned subtraction from wrapping for a
  // year of more than four digits.
  text.insert(0, text.size() < 4 ? 4 - text.size() : 0, '0');
  text += std::string("-") + (month < 10 ? "0" : "") + std::to_string(month);
  // The first keeping of a month has no suffix: "2026-01", then "2026-01-2".
  return turn > 1 ? text + "-" + std::to_string(turn) : text;
}

std::string KeptMonthFolder(const KeptMonthName& name) { return std::string(kHistoryFolder) + "/" + name.Text(); }

// The reverse of Text, and strict about it: each month and turn has one accepted spelling, so a
// parsed name written again gives the folder it came from.
std::optional<KeptMonthName> KeptMonthName::Parse(std::string_view text) {
  if (text.size() < 7 || !Digits(text.substr(0, 4), 4) || text[4] != '-' || !Digits(text.substr(5, 2), 2))
    return std::nullopt;
  KeptMonthName name;
  name.year = std::stoi(std::string(text.substr(0, 4)));
  name.month = std::stoi(std::string(text.substr(5, 2)));
  if (name.month < 1 || name.month > 12) return std::nullopt;
  if (text.size() == 7) return name;
  // At least 8 characters are left here, so substr(8) is at worst empty, as for "2026-01-", which
  // is refused below.
  const std::string_view turn = text.substr(8);
  if (text[7] != '-' || turn.empty() || turn.size() > 4 || !Digits(turn, turn.size()) || turn[0] == '0')
    return std::nullopt;
  name.turn = std::stoi(std::string(turn));
  // "2026-01-1" is refused, since the first keeping is written without a turn.
  if (name.turn < 2) return std::nullopt;
  return name;
}

// Works from the table alone and does not look whether the files exist; the callers do that. An
// empty result of Place leaves the file out.
std::vector<MonthFilePlace> MonthFilePlaces(const FileTable& table, char current_drive) {
  std::vector<MonthFilePlace> places;
  // Starts with the table's own name, so that no row can put a file over the table in the kept
  // folder.
  std::vector<std::pair<std::string, std::string>> kept_names = {{UpperCase(kFileTableName), kFileTableName}};
  for (const SharedFile& file : Catalogue()) {
    // The table is kept as read, before the files it names.
    if (!file.kept_with_month || IsFileTable(file)) continue;
    const std::optional<PlacedFile> placed = Place(file, &table);
    if (!placed) continue;
    // A kept month is one flat folder, so only the bare file name is used there. Two rows with the
    // same file name in different directories would therefore collide, which the loop below
    // refuses, ignoring case.
    const std::string name = platform::ParseDosName(placed->name, current_drive).FileName();
    const std::string where = file.InTable() ? "row " + std::to_string(file.row) + " of " + kFileTableName : name;
    for (const auto& [key, owner] : kept_names)
      if (key == UpperCase(name))
        throw Error(where + " names " + name + ", as " + owner +
                    " is named: a kept month holds one file of each name");
    kept_names.emplace_back(UpperCase(name), where);
    // A length of 0 marks a file without records; ReadMonthFiles chooses its way of reading by it.
    const int record_length = file.form == FileForm::kRecords ? placed->record_length : 0;
    places.push_back({placed->name, name, file.guarded, record_length, placed->largest});
  }
  return places;
}

std::vector<MonthFile> ReadMonthFiles(platform::FileSystem& files, platform::ReaderLocks& locks,
                                      const LockWait& wait) {
  // The table is the one file that must be there. It is also the first element of the result,
  // which KeepMonth relies on.
  if (!files.Exists(kFileTableName)) throw Error(std::string("File ") + kFileTableName + " Not Found");
  std::vector<MonthFile> month;
  // The table as it is read, so that the copy holds the table its rows came from.
  month.push_back(
      {kFileTableName, ReadTextUnderLocks(files, locks, kFileTableName, LockScope::kNone, wait, kLargestFileTable)});
  for (const MonthFilePlace& place : MonthFilePlaces(ParseFileTable(month.back().bytes, true), files.CurrentDrive())) {
    // A file the table names but the disk does not have is left out without an error.
    if (!files.Exists(place.live)) continue;
    month.push_back({place.kept, place.record_length > 0
                                     ? ReadFileUnderLocks(files, locks, place.live, place.record_length, place.reading,
                                                          wait, place.largest)
                                     : ReadTextUnderLocks(files, locks, place.live, place.reading, wait, place.largest)});
  }
  return month;
}

std::vector<KeptFile> KeptMonthFiles(platform::FileSystem& month) {
  std::vector<KeptFile> kept = {{kKeptStampName, kLargestKeptStamp}, {kFileTableName, kLargestFileTable}};
  // The month's own copy of the table is used, not the live one, whose rows may have changed
  // since.
  const FileTable table = ParseFileTable(month.ReadText(kFileTableName, kLargestFileTable), true);
  for (const MonthFilePlace& place : MonthFilePlaces(table, month.CurrentDrive()))
    if (month.Exists(place.kept)) kept.push_back({place.kept, place.largest});
  return kept;
}

// An Error does not leave this method: it comes back as the outcome's text, with an empty folder
// name.
KeepingOutcome KeepMonth(platform::FileSystem& files, platform::ReaderLocks& locks, const LockWait& wait,
                         platform::Clock& clock, StationNumber station) {
  std::string temporary;
  try {
    // The clock and all the live files are read before any folder is made, so a failure there
    // leaves the history folder as it was.
    const KeptMonthName month = MonthOfClock(clock.Date());
    const std::vector<MonthFile> month_files = ReadMonthFiles(files, locks, wait);
    const std::string stamp = StampLine(clock);
    files.MakeFolder(kHistoryFolder);
    RemoveUnfinishedKeepings(files, station);
    do temporary = TemporaryFolder(month, station);
    while (!files.MakeFolder(temporary));
    const std::string folder = WriteKeeping(files, temporary, month, month_files, stamp);
    // These bytes were already parsed the same way in ReadMonthFiles, so a damaged table fails
    // there and not here, after the rename.
    return {folder, "", ParseFileTable(month_files.front().bytes, true)};
  } catch (const Error& failure) {
    std::string error = std::string("the month was not kept in ") + kHistoryFolder + ": " + failure.what();
    // Still empty when the failure came before a temporary name was picked; then there is nothing
    // to remove.
    if (!temporary.empty()) {
      try {
        files.RemoveFolder(temporary);
      } catch (const Error& left) {
        error += "; the unfinished copy " + temporary + " is left behind (" + left.what() +
                 "): the next keeping at this station removes it";
      }
    }
    return {"", error, {}};
  }
}

std::vector<KeptMonth> ListKeptMonths(platform::FileSystem& files) {
  std::vector<KeptMonth> months;
  for (const std::string& folder : files.Folders(kHistoryFolder))
    if (const std::optional<KeptMonthName> name = KeptMonthName::Parse(folder))
      months.push_back({*name, ReadStamp(*files.Folder(KeptMonthFolder(*name)))});
  std::sort(months.begin(), months.end(), [](const KeptMonth& a, const KeptMonth& b) { return a.name < b.name; });
  return months;
}

// A folder with the unfinished head but no readable station is listed as well, with station 0.
std::vector<UnfinishedKeeping> ListUnfinishedKeepings(platform::FileSystem& files) {
  std::vector<UnfinishedKeeping> left;
  for (const std::string& folder : files.Folders(kHistoryFolder))
    if (folder.rfind(kUnfinishedHead, 0) == 0)
      left.push_back({std::string(kHistoryFolder) + "/" + folder, StationOfUnfinished(folder)});
  return left;
}

MonthOnFile OpenKeptMonth(platform::FileSystem& files, std::string_view month) {
  const std::optional<KeptMonthName> name = KeptMonthName::Parse(month);
  const std::vector<std::string> folders = files.Folders(kHistoryFolder);
  // The text has to parse and its folder has to be in the listing before it becomes part of a
  // path.
  if (!name || std::find(folders.begin(), folders.end(), name->Text()) == folders.end())
    throw Error("no month \"" + QuoteForDisplay(month) + "\" is kept in " + kHistoryFolder);
  MonthOnFile kept{files.Folder(KeptMonthFolder(*name)), {}, {}};
  if (!kept.files->Exists(kFileTableName))
    throw Error(KeptMonthFolder(*name) + " holds no " + kFileTableName + ": it is no kept month");
  kept.table = ParseFileTable(kept.files->ReadText(kFileTableName), true);
  kept.kept = ReadStamp(*kept.files);
  return kept;
}

// Takes the same files by the same reading as KeepMonth, but into memory under their bare names,
// so later changes to the live files do not show in it. The stamp stays empty, as nothing was
// kept.
MonthOnFile ReadLiveMonth(platform::FileSystem& files, platform::ReaderLocks& locks, const LockWait& wait) {
  auto memory =
      std::make_unique<platform::MemoryFileSystem>(files.CurrentDrive(), platform::MemoryFileSystem::Drives::kAllInOne);
  for (const MonthFile& file : ReadMonthFiles(files, locks, wait)) memory->WriteNewFile(file.name, file.bytes);
  MonthOnFile live{std::move(memory), {}, {}};
  // Read through live.files, because `memory` gave up its pointer in the move above.
  live.table = ParseFileTable(live.files->ReadText(kFileTableName), true);
  return live;
}

}  // namespace qor
