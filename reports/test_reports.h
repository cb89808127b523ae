#pragma once
// For tests of the sales reports: the figures and names of a small shop,
// control texts that show where they are sent, and printed lines compared
// whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "records/price_list.h"
#include "reports/department_sales_report.h"

namespace qor::test {

inline Decimal N(const char* text) { return Decimal::FromText(text); }

// Sales, pieces and tickets of this week, this month, this year, last year.
inline CategorySalesRecord Figures(std::array<const char*, 4> sales, std::array<const char*, 4> pieces,
                                   std::array<const char*, 4> tickets) {
  CategorySalesRecord record;
  for (int period = 0; period < kSalesPeriods; ++period) {
    record.sales[period] = N(sales[period]);
    record.pieces[period] = N(pieces[period]);
    record.tickets[period] = N(tickets[period]);
  }
  return record;
}

inline long Record(int department, int category) { return CategoryKey{department, category}.Record(); }

// Two departments with sales all year; a third with sales this week and
// this month only, so it is in the totals but in none of the sections;
// nothing last year; a category without a name; this year's pieces of
// SHIRT HUNG too wide for the summary's six digits; a department name with
// a control byte in it.
inline std::unique_ptr<SalesReportData> SalesFixture() {
  auto data = std::make_unique<SalesReportData>();
  data->departments[1] = "SHIRTS";
  data->departments[2] = "DRY CLEANING";
  data->departments[3] = "ALTERATIONS";
  data->departments[4] = "LEATHER";
  data->departments[10] = "HOUSE\x1bHOLD";
  data->category_names[Record(1, 1)] = "SHIRT HUNG";
  data->category_names[Record(2, 1)] = "SUITS";
  data->category_names[Record(3, 1)] = "HEMS";
  data->category_names[Record(4, 1)] = "JACKETS";
  data->sales[Record(1, 1)] = Figures({"120.50", "480", "5000", "0"}, {"100", "400", "1234567", "0"},
                                      {"20", "80", "1000", "0"});
  data->sales[Record(1, 2)] = Figures({"10.25", "40", "500", "0"}, {"5", "20", "250", "0"}, {"5", "20", "250", "0"});
  data->sales[Record(2, 1)] = Figures({"200", "900", "9000", "0"}, {"40", "180", "1800", "0"},
                                      {"30", "150", "1500", "0"});
  data->sales[Record(3, 1)] = Figures({"30", "60", "0", "0"}, {"3", "6", "0", "0"}, {"3", "6", "0", "0"});
  return data;
}

inline PrinterValues ControlTexts() {
  PrinterValues printer;
  printer.form_length66 = "<FL66>";
  printer.condensed = "<COND>";
  printer.underline_on = "<U>";
  printer.underline_off = "</U>";
  return printer;
}

// The names of the data in the department and price list files of the
// table, and its figures in the sales file of the row.
inline void PutSalesData(platform::FileSystem& files, const FileTable& table, const SalesReportData& data,
                         int sales_row) {
  DepartmentFile departments(files, table, platform::Access::kReadWrite);
  PriceFile prices(files, table, platform::Access::kReadWrite);
  CategorySalesFile sales(files, table, sales_row, platform::Access::kReadWrite);
  for (int department = 1; department <= kDepartments; ++department) {
    DepartmentRecord record;
    record.name = data.departments[department];
    departments.Write(department, record);
    for (int category = 1; category <= kCategories; ++category) {
      const CategoryKey key{department, category};
      PriceRecord price;
      price.name[0] = data.category_names[key.Record()];
      prices.Write(key, price);
      sales.Write(key, data.sales[key.Record()]);
    }
  }
}

// Whole lines compared; a difference is shown with its line number.
inline void ExpectLines(const std::vector<std::string>& printed, const std::vector<std::string>& expected) {
  for (std::size_t i = 0; i < std::max(printed.size(), expected.size()); ++i) {
    const std::string got = i < printed.size() ? printed[i] : "(no line)";
    const std::string want = i < expected.size() ? expected[i] : "(no line)";
    if (got != want) {
      ADD_FAILURE() << "line " << i + 1 << "\n printed: \"" << got << "\"\nexpected: \"" << want << "\"";
      return;
    }
  }
}

}  // namespace qor::test
