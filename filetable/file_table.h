#pragma once
// The system file table "Qd1.Mas": for each of the 20 data files its
// drives, record limit, record length, name and key length. Programs find
// a data file only through its row.

#include <string>
#include <string_view>

#include "context/values.h"

namespace qor {

inline constexpr int kFileTableRows = 20;
inline constexpr const char* kFileTableName = "Qd1.Mas";

// Rows the programs of this system use.
namespace file_row {
inline constexpr int kPriceList = 3, kOperators = 11, kDepartments = 13, kCashSales = 18, kAccrualSales = 20;
}

struct FileNames {
  std::string data;   // drive + ":" + name
  std::string index;  // empty when the file has no key
  std::string map;
  int record_length = 0;
  std::string key_length;  // empty when the file has no key
};

// The names and record length of a row's file. A damaged row (a name no
// file can have, a record length that is not 0 to 32767 in digits) throws
// platform::Error saying which row of Qd1.Mas it came from.
FileNames FileParameters(const FileTable& table, int row);

// Reads the 140 items row by row, column by column. A short table reads
// the missing fields as empty. Start-up drops the descriptions.
FileTable ParseFileTable(std::string content, bool keep_descriptions);
// The table as the 140-line file.
std::string FormatFileTable(const FileTable& table);
// The table a new installation starts with, every file on this drive.
FileTable DefaultFileTable(char drive);

}  // namespace qor
