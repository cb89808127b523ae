// The file table reader: any content reads as 20 rows of 7 fields that
// write and read back unchanged; a row whose names or record length no
// file can have is refused by FileParameters with an error naming the row.

#include <cstdint>
#include <string>

#include "base/errors.h"
#include "filetable/file_table.h"
#include "fuzz/fuzz_support.h"
#include "platform/files.h"

namespace qor::fuzz {
namespace {

void CheckRow(const FileTable& table, int row) {
  FileNames names;
  try {
    names = FileParameters(table, row);
  } catch (const Error& refused) {
    Require(std::string(refused.what()).find("row " + std::to_string(row) + " of Qd1.Mas") != std::string::npos,
            "a refused row is named");
    return;
  }
  Require(names.record_length >= 0, "a record length is not negative");
  platform::ParseDosName(names.data, 'C');  // a name given out is one a file can have
  if (!names.index.empty()) platform::ParseDosName(names.index, 'C');
}

}  // namespace
}  // namespace qor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qor;
  const FileTable table = ParseFileTable(fuzz::Bytes(data, size), true);
  for (int row = 1; row <= kFileTableRows; ++row) fuzz::CheckRow(table, row);
  const FileTable again = ParseFileTable(FormatFileTable(table), true);
  for (int row = 1; row <= kFileTableRows; ++row)
    for (int column = 0; column < 7; ++column)
      fuzz::Require(again.fields[row][column] == fuzz::AsWritten(table.fields[row][column]),
                    "a field of the table reads back as written");
  return 0;
}
