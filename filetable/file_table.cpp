/*
 * Converts the table of data files between its file form and rows of text fields, and derives from
 * a row the names, record length and size limit of its file. ParseFileTable checks no field; the
 * checks run when FileParameters is asked for a row, so a damaged row doesn't keep the others from
 * being used. LargestFileSize goes through FileParameters and throws for the same rows.
 * DefaultFileTable fills a new table from the built-in list, ready for FormatFileTable to write.
 */
#include "filetable/file_table.h"

#include <algorithm>

#include "base/decimal.h"
#include "base/record.h"
#include "base/sequential.h"
#include "platform/files.h"

namespace qor {

namespace {

using namespace file_column;

// Entry n - 1 is row n, so the order is fixed: the constants in file_row, such as 3 for the price
// list, count on it. A key length of 0 means the file has no index and map.
constexpr BuiltInFile kBuiltInFiles[kFileTableRows] = {
    {"Customer Master", 256, "QdC2.Mas", 10, 15000},   {"Ticket Master", 256, "QdR1.Mas", 17, 15000},
    {"Price List Master", 338, "QdP1.Mas", 0, 110},    {"Daily Transactions", 256, "QdR2.Trn", 8, 2000},
    {"Summ. Transactions", 128, "QdR3.Trn", 0, 2000},  {"Pick Up Journal", 64, "QdR4.Mas", 0, 15000},
    {"Batch File", 128, "QdR5.Trn", 0, 1000},          {"A/R Open Items", 128, "QdA1.Trn", 20, 8000},
    {"A/R Postings", 128, "QdA3.Trn", 20, 8000},       {"Cash Control", 128, "QdA6.Trn", 10, 2000},
    {"Operators", 128, "QdO1.Trn", 0, 50},             {"Retail Control", 128, "QdT1.Trn", 0, 50},
    {"Departments", 128, "QdP11.Trn", 0, 50},          {"Tax Table", 64, "QdA4.Trn", 0, 50},
    {"Credit Limit Table", 64, "QdA5.Trn", 0, 50},     {"Terms Table", 64, "QdA2.Trn", 0, 50},
    {"Message Table", 128, "QdA7.Trn", 0, 50},         {"Cash Sales", 128, "QdP3.Trn", 0, 250},
    {"A/R Control", 64, "QdA9.Trn", 0, 50},            {"Accrual Sales", 128, "QdP4.Trn", 0, 250},
};

int WholeNumber(const std::string& text) { return Decimal::FromText(text).ToInteger16(); }

std::string RowOfTable(int row) { return "row " + std::to_string(row) + " of " + kFileTableName; }

// A name made from the table must be one a file can have; otherwise the
// table is damaged, and the error says where the name came from.
std::string CheckedName(std::string name, int row) {
  try {
    // Called only for the Error it throws on a bad name; the parsed parts are not used.
    platform::ParseDosName(name, 'C');
  } catch (const Error& bad) {
    throw Error(std::string(bad.what()) + "; the name comes from " + RowOfTable(row));
  }
  return name;
}

// Digits only, at most what a 16-bit record length can be; empty is 0.
int CheckedRecordLength(const std::string& text, const std::string& data_file, int row) {
  constexpr std::size_t kMostDigits = 5;
  const bool digits = text.size() <= kMostDigits && text.find_first_not_of("0123456789") == std::string::npos;
  // The digit test comes first and its limit of five keeps std::stol in range; "99999" passes it
  // and is refused by the comparison. The leading "0" lets an empty text read as 0, where
  // std::stol alone would throw.
  if (!digits || std::stol("0" + text) > 32767) {
    throw Error("The record length \"" + QuoteForDisplay(text) + "\" of " + data_file +
                " is not a whole number from 0 to 32767; it comes from " + RowOfTable(row));
  }
  return WholeNumber(text);
}

}  // namespace

// The row must be 1 to 20; it is not checked here.
const BuiltInFile& BuiltInFileOf(int row) { return kBuiltInFiles[row - 1]; }

std::string KeyFileName(std::string_view drive, std::string_view file_name, std::string_view extension) {
  const std::size_t dot = file_name.find('.');
  std::string name(drive);
  name += ":";
  // Keeps the dot or adds one: with drive C and extension MAP, both "QdP11.Trn" and "QdP11" give
  // "C:QdP11.MAP".
  name += dot == std::string_view::npos ? std::string(file_name) + "." : std::string(file_name.substr(0, dot + 1));
  return name + std::string(extension);
}

FileNames FileParameters(const FileTable& table, int row) {
  const auto& fields = table.fields[row];
  FileNames names;
  names.data = CheckedName(fields[kDataDrive] + ":" + fields[kFileName], row);
  // The key length decides, not the index drive. An unkeyed row of a new table has a blank drive
  // there, which would give " :QdP1.IDX", a name CheckedName refuses.
  if (WholeNumber(fields[kKeyLength]) >= 1) {
    names.index = CheckedName(KeyFileName(fields[kIndexDrive], fields[kFileName], "IDX"), row);
    names.map = CheckedName(KeyFileName(fields[kIndexDrive], fields[kFileName], "MAP"), row);
    names.key_length = fields[kKeyLength];
  }
  // Comes after the data name, which the error message quotes.
  names.record_length = CheckedRecordLength(fields[kRecordLength], names.data, row);
  return names;
}

std::uint64_t LargestFileSize(const FileTable& table, int row) {
  constexpr long kMostLockedRecords = 0xFFFF;
  const int length = FileParameters(table, row).record_length;
  const std::string& limit = table.fields[row][kRecordLimit];
  const bool digits = !limit.empty() && limit.size() <= 5 && limit.find_first_not_of("0123456789") == std::string::npos;
  // "15000" counts as it is; "70000" is cut to 65,535, and an empty, longer or non-digit limit
  // counts as 65,535 too. The length test above keeps std::stol from overflowing.
  const long records = digits ? std::min(std::stol(limit), kMostLockedRecords) : kMostLockedRecords;
  return LargestRecordFileSize(records, length);
}

FileTable ParseFileTable(std::string content, bool keep_descriptions) {
  SequentialReader reader(std::move(content), kFileTableName);
  FileTable table;
  for (int row = 1; row <= kFileTableRows; ++row) {
    for (int column = 0; column < 7; ++column) {
      // Read even when the description is dropped; otherwise the following items would each land
      // one column too early.
      std::string field = reader.ReadText();
      if (column != kDescription || keep_descriptions) table.fields[row][column] = std::move(field);
    }
  }
  return table;
}

std::string FormatFileTable(const FileTable& table) {
  SequentialWriter writer;
  for (int row = 1; row <= kFileTableRows; ++row)
    for (const std::string& field : table.fields[row]) writer.Text(field).EndLine();
  return writer.Content();
}

FileTable DefaultFileTable(char drive) {
  FileTable table;
  const std::string letter(1, drive);
  for (int row = 1; row <= kFileTableRows; ++row) {
    const BuiltInFile& d = BuiltInFileOf(row);
    // The order is that of file_column, not of BuiltInFile: the record limit comes before the
    // record length. Row 3 on drive C becomes "Price List Master", "C", " ", "110", "338",
    // "QdP1.Mas", "0".
    table.fields[row] = {d.description,
                         letter,
                         d.key_length > 0 ? letter : " ",
                         std::to_string(d.record_limit),
                         std::to_string(d.record_length),
                         d.file,
                         std::to_string(d.key_length)};
  }
  return table;
}

}  // namespace qor
