/*
 * Checks how the file table is sized: the records counted for a row's files, the drives and limits
 * a table is left with, and the printed row and totals lines. Where file lengths matter, a test
 * puts files of a chosen length into a file system in memory, alters a default table and runs the
 * sizing through a wrapper that passes size queries on and fails the test on other file work.
 * Sizing changes the table in place and hands the counts back separately, so some tests look at
 * the table and others at the counts.
 */
#include "programs/filesetup/file_sizing.h"

#include <gtest/gtest.h>

#include "programs/filesetup/file_setup.h"

namespace qor {
namespace {

using namespace file_column;

// Answers size queries and nothing else: any other call fails the test.
class SizeOnlyFiles : public platform::FileSystem {
 public:
  explicit SizeOnlyFiles(platform::FileSystem& inner) : inner_(inner) {}
  char CurrentDrive() const override { return inner_.CurrentDrive(); }
  bool MapsDrive(char drive) const override { return inner_.MapsDrive(drive); }
  // Counted before the query is passed on, so asking for a file that does not exist counts as
  // well.
  std::optional<std::uint64_t> Size(std::string_view name) override {
    ++sizes;
    return inner_.Size(name);
  }
  bool Exists(std::string_view) override { return Refuse("Exists"); }
  using platform::FileSystem::ReadText;
  // The comma operator records the failure first and then yields an empty text, because the
  // failure does not stop the caller.
  std::string ReadText(std::string_view, std::uint64_t) override { return Refuse("ReadText"), ""; }
  void ReplaceText(std::string_view, std::string_view) override { Refuse("ReplaceText"); }
  std::unique_ptr<platform::RandomFile> OpenRandom(std::string_view, int, platform::Access) override {
    return Refuse("OpenRandom"), nullptr;
  }
  void Remove(std::string_view) override { Refuse("Remove"); }
  void MakeShareable(std::string_view) override { Refuse("MakeShareable"); }
  std::string HostPath(std::string_view) override { return Refuse("HostPath"), ""; }
  void WriteNewFile(std::string_view, std::string_view) override { Refuse("WriteNewFile"); }
  std::vector<std::string> Folders(std::string_view) override { return Refuse("Folders"), std::vector<std::string>(); }
  bool MakeFolder(std::string_view) override { return Refuse("MakeFolder"); }
  bool RenameFolder(std::string_view, std::string_view) override { return Refuse("RenameFolder"); }
  void RemoveFolder(std::string_view) override { Refuse("RemoveFolder"); }
  std::unique_ptr<platform::FileSystem> Folder(std::string_view) override { return Refuse("Folder"), nullptr; }
  int sizes = 0;

