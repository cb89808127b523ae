/*
 * Checks that errors from files opened through the file table name the row that gave the record
 * length. The fixture shortens three rows, and a table of cases then reads damaged records and
 * encodes oversized ones through the department, price and category sales files, comparing each
 * message in full. A last test checks that adding the row leaves the type of the error unchanged.
 */
#include "records/table_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "filetable/file_table.h"
#include "platform/files.h"
#include "records/category_sales.h"
#include "records/departments.h"
#include "records/price_list.h"

namespace qor {
namespace {

// A file table whose rows give record lengths too short for the records:
// the damage may be the row's, so the message names the row.
class TableFileTest : public ::testing::Test {
 protected:
  TableFileTest() : table(DefaultFileTable('C')) {
    table.fields[file_row::kPriceList][4] = "20";
    table.fields[file_row::kDepartments][4] = "28";
    table.fields[file_row::kCashSales][4] = "10";
  }
  platform::MemoryFileSystem files;
  FileTable table;
};

TEST_F(TableFileTest, ARecordThatCannotBeDecodedOrDoesNotFitSaysWhereItsLengthCameFrom) {
  using platform::Access;
  const CategoryKey key{1, 1};
  DepartmentRecord long_department;
  long_department.name = std::string(30, 'D');
  PriceRecord long_price;
  // The name takes 31 bytes with its length byte, the empty item 1 takes 1, item 2 takes 2, the
  // ten empty names and zero amounts 20 and the pieces 20: the 74 bytes of the expected message.
  long_price.name[0] = std::string(30, 'P');
  struct Case {
    const char* file;
    std::function<void()> run;
    const char* error;
  } cases[] = {
      {"QdP11.Trn", [&] { DepartmentFile(files, table, Access::kRead).Read(1); },
       "Damaged record 1 of C:QdP11.Trn: a text runs past the record at byte 1; record length 28 from row 13 of "
       "Qd1.Mas"},
      {"QdP11.Trn", [&] { DepartmentFile(files, table, Access::kReadWrite).Write(1, long_department); },
       "Cannot write record 1 of C:QdP11.Trn: its items take 51 bytes, the record holds 28; record length 28 from "
       "row 13 of Qd1.Mas"},
      {"QdP1.Mas", [&] { PriceFile(files, table, Access::kRead).Read(key); },
       "Damaged record 1 of C:QdP1.Mas: a text runs past the record at byte 1; record length 20 from row 3 of "
       "Qd1.Mas"},
      {"QdP1.Mas", [&] { PriceFile(files, table, Access::kRead).Encode(key, long_price); },
       "Cannot write record 1 of C:QdP1.Mas: its items take 74 bytes, the record holds 20; record length 20 from "
       "row 3 of Qd1.Mas"},
      {"QdP3.Trn", [&] { CategorySalesFile(files, table, file_row::kCashSales, Access::kRead).Read(key); },
       "Damaged record 1 of C:QdP3.Trn: a number is longer than 8 bytes at byte 1; record length 10 from row 18 of "
       "Qd1.Mas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // As a length byte, FF asks for 255 bytes, more than any of these records or a number can
    // have. The bytes are set before run(), because each case opens its file only when called.
    files.Bytes(c.file) = std::string(1, '\xFF') + std::string(63, '\0');  // record 1 whole, its first byte bad
    try {
      c.run();
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), c.error);
    }
  }
}

TEST_F(TableFileTest, ADamagedRecordStaysADamagedRecord) {
  files.Bytes("QdP11.Trn") = std::string(1, '\xFF');
  DepartmentFile file(files, table, platform::Access::kRead);
  // DamagedRecord is also an Error, so Noting has to catch it first; caught as an Error, it would
  // be thrown on as a plain one and fail here.
  EXPECT_THROW(file.Read(1), DamagedRecord);
}

}  // namespace
}  // namespace qor
