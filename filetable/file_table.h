#pragma once
// The system file table "Qd1.Mas": for each of the 20 data files its
// drives, record limit, record length, name and key length. Programs find
// a data file only through its row.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

inline constexpr int kFileTableRows = 20;
inline constexpr const char* kFileTableName = "Qd1.Mas";
// 140 fields, each a short text: a larger file is no table.
inline constexpr std::uint64_t kLargestFileTable = 64 * 1024;

// Rows the programs of this system use.
namespace file_row {
inline constexpr int kPriceList = 3, kOperators = 11, kDepartments = 13, kCashSales = 18, kAccrualSales = 20;
}

// The seven fields of a row, in file order.
namespace file_column {
inline constexpr int kDescription = 0, kDataDrive = 1, kIndexDrive = 2, kRecordLimit = 3, kRecordLength = 4,
                     kFileName = 5, kKeyLength = 6;
}

// The table itself: fields[row][column], rows 1 to 20, columns 0 to 6.
// Row 0 is unused.
struct FileTable {
  std::array<std::array<std::string, 7>, 21> fields;
};

// One of the system's 20 data files as the system knows it, whatever a
// table says: entry n is always row n.
struct BuiltInFile {
  const char* description;
  int record_length;
  const char* file;
  int key_length;
  int record_limit;  // the limit a new table gives it
};
const BuiltInFile& BuiltInFileOf(int row);

struct FileNames {
  std::string data;   // drive + ":" + name
  std::string index;  // empty when the file has no key
  std::string map;
  int record_length = 0;
  std::string key_length;  // empty when the file has no key
};

// The names and record length of a row's file. A damaged row (a name no
// file can have, a record length that is not 0 to 32767 in digits) throws
// Error saying which row of Qd1.Mas it came from.
FileNames FileParameters(const FileTable& table, int row);

// The most bytes the data file (and each index and map file) of a row may
// hold: its record limit's worth with a margin (LargestRecordFileSize),
// counted as 65,535 records, the most a record lock name can number, when
// the limit is no number. 0 for a row that names no file.
std::uint64_t LargestFileSize(const FileTable& table, int row);

// Reads the 140 items row by row, column by column. A short table reads
// the missing fields as empty. Start-up drops the descriptions.
FileTable ParseFileTable(std::string content, bool keep_descriptions);
// The table as the 140-line file.
std::string FormatFileTable(const FileTable& table);
// The table a new installation starts with, every file on this drive.
FileTable DefaultFileTable(char drive);
// The index or map file of a keyed row: drive, ":", the data file's name
// up to and including its first ".", then the extension ("C:QdC2.IDX").
std::string KeyFileName(std::string_view drive, std::string_view file_name, std::string_view extension);

}  // namespace qor
