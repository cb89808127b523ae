#pragma once
// What the department sales reports are made of, read from the department,
// price list and sales files of a file table: the live files, or the
// copies of a kept month.

#include <memory>
#include <string>
#include <vector>

#include "filetable/file_table.h"
#include "platform/files.h"
#include "reports/department_sales_report.h"

namespace qor {

// The figures and names of one view. A name that cannot be read prints
// blank and `fault` says why; the names of the files read are for the
// caller to release.
struct SalesReportInputs {
  std::unique_ptr<SalesReportData> data = std::make_unique<SalesReportData>();
  std::string fault;
  std::vector<std::string> files_read;
};

// Reads without locks, as the reports always have: figures posted
// meanwhile may or may not be in. A sales record that cannot be read
// throws its DamagedRecord, since every total would be wrong without it.
SalesReportInputs ReadSalesReportInputs(platform::FileSystem& files, const FileTable& table, SalesView view);

// The file-table row of the view's sales file.
int SalesFileRow(SalesView view);

}  // namespace qor
