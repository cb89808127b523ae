/*
 * Checks the department record's bytes, the two records a save produces, and how faults are
 * reported. The record tests work on byte strings alone. The file tests share a fixture that
 * exposes the in-memory file's bytes, so they can prepare or damage records directly and then go
 * through DepartmentFile. Several compare whole records in hex, because a save has to keep the
 * stored form of what it does not change as well as the values.
 */
#include "records/departments.h"

#include <gtest/gtest.h>

#include "base/hex_for_tests.h"
#include "base/record.h"
#include "filetable/file_table.h"
#include "records/test_records.h"

namespace qor {
namespace {

TEST(DepartmentRecord, ItemsInTheirOrderAndKinds) {
  const std::string bytes = EncodeDepartmentRecord(test::SampleDepartment(), "C:QdP11.Trn", 1, 40);
  // The first four items take 12 bytes, the unused numbers 12 and the last four 10; the remaining
  // 6 of the 40 are zero fill. max_pieces is the one item without a length byte and takes two
  // bytes.
  EXPECT_EQ(Hex(bytes),
            "01 58 03 41 42 43 02 40 03 02 31 32 "
            "00 00 00 00 00 00 00 00 00 00 00 00 "
            "F4 01 01 30 02 2D 31 02 C0 01 00 00 00 00 00 00");
}

// The example of docs/formats.md.
TEST(DepartmentRecord, TheDocumentedExampleReadsAndWritesBack) {
  const std::string bytes = FromHex(
      "01 58 03 41 42 43 02 40 03 02 31 32 00 00 00 00 00 00 00 00 00 00 00 00 "
      "F4 01 01 30 02 2D 31 02 C0 01",
      128);
  EXPECT_EQ(DecodeDepartmentRecord(bytes, "C:QdP11.Trn", 4), test::SampleDepartment());
  EXPECT_EQ(Hex(EncodeDepartmentRecord(test::SampleDepartment(), "C:QdP11.Trn", 4, 128)), Hex(bytes));
}

TEST(DepartmentRecord, EveryItemReadsBack) {
  DepartmentRecord record = test::SampleDepartment();
  // A control byte and a byte above 127 must come back as they are.
  record.carried = "\x01\xC9 kept";
  record.ticket_sequencing = 0;
  // Gives 0, -12.5, -25 and so on to -137.5: twelve different values, so items read in the wrong
  // order would show.
  for (int i = 0; i < 12; ++i) record.unused[i] = Decimal::FromText("-12.5") * Decimal(i);
  DepartmentRecord back = DecodeDepartmentRecord(EncodeDepartmentRecord(record, "F", 7, 128), "F", 7);
  EXPECT_EQ(back.carried, record.carried);
  EXPECT_EQ(back.name, record.name);
  EXPECT_EQ(back.tax_code, record.tax_code);
  EXPECT_EQ(back.sequence, record.sequence);
  EXPECT_EQ(back.unused, record.unused);
  EXPECT_EQ(back.max_pieces, record.max_pieces);
  EXPECT_EQ(back.tag_printing, record.tag_printing);
  EXPECT_EQ(back.ticket_printing, record.ticket_printing);
  EXPECT_EQ(back.ticket_sequencing, record.ticket_sequencing);
}

TEST(DepartmentRecord, ZeroBytesAreAnEmptyDepartmentWithEverySwitchOff) {
  // A zero length byte makes an empty text, which is not "0", but a number made of it is 0. The
  // text switches and the number switch therefore read differently from the same zero bytes.
  DepartmentRecord record = DecodeDepartmentRecord(std::string(128, '\0'), "F", 1);
  EXPECT_EQ(record.name, "");
  EXPECT_FALSE(record.TicketPrintingOn());  // only the text "0" is on
  EXPECT_FALSE(record.TagPrintingOn());
  EXPECT_TRUE(record.TicketSequencingOn());  // the number 0 is on
}

class DepartmentFileTest : public ::testing::Test {
 protected:
  FileTable table = DefaultFileTable('C');
  platform::MemoryFileSystem files;
  // Refers to the file's own contents, so a change here is seen by an open DepartmentFile and the
  // other way round. It must be declared after files, because members are initialised in the order
  // of declaration.
  std::string& bytes = files.Bytes("C:QdP11.Trn");

