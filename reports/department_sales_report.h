#pragma once
// The department sales analysis and the category sales summary of one
// sales file, laid out from figures already read: five pages of one job.

#include <array>
#include <functional>
#include <string>

#include "context/values.h"
#include "platform/printer.h"
#include "records/category_key.h"
#include "records/category_sales.h"
#include "records/departments.h"

namespace qor {

// Which sales file the reports are of.
enum class SalesView { kCash = 1, kDropIn = 2 };

// What the reports print, by category record number 1 to 100 (CategoryKey;
// index 0 unused).
struct SalesReportData {
  DepartmentNames departments;
  std::array<std::string, kCategoryRecords + 1> category_names;
  std::array<CategorySalesRecord, kCategoryRecords + 1> sales;
};

// Each department's figures, the sums of its ten categories (index 1 to
// 10; 0 unused), and the sums of all ten departments.
struct DepartmentFigures {
  std::array<CategorySalesRecord, kDepartments + 1> department;
  CategorySalesRecord total;
};
DepartmentFigures SumDepartments(const SalesReportData& data);

// The texts of every page heading; `time` is asked for the clock text
// afresh before each heading.
struct ReportHeading {
  std::string company;
  std::string date;  // MM/DD/YY
  std::function<std::string()> time;
};

// Appends both reports to the job: the form length and condensed pitch
// control texts, the analysis on pages 1 and 2, the summary on pages 3 to 5.
void PrintSalesReports(platform::PrintJob& job, SalesView view, const SalesReportData& data,
                       const ReportHeading& heading, const PrinterValues& printer);

}  // namespace qor
