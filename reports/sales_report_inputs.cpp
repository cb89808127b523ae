/*
 * Fills the report data of one view from three files: the department names first, then a category
 * name and a sales record for each of the hundred keys. A damaged name leaves a blank and a fault
 * text, while a damaged sales record ends the read with its exception.
 */
#include "reports/sales_report_inputs.h"

#include "base/record.h"
#include "filetable/file_table.h"
#include "records/price_list.h"

namespace qor {

namespace {

std::string BlankNameFault(const std::string& damage) { return damage + ": the report prints its name blank"; }

}  // namespace

int SalesFileRow(SalesView view) {
  return view == SalesView::kCash ? file_row::kCashSales : file_row::kAccrualSales;
}

SalesReportInputs ReadSalesReportInputs(platform::FileSystem& files, const FileTable& table, SalesView view) {
  SalesReportInputs inputs;
  {
    DepartmentFile departments(files, table, platform::Access::kRead);
    DepartmentNamesRead read = ReadDepartmentNames(departments);
    inputs.files_read.push_back(departments.Name());
    inputs.data->departments = read.names;
    if (!read.fault.empty()) inputs.fault = BlankNameFault(read.fault);
  }
  PriceFile prices(files, table, platform::Access::kRead);
  CategorySalesFile sales(files, table, SalesFileRow(view), platform::Access::kRead);
  for (int department = 1; department <= kDepartments; ++department) {
    for (int category = 1; category <= kCategories; ++category) {
      const CategoryKey key{department, category};
      try {
        inputs.data->category_names[key.Record()] = prices.Read(key).name[0];
      } catch (const DamagedRecord& damaged) {
        // Only the first fault is kept; one from the department names comes before any category's.
        if (inputs.fault.empty()) inputs.fault = BlankNameFault(damaged.what());
      }
      // Outside the try, so that damage here reaches the caller instead of passing as a blank
      // name.
      inputs.data->sales[key.Record()] = sales.Read(key);
    }
  }
  inputs.files_read.push_back(prices.Name());
  inputs.files_read.push_back(sales.Name());
  return inputs;
}

}  // namespace qor
