/*
 * Checks the layout of a price change record, the keeping of stored bytes, the making of the file
 * name and the place of a record in the file. The codec tests compare against bytes spelled out by
 * hand. The file test writes through one PriceChangeFile and reads through another, both on an
 * in-memory file system.
 */
#include "records/price_changes.h"

#include <gtest/gtest.h>

#include "base/hex_for_tests.h"
#include "filetable/file_table.h"

namespace qor {
namespace {

using namespace std::string_literals;

TEST(PriceChangeRecord, FourItemsInFortyEightBytes) {
  PriceChangeRecord record{kPriceChangeMark, "SHIRTS              ", 0, Decimal()};
  // The two texts with their length bytes take 23 bytes, the integer 0 two more and the amount 0 a
  // single length byte: 26 in all, with zeros for the other 22. The s suffix keeps the zero bytes,
  // at which a plain literal would end.
  std::string expected = std::string("\x01U\x14SHIRTS              ") + "\0\0\0"s;
  expected.resize(48, '\0');
  std::string bytes = EncodePriceChangeRecord(record, "C:QdP0.Trn", 3);
  EXPECT_EQ(bytes, expected);
  PriceChangeRecord back = DecodePriceChangeRecord(bytes, "C:QdP0.Trn", 3);
  EXPECT_EQ(back.mark, "U");
  EXPECT_EQ(back.category_name, record.category_name);
}

// A category saved again: its change record gets the same mark and name,
// and the forms and bytes it holds beside them stay as stored.
TEST(PriceChangeRecord, WritingItsOwnItemsAgainKeepsEveryByteAsStored) {
  const std::string stored = FromHex(
      "01 55 14 53 48 49 52 54 53 20 20 20 20 20 20 20 20 20 20 20 20 20 20 00 00 02 C0 00 5A 5B", 48);
  PriceChangeRecord record = DecodePriceChangeRecord(stored, "C:QdP0.Trn", 3);
  record.mark = kPriceChangeMark;
  // A zero written afresh is the single byte 00, but the stored 02 C0 00 must outlast this
  // assignment.
  record.item4 = Decimal();
  EXPECT_EQ(Hex(EncodePriceChangeRecord(record, "C:QdP0.Trn", 3)), Hex(stored));
}

TEST(PriceChangeFileName, TheChangeFileIsOnThePriceListDrive) {
  FileTable table = DefaultFileTable('C');
  EXPECT_EQ(PriceChangeFileName(table), "C:QdP0.Trn");
  table.fields[file_row::kPriceList][1] = "F";
  EXPECT_EQ(PriceChangeFileName(table), "F:QdP0.Trn");
}

// The example of docs/formats.md.
TEST(PriceChangeRecord, TheDocumentedExampleReadsAndWritesBack) {
  const PriceChangeRecord record{kPriceChangeMark, "SHIRTS              ", 0, Decimal()};
  const std::string bytes = FromHex(
      "01 55 14 53 48 49 52 54 53 20 20 20 20 20 20 20 20 20 20 20 20 20 20 00 00 00", 48);
  // The decoded record carries stored bytes and the expected one has none, so the two are equal
  // only while comparing StoredBytes disregards that difference.
  EXPECT_EQ(DecodePriceChangeRecord(bytes, "C:QdP0.Trn", 3), record);
  EXPECT_EQ(Hex(EncodePriceChangeRecord(record, "C:QdP0.Trn", 3)), Hex(bytes));
}

TEST(PriceChangeFile, RecordsGoWhereTheKeySaysOnThePriceListDrive) {
  platform::MemoryFileSystem files;
  FileTable table = DefaultFileTable('C');
  table.fields[file_row::kPriceList][1] = "F";
  const PriceChangeRecord record{kPriceChangeMark, "COATS               ", 0, Decimal()};
  PriceChangeFile(files, table, platform::Access::kReadWrite).Write({.department = 2, .category = 4}, record);
  const std::string& bytes = files.Bytes("F:QdP0.Trn");
  // Department 2, category 4 is record (2 - 1) * 10 + 4 = 14, which starts at byte 13 * 48 = 624.
  ASSERT_EQ(bytes.size(), 14u * 48);
  EXPECT_EQ(bytes.substr(13 * 48), EncodePriceChangeRecord(record, "F:QdP0.Trn", 14));
  EXPECT_EQ(PriceChangeFile(files, table, platform::Access::kRead).Read({.department = 2, .category = 4}),
            record);
}

}  // namespace
}  // namespace qor