  std::string Record(long number) { return bytes.substr((number - 1) * 128, 128); }
};

TEST_F(DepartmentFileTest, SavingWritesTheDepartmentAndTheMasterRecord) {
  DepartmentFile file(files, table, platform::Access::kReadWrite);
  BuiltDepartment built{test::SampleDepartment(), "4400"};
  // The empty master record has no stored bytes, so record 20 is encoded in the writer's own
  // forms.
  const std::vector<EncodedRecord> save = file.EncodeDepartmentSave(7, built, {});

  ASSERT_EQ(save.size(), 2u);
  DepartmentRecord master = built.record;
  master.sequence = "4400";
  EXPECT_EQ(save[0].file, "C:QdP11.Trn");
  EXPECT_EQ(save[0].length, 128);
  EXPECT_EQ(save[0].number, 7);
  // The file name "F" differs from the real one on purpose: the name does not enter the bytes.
  EXPECT_EQ(save[0].bytes, EncodeDepartmentRecord(built.record, "F", 7, 128));
  EXPECT_EQ(save[1].file, "C:QdP11.Trn");
  EXPECT_EQ(save[1].number, 20);
  EXPECT_EQ(save[1].bytes, EncodeDepartmentRecord(master, "F", 20, 128));
  EXPECT_TRUE(bytes.empty()) << "encoding writes nothing";
}

// A department saved with its name changed, and record 20 given the
// department's items with the master sequence: each record keeps the
// forms and the trailing bytes it holds of what the save leaves as it is.
TEST_F(DepartmentFileTest, ASaveKeepsEveryByteItDoesNotChangeAsEachRecordStoresIt) {
  // Twelve items in 14 bytes: the first zero takes three, the other eleven one each.
  const std::string twelve_zeros = " 02 40 00 00 00 00 00 00 00 00 00 00 00 00";  // the first in another form
  bytes = std::string(128 * 20, '\0');
  // Record 7 starts at 6 x 128 = 768 and record 20 at 19 x 128 = 2432. They hold the same tax code
  // in different forms, and differ in sequence and trailing bytes, so a mix-up of their stored
  // bytes would show.
  bytes.replace(6 * 128, 128, FromHex("01 58 03 41 42 43 03 40 00 03 02 31 32" + twelve_zeros +
                                      " F4 01 01 30 02 2D 31 02 C0 01 D1 D2", 128));
  bytes.replace(19 * 128, 128, FromHex("01 58 03 41 42 43 02 40 03 02 34 34" + twelve_zeros +
                                       " F4 01 01 30 02 2D 31 02 C0 01 E1", 128));
  DepartmentFile file(files, table, platform::Access::kReadWrite);
  // "44" is what record 20 already holds, so the new name is the only change in either record.
  BuiltDepartment built{file.Read(7), "44"};
  built.record.name = "ABD";
  const std::vector<EncodedRecord> save = file.EncodeDepartmentSave(7, built, file.Read(20));
  ASSERT_EQ(save.size(), 2u);
  EXPECT_EQ(Hex(save[0].bytes), Hex(FromHex("01 58 03 41 42 44 03 40 00 03 02 31 32" + twelve_zeros +
                                           " F4 01 01 30 02 2D 31 02 C0 01 D1 D2", 128)));
  // The name changes here as well, since record 20 gets the department's items, but the shorter
  // tax code and the trailing E1 are its own.
  EXPECT_EQ(Hex(save[1].bytes), Hex(FromHex("01 58 03 41 42 44 02 40 03 02 34 34" + twelve_zeros +
                                           " F4 01 01 30 02 2D 31 02 C0 01 E1", 128)));
}

TEST_F(DepartmentFileTest, ARecordThatDoesNotFitIsRefusedAndNothingIsWritten) {
  DepartmentFile file(files, table, platform::Access::kReadWrite);
  BuiltDepartment fits{test::SampleDepartment(), "1"};
  EXPECT_EQ(file.EncodeDepartmentSave(3, fits, {}).size(), 2u);

  BuiltDepartment too_long = fits;
  // The text takes 97 bytes with its length byte and the other items 31, which makes 128.
  too_long.record.carried = std::string(96, 'c');  // record 3 takes exactly 128 bytes
  // Six digits in place of one add five bytes, so record 20 needs 133. Record 3 has been encoded
  // by then, yet the call still returns nothing.
  too_long.master_sequence = "123456";  // only record 20 runs over
  too_long.record.sequence = "1";
  try {
    file.EncodeDepartmentSave(3, too_long, {});
    FAIL() << "a record of more than 128 bytes was encoded";
  } catch (const Error& e) {
    // The part after the semicolon is added around the encoding, which is given only the name, the
    // number and the length and knows no table row.
    EXPECT_EQ(std::string(e.what()),
              "Cannot write record 20 of C:QdP11.Trn: its items take 133 bytes, the record holds 128; "
              "record length 128 from row 13 of Qd1.Mas");
  }
}

TEST_F(DepartmentFileTest, ADamagedRecordNamesTheFileAndRecord) {
  bytes = std::string(128 * 3, '\0');
  // A length of 255 where 127 bytes are left.
  bytes[2 * 128] = '\xFF';  // record 3: item 1 runs past the record
  DepartmentFile file(files, table, platform::Access::kRead);
  try {
    file.Read(3);
    FAIL() << "a damaged record was read";
  } catch (const DamagedRecord& e) {
    EXPECT_NE(std::string(e.what()).find("Damaged record 3 of C:QdP11.Trn"), std::string::npos) << e.what();
  }
}

TEST_F(DepartmentFileTest, NamesAreReadPastADamagedRecordAndTheFirstFaultIsKept) {
  DepartmentFile file(files, table, platform::Access::kReadWrite);
  // Record 10 takes the file to 1280 bytes; the records skipped between are zeros and read as
  // empty names without a fault.
  for (long number : {1, 4, 10}) {
    DepartmentRecord record = test::SampleDepartment();
    record.name = "DEPT " + std::to_string(number);
    file.Write(number, record);
  }
  // Done after the writes, because the file is empty before them and has no such offset.
  bytes[2 * 128] = '\xFF';  // record 3: item 1 runs past the record
  bytes[6 * 128] = '\xFF';  // record 7 likewise
  const DepartmentNamesRead read = ReadDepartmentNames(file);
  DepartmentNames expected;
  expected[1] = "DEPT 1";
  expected[4] = "DEPT 4";
  expected[10] = "DEPT 10";
  EXPECT_EQ(read.names, expected);
  EXPECT_NE(read.fault.find("Damaged record 3 of C:QdP11.Trn"), std::string::npos) << read.fault;
}

TEST_F(DepartmentFileTest, AnUnmappedDataDriveIsNamed) {
  // Changed before the file is opened, as the constructor is what has to fail.
  table.fields[file_row::kDepartments][1] = "G";
  files.Unmap('G');
  try {
    DepartmentFile file(files, table, platform::Access::kReadWrite);
    FAIL() << "opened a file on an unmapped drive";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("drive G is not mapped"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace qor
