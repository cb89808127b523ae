#pragma once
// The category sales record of the cash and the accrual (drop-in) sales
// files: sales, pieces and tickets of one category for this week, this
// month, this year and last year. One record per category of the price
// list, numbered as the price list is.

#include <array>
#include <string>
#include <string_view>

#include "base/decimal.h"

namespace qor {

enum SalesPeriod { kThisWeek, kThisMonth, kThisYear, kLastYear };
inline constexpr int kSalesPeriods = 4;

struct CategorySalesRecord {
  std::array<Decimal, kSalesPeriods> sales;    // amounts, items 1 to 4
  std::array<Decimal, kSalesPeriods> pieces;   // items 5 to 8
  std::array<Decimal, kSalesPeriods> tickets;  // items 9 to 12
  bool operator==(const CategorySalesRecord&) const = default;
};

// 10 x (department - 1) + category, both from 1 to 10.
long CategorySalesRecordNumber(int department, int category);

// File name and record number are for messages: a record that cannot be
// decoded throws DamagedRecord, one whose items do not fit the length
// platform::Error.
CategorySalesRecord DecodeCategorySales(std::string bytes, const std::string& file_name, long record);
std::string EncodeCategorySales(const CategorySalesRecord& sales, const std::string& file_name, long record,
                                int length);

}  // namespace qor
