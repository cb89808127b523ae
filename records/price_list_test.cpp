/*
 * Checks the price record codec on its own and then PriceFile on an in-memory file system. The
 * codec tests compare with hand-written bytes or with a second encoding, and cover the order of
 * items, the item that is not kept and the bytes a save must leave alone. The PriceFileTest cases
 * share one fixture whose file table they alter before opening a file, to provoke a short record
 * length or a missing drive.
 */
#include "records/price_list.h"

#include <gtest/gtest.h>

#include "base/hex_for_tests.h"
#include "base/record.h"
#include "filetable/file_table.h"

namespace qor {
namespace {

using namespace std::string_literals;

// Amounts are item * 100 - 1.25, so item 1 costs 98.75 and item 10 costs 998.75. Pieces run from
// -2 to 7, which takes in negative numbers, zero at item 3 and positive ones.
PriceRecord SampleRecord() {
  PriceRecord record;
  record.carried = "kept";
  record.name[0] = "SHIRTS";
  for (int item = 1; item <= kPriceItems; ++item) {
    record.name[item] = "ITEM " + std::to_string(item);
    record.amount[item] = Decimal::FromText("-1.25") + Decimal(item * 100);
    record.pieces[item] = static_cast<std::int16_t>(item - 3);
  }
  return record;
}

// A record with an item of every kind, the example of docs/formats.md.
PriceRecord DocumentedRecord() {
  PriceRecord record;
  record.carried = "K";
  record.name[0] = "CAT";
  record.name[1] = "A";
  record.amount[1] = Decimal::FromText("12.50");
  record.pieces[1] = 2;
  record.pieces[10] = -1;
  return record;
}

TEST(PriceRecord, ItemsInTheirOrderAndKinds) {
  const PriceRecord record = DocumentedRecord();
  // The literals are split after \x03 and \x01 because C and A are hex digits and would otherwise
  // be read as part of the escape. The amount 12.50 is a length byte of 3 and three bytes.
  std::string expected = std::string("\x01K") + "\0\0"s + "\x03" "CAT" + "\x01" "A" + "\x03\x3F\x01\x25";
  for (int item = 2; item <= 10; ++item) expected += "\0\0"s;  // empty name, amount 0
  // Pieces are two bytes each, low byte first: 2 is 02 00, and the -1 of item 10 is FF FF.
  expected += "\x02\0"s;
  for (int item = 2; item <= 9; ++item) expected += "\0\0"s;
  expected += "\xFF\xFF";
  // The items end after 52 bytes; zeros fill the rest of the record.
  expected.resize(338, '\0');
  EXPECT_EQ(EncodePriceRecord(record, "F", 1, 338), expected);
}

// The example of docs/formats.md: the record of ItemsInTheirOrderAndKinds, as the
// file holds it.
TEST(PriceRecord, TheDocumentedExampleReadsAndWritesBack) {
  const PriceRecord record = DocumentedRecord();
  const std::string bytes = FromHex(
      "01 4B 00 00 03 43 41 54 01 41 03 3F 01 25 "
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
      "02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 FF FF",
      338);
  EXPECT_EQ(DecodePriceRecord(bytes, "C:QdP1.Mas", 1), record);
  EXPECT_EQ(Hex(EncodePriceRecord(record, "C:QdP1.Mas", 1, 338)), Hex(bytes));
}

TEST(PriceRecord, EveryItemReadsBackAndItemTwoReadsAsNothing) {
  PriceRecord record = SampleRecord();
  std::string bytes = EncodePriceRecord(record, "F", 5, 338);
  bytes[5] = 'X';  // item 2, behind the five bytes of item 1
  bytes[6] = 'Y';
  PriceRecord back = DecodePriceRecord(bytes, "F", 5);
  EXPECT_EQ(back.carried, record.carried);
  EXPECT_EQ(back.name, record.name);
  for (int item = 1; item <= kPriceItems; ++item) {
    EXPECT_EQ(back.amount[item], record.amount[item]) << item;
    EXPECT_EQ(back.pieces[item], record.pieces[item]) << item;
  }
  // The stored bytes of back still hold X and Y in item 2, yet both records encode alike because
  // that item is written as 0 whatever was read.
  EXPECT_EQ(EncodePriceRecord(back, "F", 5, 338), EncodePriceRecord(record, "F", 5, 338));
}

// A category saved with one name changed: the amounts keep the forms
// they are stored in and the bytes after the last item stay after it;
// item 2, which the editor always writes as 0, is the one other change.
TEST(PriceRecord, ChangingOneItemKeepsEveryOtherByteAsStored) {
  const std::string items_after_name =
      " 03 3E 12 50 00 00 00 00 00 00 00 00 00 00 00 00 03 40 00 05 00 00 00 00 00 00 00 00 "
      "02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 FF FF AB CD";
  PriceRecord record = DecodePriceRecord(FromHex("01 4B 07 00 03 43 41 54 01 41" + items_after_name, 338),
                                         "C:QdP1.Mas", 1);
  // The name grows from 01 41 to 02 41 41, so all that follows it moves one byte along, the
  // trailing AB CD included, and one zero of the padding drops off the end. Item 2 goes from 07 00
  // to 00 00.
  record.name[1] = "AA";
  EXPECT_EQ(Hex(EncodePriceRecord(record, "C:QdP1.Mas", 1, 338)),
            Hex(FromHex("01 4B 00 00 03 43 41 54 02 41 41" + items_after_name, 338)));
}

class PriceFileTest : public ::testing::Test {
 protected:
  platform::MemoryFileSystem files;
  FileTable table = DefaultFileTable('C');
  std::string& Bytes() { return files.Bytes("C:QdP1.Mas"); }
};

TEST_F(PriceFileTest, RecordsGoWhereDepartmentAndCategorySay) {
  PriceFile file(files, table, platform::Access::kReadWrite);
  file.Write({.department = 10, .category = 10}, SampleRecord());
  file.Close();
  // Department 10, category 10 is record (10 - 1) * 10 + 10 = 100, so the file must reach 33800
  // bytes.
  EXPECT_EQ(Bytes().size(), 100u * 338);
  EXPECT_EQ(Bytes().substr(99 * 338), EncodePriceRecord(SampleRecord(), "F", 100, 338));

  PriceFile again(files, table, platform::Access::kRead);
  EXPECT_EQ(again.Read({.department = 10, .category = 10}).name, SampleRecord().name);
  // Record 99 was never written but lies inside the file, and must read as a category without a
  // name.
  EXPECT_EQ(again.Read({.department = 10, .category = 9}).name[0], "");
}

TEST_F(PriceFileTest, ARecordLongerThanTheRowSaysIsRefusedAndNothingIsWritten) {
  // Field 4 of a row is its record length. The sample cannot fit in 100 bytes: its texts with
  // their length bytes take 5 + 7 + 71, item 2 takes 2 and the pieces 20, which is 105 before any
  // amount is added.
  table.fields[file_row::kPriceList][4] = "100";
  PriceFile file(files, table, platform::Access::kReadWrite);
  try {
    file.Write({.department = 1, .category = 2}, SampleRecord());
    FAIL() << "a record too long for its row was written";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot write record 2 of C:QdP1.Mas"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(Bytes().empty());
}

TEST_F(PriceFileTest, ADamagedRecordNamesTheFileAndRecord) {
  Bytes() = std::string(338 * 12, '\0');
  // In a record of zeros, byte 0 is the empty item 1, bytes 1 and 2 are item 2, byte 3 the empty
  // category name and byte 4 the empty first name, so the first amount starts at byte 5. Its
  // length byte 2 is valid; the AA is the damage.
  Bytes().replace(11 * 338 + 5, 3, "\x02\x40\xAA");  // record 12: the first amount has a digit above 9
  PriceFile file(files, table, platform::Access::kRead);
  try {
    file.Read({.department = 2, .category = 2});
    FAIL() << "a damaged record was read";
  } catch (const DamagedRecord& e) {
    EXPECT_NE(std::string(e.what()).find("Damaged record 12 of C:QdP1.Mas"), std::string::npos) << e.what();
  }
}

TEST_F(PriceFileTest, AnUnmappedDataDriveIsNamed) {
  table.fields[file_row::kPriceList][1] = "H";
  files.Unmap('H');
  try {
    // The constructor opens the file, so the error must come from here, before any record is read
    // or written.
    PriceFile file(files, table, platform::Access::kReadWrite);
    FAIL() << "opened a file on an unmapped drive";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("drive H is not mapped"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace qor
