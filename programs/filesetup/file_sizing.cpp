/*
 * Estimates how many records each data file holds from file sizes, and adds up the figures for the
 * totals. LoadAndSizeTable puts the built-in columns in place first, because the record length,
 * key length and file name steer all that follows; it then settles each row's drives and measures
 * the row. Its result is indexed by row like the table, so ComputeTotals needs a table and a
 * RecordsUsed that belong together.
 */
#include "programs/filesetup/file_sizing.h"

namespace qor {

namespace {

using namespace file_column;

constexpr int kBytesPerKByte = 1024;

// The drives sizing keeps as they are; any other data drive moves to the
// default drive.
bool IsSizedDrive(const std::string& drive) { return drive.size() == 1 && drive[0] >= 'A' && drive[0] <= 'J'; }

Decimal RecordLength(const FileTable& table, int row) {
  return Decimal::FromText(table.fields[row][kRecordLength]);
}

bool IsKeyed(const FileTable& table, int row) { return Decimal::FromText(table.fields[row][kKeyLength]) > 0; }

}  // namespace

void SetBuiltInColumns(FileTable& table) {
  for (int row = 1; row <= kFileTableRows; ++row) {
    const BuiltInFile& file = BuiltInFileOf(row);
    auto& fields = table.fields[row];
    fields[kDescription] = file.description;
    fields[kRecordLength] = std::to_string(file.record_length);
    fields[kFileName] = file.file;
    fields[kKeyLength] = std::to_string(file.key_length);
  }
}

RecordsUsed LoadAndSizeTable(FileTable& table, SizingMode mode, char default_drive, platform::FileSystem& files) {
  SetBuiltInColumns(table);
  const std::string drive(1, default_drive);
  RecordsUsed used;
  for (int row = 1; row <= kFileTableRows; ++row) {
    auto& fields = table.fields[row];
    if (mode == SizingMode::kInitialise) {
      fields[kRecordLimit] = std::to_string(BuiltInFileOf(row).record_limit);
      fields[kDataDrive] = fields[kIndexDrive] = drive;
    }
    // A skipped row keeps 0 records used. The test also keeps SizeRow from dividing by a record
    // length of 0.
    if (!HasRecords(table, row)) continue;
    // The drives have to be settled before SizeRow builds file names from them. A data drive of
    // "K" or an empty one takes the index drive along to the default.
    if (!IsSizedDrive(fields[kDataDrive])) fields[kDataDrive] = fields[kIndexDrive] = drive;
    if (!IsKeyed(table, row)) fields[kIndexDrive] = " ";
    used[row] = SizeRow(table, row, files);
  }
  return used;
}

// Index and map bytes count as well: with 100-byte records, 10,000 bytes of data and 1,500 of
// index and map give 115 records, not 100. The row must pass HasRecords.
Decimal SizeRow(const FileTable& table, int row, platform::FileSystem& files) {
  const auto& fields = table.fields[row];
  Decimal bytes;
  if (IsKeyed(table, row)) {
    bytes += FileSize(files, KeyFileName(fields[kIndexDrive], fields[kFileName], "MAP"));
    bytes += FileSize(files, KeyFileName(fields[kIndexDrive], fields[kFileName], "IDX"));
  }
  bytes += FileSize(files, fields[kDataDrive] + ":" + fields[kFileName]);
  return bytes / RecordLength(table, row);
}

Decimal FileSize(platform::FileSystem& files, const std::string& name) {
  try {
    const std::optional<std::uint64_t> size = files.Size(name);
    return size ? Decimal(static_cast<long long>(*size)) : Decimal();
  } catch (const Error&) {
    return Decimal();  // a name no file can have: nothing there to measure
  }
}

bool HasRecords(const FileTable& table, int row) { return RecordLength(table, row) >= 1; }

// A limit of 1000 records of 128 bytes gives 128 * 1000 / 1024 = 125.
Decimal KByteLimit(const FileTable& table, int row) {
  return RecordLength(table, row) * Decimal::FromText(table.fields[row][kRecordLimit]) / kBytesPerKByte;
}

Decimal KByteUsed(const FileTable& table, int row, const Decimal& records_used) {
  return RecordLength(table, row) * records_used / kBytesPerKByte;
}

FileTotals ComputeTotals(const FileTable& table, const RecordsUsed& used) {
  FileTotals totals;
  for (int row = 1; row <= kFileTableRows; ++row) {
    if (!HasRecords(table, row)) continue;
    totals.record_limits += Decimal::FromText(table.fields[row][kRecordLimit]);
    totals.kbyte_limits += KByteLimit(table, row);
    totals.records_used += used[row];
    totals.kbyte_used += KByteUsed(table, row, used[row]);
  }
  return totals;
}

}  // namespace qor
