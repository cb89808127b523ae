#pragma once
// What the file set-up program knows of the data files whatever the table
// file says, and how much of each file's space is in use: the files'
// sizes on their drives, divided by the record length. Sizing only asks
// the file system for sizes: it opens, creates, locks and changes nothing.

#include <array>
#include <string>

#include "base/decimal.h"
#include "filetable/file_table.h"
#include "platform/files.h"

namespace qor {

// Records in use by row, whole and fractional; row 0 unused.
using RecordsUsed = std::array<Decimal, kFileTableRows + 1>;

// kInitialise: a new table, every file on the default drive at its
// default limit. kRefresh: the table as read, with any data drive outside
// A to J moved to the default drive.
enum class SizingMode { kInitialise, kRefresh };

// Description, record length, file name and key length of every row from
// the built-in list, replacing whatever the table held there.
void SetBuiltInColumns(FileTable& table);

// The built-in columns, the drives (and in kInitialise the limits) of
// every row, then the records used of each.
RecordsUsed LoadAndSizeTable(FileTable& table, SizingMode mode, char default_drive, platform::FileSystem& files);

// The records used of one row as the table names its files now: data
// file, and for a keyed row its index and map files on the index drive.
Decimal SizeRow(const FileTable& table, int row, platform::FileSystem& files);

// The size of a file in bytes; 0 when it is not there, its drive is not
// mapped, or no file can have the name.
Decimal FileSize(platform::FileSystem& files, const std::string& name);

// The figures of a row, and the sums over the rows with a record length.
Decimal KByteLimit(const FileTable& table, int row);
Decimal KByteUsed(const FileTable& table, int row, const Decimal& records_used);
struct FileTotals {
  Decimal record_limits;
  Decimal kbyte_limits;
  Decimal records_used;
  Decimal kbyte_used;
};
FileTotals ComputeTotals(const FileTable& table, const RecordsUsed& used);

// Whether the row names a file of the system (a record length of 1 or more).
bool HasRecords(const FileTable& table, int row);

}  // namespace qor