 private:
  // Returns false so that the bool overrides can return the call itself. ADD_FAILURE is not fatal:
  // sizing runs on, and one run can report several refused calls.
  static bool Refuse(const char* call) {
    ADD_FAILURE() << "sizing called " << call;
    return false;
  }
  // Held by reference, so the wrapped file system must outlive the wrapper.
  platform::FileSystem& inner_;
};

class Sizing : public ::testing::Test {
 protected:
  void Put(const std::string& name, std::size_t bytes) { files.Bytes(name) = std::string(bytes, 'x'); }
  // The wrapper lives for one call, so its query count is lost; a test that needs the count makes
  // its own.
  RecordsUsed Size(FileTable& table, SizingMode mode, char drive = 'C') {
    SizeOnlyFiles only_sizes(files);
    return LoadAndSizeTable(table, mode, drive, only_sizes);
  }
  platform::MemoryFileSystem files;
};

// Row 1 holds 25600 + 2048 + 1024 = 28672 bytes, which at 256 a record is 112 records and 28K. Row
// 5 shows that the count keeps its fraction: 1000 / 128 = 7.8125, rounded to 8 when printed. Row 2
// has no files and counts as zero.
TEST_F(Sizing, RecordsUsedAreTheBytesOfTheDataIndexAndMapFilesOverTheRecordLength) {
  Put("C:QdC2.Mas", 25600);
  Put("C:QdC2.IDX", 2048);
  Put("C:QdC2.MAP", 1024);
  Put("C:QdR3.Trn", 1000);
  Put("D:QdO1.Trn", 128 * 40);
  FileTable table = DefaultFileTable('C');
  // D lies within A to J, so the refresh leaves it and the 5120 bytes on D are found: 5120 / 128 =
  // 40.
  table.fields[11][kDataDrive] = "D";
  const RecordsUsed used = Size(table, SizingMode::kRefresh);
  struct Case {
    int row;
    Decimal records_used;
    const char* line;
  } cases[] = {
      {1, Decimal(112), "Customer Master      |C|  |C|  |15000|  3750K        112     28K  "},
      {5, Decimal::FromText("7.8125"), "Summ. Transactions   |C|  | |  | 2000|   250K          8      1K  "},
      {11, Decimal(40), "Operators            |D|  | |  |   50|     6K         40      5K  "},
      {2, Decimal(), "Ticket Master        |C|  |C|  |15000|  3750K          0      0K  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(used[c.row], c.records_used);
    EXPECT_EQ(FileRowLine(table, c.row, used[c.row]), c.line);
  }
}

TEST_F(Sizing, TwentyRowsOf256BytesAtFifteenThousandGive3750KEach) {
  FileTable table = DefaultFileTable('C');
  for (int row = 1; row <= kFileTableRows; ++row) {
    table.fields[row][kRecordLength] = "256";
    table.fields[row][kRecordLimit] = "15000";
  }
  // Nothing is sized here, so the used columns of the totals stay at zero. The limits are 15000 *
  // 256 / 1024 = 3750K a row, times 20 rows.
  RecordsUsed used;
  for (int row = 1; row <= kFileTableRows; ++row) EXPECT_EQ(KByteLimit(table, row), Decimal(3750)) << row;
  const FileTotals totals = ComputeTotals(table, used);
  EXPECT_EQ(totals.kbyte_limits, Decimal(75000));
  EXPECT_EQ(FileTotalsLine(totals), "File Totals                    300000  75000K          0      0K");
}

TEST_F(Sizing, TheBuiltInColumnsWinOverTheStoredOnesInBothModes) {
  Put("C:QdR1.Mas", 2560);
  for (SizingMode mode : {SizingMode::kRefresh, SizingMode::kInitialise}) {
    FileTable table = DefaultFileTable('C');
    // Wrong description, record length and file name. Going by the stored name would find no file,
    // and dividing by the stored length would give 2560 / 128 = 20 instead of 10.
    table.fields[2] = {"Tickets", "C", "C", "15000", "128", "QdX1.Mas", "0"};
    const RecordsUsed used = Size(table, mode);
    EXPECT_EQ(table.fields[2], DefaultFileTable('C').fields[2]);
    EXPECT_EQ(used[2], Decimal(10)) << "measured at 256 bytes a record";
  }
}

// The data drive decides. When it is outside A to J or empty, both drives go to the default, so
// row 1 loses its valid index drive E. When it is valid the index drive stays as it is, so row 8
// keeps Q. Rows without a key, 3 and 5, get a blank index drive in either case.
TEST_F(Sizing, RefreshMovesDataDrivesOutsideAToJToTheDefaultDriveAndKeepsTheLimits) {
  FileTable table = DefaultFileTable('C');
  table.fields[5][kDataDrive] = "M";
  table.fields[5][kIndexDrive] = "M";
  table.fields[1][kDataDrive] = "Z";
  table.fields[1][kIndexDrive] = "E";
  table.fields[8][kDataDrive] = "J";
  table.fields[8][kIndexDrive] = "Q";
  table.fields[9][kDataDrive] = "";
  table.fields[3][kIndexDrive] = "C";
  table.fields[4][kRecordLimit] = "1234";
  Size(table, SizingMode::kRefresh, 'C');
  struct Case {
    int row;
    const char* data;
    const char* index;
  } cases[] = {{5, "C", " "}, {1, "C", "C"}, {8, "J", "Q"}, {9, "C", "C"}, {3, "C", " "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(table.fields[c.row][kDataDrive], c.data);
    EXPECT_EQ(table.fields[c.row][kIndexDrive], c.index);
  }
  EXPECT_EQ(table.fields[4][kRecordLimit], "1234");
}

// Unlike a refresh, initialising discards the stored limits: the 99 in row 1 becomes 15000 again.
TEST_F(Sizing, InitialisingOnDriveFPutsEveryRowOnFAtItsDefaultLimit) {
  FileTable table = DefaultFileTable('C');
  table.fields[1][kRecordLimit] = "99";
  table.fields[3][kIndexDrive] = "C";
  Size(table, SizingMode::kInitialise, 'F');
  EXPECT_EQ(table.fields, DefaultFileTable('F').fields);
  for (int row = 1; row <= kFileTableRows; ++row) {
    SCOPED_TRACE(row);
    const BuiltInFile& file = BuiltInFileOf(row);
    EXPECT_EQ(table.fields[row][kDataDrive], "F");
    EXPECT_EQ(table.fields[row][kIndexDrive], file.key_length > 0 ? "F" : " ");
    EXPECT_EQ(table.fields[row][kRecordLimit], std::to_string(file.record_limit));
  }
  EXPECT_EQ(table.fields[1][kRecordLimit], "15000");
  EXPECT_EQ(table.fields[3][kRecordLimit], "110");
}

// A drive that is not mapped has no files; the row keeps its letter.
TEST_F(Sizing, FilesOnAnUnmappedDriveCountAsNothing) {
  Put("E:QdA1.Trn", 1280);
  Put("E:QdA1.IDX", 128);
  // While E was mapped the two files would have counted as (1280 + 128) / 128 = 11 records.
  files.Unmap('E');
  FileTable table = DefaultFileTable('C');
  table.fields[8][kDataDrive] = table.fields[8][kIndexDrive] = "E";
  const RecordsUsed used = Size(table, SizingMode::kRefresh);
  EXPECT_EQ(used[8], Decimal());
  EXPECT_EQ(FileRowLine(table, 8, used[8]), "A/R Open Items       |E|  |E|  | 8000|  1000K          0      0K  ");
}

// On C there is just the data file: 1280 / 128 = 10. With data on G and index and map on H it is
// (2560 + 128 + 256) / 128 = 23.
TEST_F(Sizing, SizingOneRowMeasuresItsFilesWhereTheRowNowNamesThem) {
  Put("C:QdA1.Trn", 1280);
  Put("G:QdA1.Trn", 2560);
  Put("H:QdA1.IDX", 128);
  Put("H:QdA1.MAP", 256);
  FileTable table = DefaultFileTable('C');
  SizeOnlyFiles only_sizes(files);
  EXPECT_EQ(SizeRow(table, 8, only_sizes), Decimal(10));
  table.fields[8][kDataDrive] = "G";
  table.fields[8][kIndexDrive] = "H";
  EXPECT_EQ(SizeRow(table, 8, only_sizes), Decimal(23));
  // Three queries for each of the two calls, the missing index and map files on C included.
  EXPECT_EQ(only_sizes.sizes, 6);
}

// The used size is 12345678 * 256 / 1024 = 3086419.5, printed as 3086420. Both figures outgrow
// their fields, so the line gets longer instead of losing digits.
TEST_F(Sizing, AFigureTooWideForItsFieldIsPrintedWholeBehindAPercentSign) {
  FileTable table = DefaultFileTable('C');
  EXPECT_EQ(FileRowLine(table, 1, Decimal(12345678)),
            "Customer Master      |C|  |C|  |15000|  3750K     %12345678  %3086420K  ");
}

}  // namespace
}  // namespace qor
