#pragma once
// The category sales record of the cash and the accrual (drop-in) sales
// files: sales, pieces and tickets of one category for this week, this
// month, this year and last year. One record per category of the price
// list, numbered as the price list is (CategoryKey).
// docs/formats.md, "Category sales record".

#include <array>
#include <memory>
#include <string>

#include "base/decimal.h"
#include "base/record.h"
#include "filetable/file_table.h"
#include "platform/files.h"
#include "records/category_key.h"
#include "records/table_file.h"

namespace qor {

enum SalesPeriod { kThisWeek, kThisMonth, kThisYear, kLastYear };
inline constexpr int kSalesPeriods = 4;

struct CategorySalesRecord {
  std::array<Decimal, kSalesPeriods> sales;    // amounts, items 1 to 4
  std::array<Decimal, kSalesPeriods> pieces;   // items 5 to 8
  std::array<Decimal, kSalesPeriods> tickets;  // items 9 to 12
  StoredBytes stored{};  // as read: a write keeps what it does not change
  bool operator==(const CategorySalesRecord&) const = default;
};

// `length` bytes, or Error naming the file and record when the
// items do not fit; decoding throws DamagedRecord naming them.
std::string EncodeCategorySalesRecord(const CategorySalesRecord& record, const std::string& file_name, long number,
                                      int length);
CategorySalesRecord DecodeCategorySalesRecord(std::string bytes, const std::string& file_name, long number);

// One of the two sales files, by its row of the file table
// (file_row::kCashSales or file_row::kAccrualSales).
class CategorySalesFile {
 public:
  CategorySalesFile(platform::FileSystem& files, const FileTable& table, int row, platform::Access access);
  CategorySalesRecord Read(CategoryKey key);
  // A record that does not fit the row's record length is refused and
  // nothing is written.
  void Write(CategoryKey key, const CategorySalesRecord& sales);
  platform::RandomFile& File() { return file_.File(); }
  const std::string& Name() const { return file_.Name(); }

 private:
  TableFile file_;
};

}  // namespace qor
