/*
 * Keeps one constant table of the shared files and the functions its rows point to. A caller walks
 * Catalogue() or looks a row up, has Place() work out the file's name, sizes and limit, and hands
 * the content to the row's check: a text file whole, a record file one record at a time. The
 * checks share no state and give back what they find as a list, empty when nothing is wrong. The
 * record checks that go through Decoded turn a decoder's exception into a finding, so one damaged
 * record does not end the caller's walk.
 */
#include "records/catalogue.h"

#include <functional>

#include "base/errors.h"
#include "base/record.h"
#include "base/sequential.h"
#include "base/text.h"
#include "filetable/file_table.h"
#include "platform/files.h"
#include "records/category_sales.h"
#include "records/company.h"
#include "records/departments.h"
#include "records/key_tables.h"
#include "records/operators.h"
#include "records/password_levels.h"
#include "records/price_changes.h"
#include "records/price_list.h"
#include "records/stations.h"

namespace qor {

namespace {


// Seven fields to a row, read as one flat run. Counted from 0, field n belongs to row n / 7 + 1.
constexpr int kFileTableFields = kFileTableRows * 7;
// Record 1 and one record for each of at most 20 stations.
constexpr long kStationRecordLimit = 1 + kHighestNetworkStation;

// Takes digits alone: an empty text, a sign, a blank or a decimal point all fail. It does not
// bound the number's size, so a caller that converts the text must limit its length first, as
// Place does.
bool IsDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Builds the place a finding names, so Item("row", 13) gives "row 13". The catalogue's tests
// compare these texts exactly.
std::string Item(const char* what, long number) { return std::string(what) + " " + std::to_string(number); }

// A record decoded by `decode`, which adds what it finds wrong; a record
// that does not decode is named by its item and byte.
ContentDamages Decoded(long record, const std::function<void(ContentDamages&)>& decode) {
  // Declared outside the try, so that findings added before a decoder throws are kept.
  ContentDamages found;
  try {
    decode(found);
  } catch (const DamagedRecord& damaged) {
    // Item 0 means the damage belongs to no single item, so the finding names the record alone and
    // takes the exception's whole message. Otherwise the finding is put together from the place:
    // item 2 and byte 3 give "item 2" and "a text runs past the record at byte 3".
    const DamagedRecord::Place& place = damaged.Where();
    if (place.item == 0)
      found.push_back({record, "", damaged.what()});
    else
      found.push_back({record, Item("item", place.item), place.why + " at byte " + std::to_string(place.byte)});
  }
  return found;
}

// ---- the start-up files

ContentDamages CheckFileTable(const std::string&, long, const std::string& content) {
  ContentDamages found;
  SequentialReader reader(content, kFileTableName);
  int fields = 0;
  // The count is tested before Next(), so a full table leaves the loop without taking an item
  // more. The Next() after the loop can then tell whether anything follows the last field.
  for (; fields < kFileTableFields && reader.Next(); ++fields) {
    // Rows are named from 1 but fields from 0: the item counted as 9 is field 2 of row 2.
    if (!reader.LastItemWasWhole())
      found.push_back({std::nullopt, Item("row", fields / 7 + 1),
                       "field " + std::to_string(fields % 7) + " is not a whole quoted text"});
  }
  if (fields < kFileTableFields)
    found.push_back({std::nullopt, "",
                     "ends after " + std::to_string(fields) + " of its " + std::to_string(kFileTableFields) +
                         " fields; the programs read the rest as empty"});
  if (reader.Next())
    found.push_back({std::nullopt, "", "holds more than its " + std::to_string(kFileTableFields) + " fields"});

  // The second pass judges whole rows instead of single texts. FileParameters throws for a row it
  // cannot accept; catching that inside the loop lets the rows after it be judged too.
  const FileTable table = ParseFileTable(content, true);
  for (int row = 1; row <= kFileTableRows; ++row) {
    try {
      FileParameters(table, row);
    } catch (const Error& bad) {
      found.push_back({std::nullopt, Item("row", row), bad.what()});
    }
    // Checked here because Place does not refuse a limit that is not a number: it reads it as 0,
    // no limit. An empty limit is allowed and means the same.
    const std::string& limit = table.fields[row][file_column::kRecordLimit];
    if (!limit.empty() && !IsDigits(limit))
      found.push_back({std::nullopt, Item("row", row),
                       "the record limit \"" + QuoteForDisplay(limit) + "\" is not a whole number"});
  }
  return found;
}

// Each item is judged by itself, so a bad count does not hide a password that is too long. The
// count is quoted in its finding, but for a password only the broken rule is told, never its text.
void CheckStationCount(const StationCountRecord& count, ContentDamages& found) {
  const std::optional<int> stations = StationCountOf(count);
  if (!stations || *stations < 1 || *stations > kHighestNetworkStation)
    found.push_back({1, "item 1", "the number of stations \"" + QuoteForDisplay(count.stations) + "\" is not 1 to 20"});
  if (count.manager_password.size() > kPasswordLength)
    found.push_back({1, "item 2", "the manager password is longer than 8 characters"});
  if (count.comptroller_password.size() > kPasswordLength)
    found.push_back({1, "item 3", "the comptroller password is longer than 8 characters"});
}

ContentDamages CheckStationRecord(const std::string&, long record, const std::string& bytes) {
  return Decoded(record, [&](ContentDamages& found) {
    // Record 1 has a layout of its own, with the count and two passwords. Record n after it
    // belongs to station n - 1, so record 3 holds the devices of station 2.
    if (record == 1) return CheckStationCount(DecodeStationCountRecord(bytes), found);
    const StationNumber station{static_cast<int>(record - 1)};
    const StationDevicesRecord devices = DecodeStationDevicesRecord(bytes, station);
    for (int port = 1; port <= kStationPorts; ++port) {
      // Ports are numbered from 1 and the array from 0. The code is trimmed first, so a port with
      // nothing but blanks counts as having no device and is no damage.
      const std::string code = Trimmed(devices.item[port - 1]);
      if (!code.empty() && !IsDigits(code))
        found.push_back({record, Item("item", port),
                         "the device code \"" + QuoteForDisplay(code) + "\" of station " +
                             std::to_string(station.number) + " is not a number"});
    }
  });
}

// The parser gives up at the first thing it cannot read, so there is at most one finding, with no
// record or item.
ContentDamages CheckKeyTables(const std::string&, long, const std::string& content) {
  try {
    ParseKeyTables(content, kKeyTablesFileName);
    return {};
  } catch (const Error& bad) {
    std::string what = bad.what();
    const std::string head = std::string(kKeyTablesFileName) + ": ";
    // Searching from position 0 backwards matches the file's name only at the very start of the
    // message. It is cut off there because a finding does not name its file; a message that starts
    // otherwise is kept whole.
    if (what.rfind(head, 0) == 0) what.erase(0, head.size());
    return {{std::nullopt, "", what}};
  }
}

ContentDamages CheckPasswordLevels(const std::string&, long record, const std::string& bytes) {
  ContentDamages found;
  const PasswordLevels levels = DecodePasswordLevelsRecord(bytes);
  for (int menu = 1; menu <= kMenus; ++menu)
    for (int entry = 1; entry <= kEntriesPerMenu; ++entry) {
      // Menus and entries both count from 1. Each level outside 0 to 3 gets its own finding, so
      // one record can give many.
      const int level = levels.Of(menu, entry);
      if (level < 0 || level > 3)
        found.push_back({record, "menu " + std::to_string(menu) + " entry " + std::to_string(entry),
                         "the level " + std::to_string(level) + " is not 0 to 3"});
    }
  return found;
}

// Reads the content twice: the reader counts the items present, and the parser tells which fields
// are damaged and how many items are left over. The count stops at one more than the fields, as
// the exact surplus comes from the parser.
ContentDamages CheckCompany(const std::string&, long, const std::string& content) {
  ContentDamages found;
  SequentialReader reader(content, kCompanyFileName);
  int items = 0;
  while (items <= kCompanyFieldCount && reader.Next()) ++items;
  const CheckedCompanyFile read = ParseCheckedCompanyFile(content);
  // A field beyond the items present is passed over here, since it is missing, not badly quoted.
  // The finding for missing fields covers it: a file that ends after 3 items is reported from
  // field 4 on.
  for (int field : read.damage.fields)
    if (field <= items)
      found.push_back({std::nullopt, Item("field", field),
                       "not a whole quoted text: a quote that does not close, something after the closing quote, "
                       "or a control byte"});
  // The fields a file that ends early lacks, in one finding.
  if (items < kCompanyFieldCount)
    found.push_back({std::nullopt,
                     items + 1 == kCompanyFieldCount
                         ? Item("field", kCompanyFieldCount)
                         : "fields " + std::to_string(items + 1) + " to " + std::to_string(kCompanyFieldCount),
                     "missing: the file ends after field " + std::to_string(items)});
  if (read.damage.extra_items > 0)
    found.push_back({std::nullopt, "",
                     "holds " + std::to_string(read.damage.extra_items) + " items after its " +
                         std::to_string(kCompanyFieldCount) + " fields; a save drops them"});
  return found;
}

// ---- the files of the table's rows

ContentDamages CheckOperators(const std::string&, long, const std::string& content) {
  ContentDamages found;
  for (int line : ParseOperatorFile(content).unread_lines)
    found.push_back({std::nullopt, Item("line", line),
                     "not one quoted text and a number from 0 to 999; the slot reads as empty"});
  return found;
}

// The decoded record is dropped; all that matters is whether decoding throws. The file and record
// number are passed on for the decoder's message.
ContentDamages CheckPriceRecord(const std::string& file, long record, const std::string& bytes) {
  return Decoded(record, [&](ContentDamages&) { DecodePriceRecord(bytes, file, record); });
}

ContentDamages CheckPriceChangeRecord(const std::string& file, long record, const std::string& bytes) {
  return Decoded(record, [&](ContentDamages&) { DecodePriceChangeRecord(bytes, file, record); });
}

// The catalogue has records 1 to kMasterSequenceRecord checked without a gap, so the unused ones
// between the departments and that record arrive here as well. They must return before decoding,
// as their bytes need not form a department.
ContentDamages CheckDepartmentRecord(const std::string& file, long record, const std::string& bytes) {
  // Records 11 to 19 are not used.
  if (record > kDepartments && record != kMasterSequenceRecord) return {};
  return Decoded(record, [&](ContentDamages&) { DecodeDepartmentRecord(bytes, file, record); });
}

// Serves both the cash and the accrual sales file, whose records share this layout; the file name
// passed in keeps their messages apart.
ContentDamages CheckCategorySalesRecord(const std::string& file, long record, const std::string& bytes) {
  return Decoded(record, [&](ContentDamages&) { DecodeCategorySalesRecord(bytes, file, record); });
}

// ---- what a new installation holds

std::string FreshFileTable() { return FormatFileTable(DefaultFileTable('C')); }
std::string FreshStationFile() { return StationFile(1); }
// Every level 0.
std::string FreshPasswordLevels() { return EncodePasswordLevelsRecord({}); }
std::string FreshCompanyFile() { return CompanyFile({}); }
// Every slot empty.
std::string FreshOperatorFile() { return FormatOperatorFile(OperatorList{}); }
// A record file starts without records: every record reads as zero bytes,
// empty texts and zero numbers. It is made all the same, so that it is
// shared like the others from the start rather than with the mode of
// whichever user writes a record first.
std::string NoRecords() { return {}; }

// A file of the point-of-sale programs: its records' items are theirs, so
// only its size is checked, and this installation does not make it. They
// write a whole record at a time; it is read until two reads agree, which
// holds whether or not they lock the record while they write it.
constexpr SharedFile PointOfSaleFile(int row) { return {.row = row, .must_be_there = false}; }

// A record file of one of the table's rows that the programs use.
constexpr SharedFile ProgramsFile(int row, LockScope guarded, ContentCheck check, long records_checked) {
  // The null name makes this a row file. Record length, limit and largest size stay 0 here because
  // Place takes them from the file table.
  return {.row = row,
          .guarded = guarded,
          .check = check,
          .records_checked = records_checked,
          .fresh = NoRecords,
          .kept_with_month = true};
}

// The order is a rule that the tests hold: the file table first, the other start-up files next,
// then the table's rows in rising order with a companion right after its row. A row number may
// stand only once without a name, since SharedFileOfRow gives the first match. The price change
// file shares its row number with the price list, but has a name and its own record length and
// size. Designated initializers must follow the order in which SharedFile declares its members.
constexpr SharedFile kCatalogue[] = {
    // Replaced whole by a rename, and read by the programs without a lock.
    {.name = kFileTableName,
     .form = FileForm::kText,
     .largest = kLargestFileTable,
     .guarded = LockScope::kNone,
     .check = CheckFileTable,
     .empty_is_damage = true,
     .fresh = FreshFileTable,
     .kept_with_month = true},
    {.name = kStationFileName,
     .record_length = kStationRecordLength,
     .record_limit = kStationRecordLimit,
     .limit_reason = " (one for the stations' count and one for each of at most 20 stations)",
     .largest = kLargestStationFile,
     .guarded = LockScope::kWholeFile,
     .check = CheckStationRecord,
     .records_checked = kStationRecordLimit,
     .empty_is_damage = true,
     .fresh = FreshStationFile},
    {.name = kStandAloneMarker,
     .form = FileForm::kPresence,
     .largest = platform::kLargestWholeRead,
     .guarded = LockScope::kNone,
     .must_be_there = false},
    {.name = kKeyTablesFileName,
     .form = FileForm::kText,
     .largest = kLargestKeyTables,
     .guarded = LockScope::kNone,
     .check = CheckKeyTables,
     .empty_is_damage = true,
     .fresh = DefaultKeyTablesFile},
    {.name = kPasswordLevelFileName,
     .record_length = kPasswordLevelRecordLength,
     .largest = kLargestPasswordLevelFile,
     .guarded = LockScope::kWholeFile,
     .check = CheckPasswordLevels,
     .records_checked = 1,
     .empty_is_damage = true,
     .fresh = FreshPasswordLevels},
    {.name = kCompanyFileName,
     .form = FileForm::kText,
     .largest = kLargestCompanyFile,
     .guarded = LockScope::kWholeFile,
     .check = CheckCompany,
     .empty_is_damage = true,
     .fresh = FreshCompanyFile,
     .kept_with_month = true},
    PointOfSaleFile(1),
    PointOfSaleFile(2),
    ProgramsFile(file_row::kPriceList, LockScope::kUnlocked, CheckPriceRecord, kCategoryRecords),
    {.name = kPriceChangeFile,
     .row = file_row::kPriceList,
     .record_length = kPriceChangeRecordLength,
     .largest = kLargestPriceChangeFile,
     .guarded = LockScope::kUnlocked,
     .check = CheckPriceChangeRecord,
     .records_checked = kCategoryRecords,
     .fresh = NoRecords},
    PointOfSaleFile(4),
    PointOfSaleFile(5),
    PointOfSaleFile(6),
    PointOfSaleFile(7),
    PointOfSaleFile(8),
    PointOfSaleFile(9),
    PointOfSaleFile(10),
    // Rewritten whole by a rename, under the lock of its record 1.
    {.row = file_row::kOperators,
     .form = FileForm::kText,
     .largest = kLargestOperatorFile,
     .guarded = LockScope::kWholeFile,
     .check = CheckOperators,
     .empty_is_damage = true,
     .fresh = FreshOperatorFile},
    PointOfSaleFile(12),
    ProgramsFile(file_row::kDepartments, LockScope::kUnlocked, CheckDepartmentRecord, kMasterSequenceRecord),
    PointOfSaleFile(14),
    PointOfSaleFile(15),
    PointOfSaleFile(16),
    PointOfSaleFile(17),
    // The month-end update changes each record under its lock.
    ProgramsFile(file_row::kCashSales, LockScope::kEachRecord, CheckCategorySalesRecord, kCategoryRecords),
    PointOfSaleFile(19),
    ProgramsFile(file_row::kAccrualSales, LockScope::kEachRecord, CheckCategorySalesRecord, kCategoryRecords),
};

// Starts with a blank, like the fixed limit_reason texts, so that either can be put straight after
// a message.
std::string RowOfTable(int row) { return " (row " + std::to_string(row) + " of " + kFileTableName + ")"; }

}  // namespace

// The view is of a constant array that lives as long as the program, so pointers to its rows, such
// as the one a PlacedFile keeps, stay valid.
std::span<const SharedFile> Catalogue() { return kCatalogue; }

// Companions are passed over, so row 3 gives the price list and not the price change file. Row 0
// gives null, because the start-up files that carry it all have names.
const SharedFile* SharedFileOfRow(int row) {
  for (const SharedFile& file : kCatalogue)
    if (file.IsRowFile() && file.row == row) return &file;
  return nullptr;
}

// The match is exact, letter case included, and without a drive: "QdP0.Trn" is found, "C:QdP0.Trn"
// is not. Row files have no name and cannot be found this way. The null test must come first,
// since a null pointer cannot be compared as text.
const SharedFile* SharedFileNamed(std::string_view name) {
  for (const SharedFile& file : kCatalogue)
    if (file.name != nullptr && name == file.name) return &file;
  return nullptr;
}

bool IsFileTable(const SharedFile& file) { return file.name != nullptr && std::string_view(file.name) == kFileTableName; }

// Fills in what the catalogue fixes, then replaces it with what the table says. The order of the
// returns matters: a fixed name is settled before the table is looked at, and so works with a null
// table.
std::optional<PlacedFile> Place(const SharedFile& file, const FileTable* table) {
  PlacedFile placed{&file, file.name ? file.name : "", file.record_length, file.record_limit, file.limit_reason,
                    file.largest, "", ""};
  if (!file.InTable()) return placed;
  if (table == nullptr) return std::nullopt;
  // Read before companions are told apart, so a damaged row throws for the companion too, and a
  // row without a file leaves the companion without a place.
  const FileNames names = FileParameters(*table, file.row);
  if (names.record_length <= 0) return std::nullopt;
  if (file.IsCompanion()) {
    // The first two characters of the data file's name are its drive: "F:QdP1.Mas" and "QdP0.Trn"
    // give "F:QdP0.Trn". The companion keeps its own length, limit and size, and gets no index or
    // map.
    placed.name = names.data.substr(0, 2) + file.name;
    return placed;
  }
  const std::string& limit = table->fields[file.row][file_column::kRecordLimit];
  placed.name = names.data;
  placed.record_length = names.record_length;
  // At most nine digits are converted, and 999999999 fits even a 32-bit long, so std::stol cannot
  // overflow. "110" gives 110; an empty, longer or non-numeric limit gives 0, no limit.
  placed.record_limit = IsDigits(limit) && limit.size() < 10 ? std::stol(limit) : 0;
  placed.limit_source = RowOfTable(file.row);
  // A size fixed in the catalogue wins, as for the operator file; only 0 asks the table.
  if (placed.largest == 0) placed.largest = LargestFileSize(*table, file.row);
  placed.index = names.index;
  placed.map = names.map;
  return placed;
}

}  // namespace qor
