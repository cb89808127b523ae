/*
 * Checks the category sales encoding, the record numbering and the sales file against known bytes
 * and an in-memory file system. One sample record, with fractions, a negative amount and a zero
 * among its items, serves as input or expected value in several tests. Other tests use hand-made
 * bytes for zero, damaged and unusually stored items, and the last one joins key, file table and
 * encoding.
 */
#include "records/category_sales.h"

#include <gtest/gtest.h>

#include "base/hex_for_tests.h"
#include "base/record.h"
#include "filetable/file_table.h"

namespace qor {
namespace {

// Leaves stored empty, so encoding it uses the writer's own form for each item. The items take 44
// bytes: 18 for sales, 15 for pieces and 11 for tickets.
CategorySalesRecord Sample() {
  CategorySalesRecord sales;
  sales.sales = {Decimal::FromText("412.50"), Decimal::FromText("1650.75"), Decimal::FromText("9822.10"),
                 Decimal::FromText("-3.05")};
  sales.pieces = {31, 127, 802, 1101};
  sales.tickets = {12, 50, 301, 0};
  return sales;
}

TEST(CategorySalesRecord, ItemsAreTwelveNumbersSalesThenPiecesThenTickets) {
  std::string bytes = EncodeCategorySalesRecord(Sample(), "QdP3.Trn", 7, 128);
  ASSERT_EQ(bytes.size(), 128u);
  // The twelve items in file order, each in the record convention.
  std::string expected = RecordWriter("QdP3.Trn", 7, 128)
                             .Number(Decimal::FromText("412.5"))
                             .Number(Decimal::FromText("1650.75"))
                             .Number(Decimal::FromText("9822.1"))
                             .Number(Decimal::FromText("-3.05"))
                             .Number(31).Number(127).Number(802).Number(1101)
                             .Number(12).Number(50).Number(301).Number(0)
                             .Bytes();
  EXPECT_EQ(bytes, expected);
  // Pins real bytes, because the expected string above comes from the same writer as the record it
  // is compared with.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x03\x3F\x41\x25", 4)) << "this week's sales come first";
  // The decoded record carries its stored bytes and Sample() has none, so this holds only if
  // comparing StoredBytes leaves that difference out.
  EXPECT_EQ(DecodeCategorySalesRecord(bytes, "QdP3.Trn", 7), Sample());
}

TEST(CategorySalesRecord, ZeroBytesAreAllZero) {
  // A zero length byte is a whole item with the value 0, so the first twelve bytes already give
  // all twelve items.
  EXPECT_EQ(DecodeCategorySalesRecord(std::string(128, '\0'), "QdP4.Trn", 100), CategorySalesRecord{});
}

TEST(CategorySalesRecord, DamageAndOverflowNameFileAndRecord) {
  std::string damaged(128, '\0');
  damaged[0] = 9;  // a number longer than eight bytes
  try {
    DecodeCategorySalesRecord(damaged, "QdP3.Trn", 42);
    FAIL() << "a damaged record was decoded";
  } catch (const DamagedRecord& error) {
    EXPECT_NE(std::string(error.what()).find("QdP3.Trn"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("42"), std::string::npos) << error.what();
  }
  // The sample's 44 bytes of items cannot go into a record of 32.
  EXPECT_THROW(EncodeCategorySalesRecord(Sample(), "QdP4.Trn", 1, 32), Error);
}

// What the month-end update does to a record: its monthly items zeroed.
// The other items keep the forms they are stored in (12.50 with its
// trailing zero, a zero with a sign, 7 with a leading zero digit) and the
// bytes after item 12 stay after it.
TEST(CategorySalesRecord, ChangingTheMonthKeepsEveryOtherByteAsStored) {
  const std::string stored = FromHex(
      "03 3E 12 50 02 41 05 02 C0 00 00 03 40 00 07 02 40 09 00 00 02 40 03 02 40 04 00 00 "
      "99 88 77 66 55 44 33 22",
      128);
  CategorySalesRecord sales = DecodeCategorySalesRecord(stored, "C:QdP3.Trn", 37);
  // Each of these three items shrinks from three bytes to one, so the items go from 28 bytes to 22
  // and the eight bytes behind them move up by six.
  sales.sales[kThisMonth] = sales.pieces[kThisMonth] = sales.tickets[kThisMonth] = Decimal();
  EXPECT_EQ(Hex(EncodeCategorySalesRecord(sales, "C:QdP3.Trn", 37, 128)),
            Hex(FromHex("03 3E 12 50 00 02 C0 00 00 03 40 00 07 00 00 00 02 40 03 00 00 00 "
                        "99 88 77 66 55 44 33 22",
                        128)));
}

TEST(CategoryKey, TenRecordsPerDepartment) {
  // The pair 1/10 and 2/1 gives 10 and 11, so departments follow each other without a gap or an
  // overlap. 7/3 is 10 x 6 + 3 = 63.
  struct Case {
    int department, category;
    long record;
  } cases[] = {{1, 1, 1}, {1, 10, 10}, {2, 1, 11}, {7, 3, 63}, {10, 1, 91}, {10, 10, 100}};
  // The extra parentheses keep the comma between the braces from splitting the macro's arguments.
  for (const Case& c : cases)
    EXPECT_EQ((CategoryKey{.department = c.department, .category = c.category}.Record()), c.record)
        << c.department << "/" << c.category;
}

// The example of docs/formats.md: record 63 (department 7, category 3).
TEST(CategorySalesRecord, TheDocumentedExampleReadsAndWritesBack) {
  const std::string bytes = FromHex(
      "03 3F 41 25 04 3E 16 50 75 04 3F 09 82 21 03 BE 03 05 "
      "02 40 31 03 40 01 27 03 40 08 02 03 40 11 01 "
      "02 40 12 02 41 05 03 40 03 01 00",
      128);
  EXPECT_EQ(DecodeCategorySalesRecord(bytes, "C:QdP3.Trn", 63), Sample());
  EXPECT_EQ(Hex(EncodeCategorySalesRecord(Sample(), "C:QdP3.Trn", 63, 128)), Hex(bytes));
}

TEST(CategorySalesFile, RecordsGoWhereTheKeySaysInTheFileOfTheRow) {
  platform::MemoryFileSystem files;
  const FileTable table = DefaultFileTable('C');
  CategorySalesFile(files, table, file_row::kAccrualSales, platform::Access::kReadWrite)
      .Write({.department = 7, .category = 3}, Sample());
  const std::string& bytes = files.Bytes("C:QdP4.Trn");
  // Writing record 63 to an empty file grows it to 63 x 128 = 8064 bytes; the record itself starts
  // at 62 x 128 = 7936.
  ASSERT_EQ(bytes.size(), 63u * 128);
  EXPECT_EQ(bytes.substr(62 * 128), EncodeCategorySalesRecord(Sample(), "C:QdP4.Trn", 63, 128));
  EXPECT_TRUE(files.Bytes("C:QdP3.Trn").empty()) << "the cash file is not touched";
  CategorySalesFile read(files, table, file_row::kAccrualSales, platform::Access::kRead);
  EXPECT_EQ(read.Read({.department = 7, .category = 3}), Sample());
  // Department 3 category 7 is record 27, in the gap before record 63, so it reads as zeros. It
  // also shows that swapping the two parts of a key reaches another record.
  EXPECT_EQ(read.Read({.department = 3, .category = 7}), CategorySalesRecord{});
}

}  // namespace
}  // namespace qor
