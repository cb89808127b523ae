#pragma once
// One page of sales as pictures: the sales of each kept month as a bar of
// its departments, stacked, and one month's share of each department as
// a pie, with the company name, the months and the departments as labels.

#include <array>
#include <string>
#include <vector>

#include "base/decimal.h"
#include "records/category_key.h"

namespace qor {

// Sales by department, index 1 to 10 (0 unused): cash and drop-in together.
using DepartmentSales = std::array<Decimal, kDepartments + 1>;

struct ChartBar {
  std::string label;  // the kept month, "2026-01-2"
  DepartmentSales sales;
};

// Every text in UTF-8.
struct SalesChart {
  std::string company;
  std::array<std::string, kDepartments + 1> departments;  // as the legend names them
  std::vector<ChartBar> bars;                              // oldest first
  std::string share_label;                                 // what month the pie is of
  DepartmentSales share;
};

// The departments the chart shows: those with a name or with sales in a
// bar or in the share, in department order.
std::vector<int> ChartedDepartments(const SalesChart& chart);

// Each charted department's share of the pie's total in tenths of a
// percent, rounded: "36.2%"; empty when the total is 0.
std::vector<std::string> SharePercentages(const SalesChart& chart);

// The chart as a one-page PDF (letter size, landscape), written to the
// file; "-" is standard output. Error naming the file when it
// cannot be written.
void WriteChartPdf(const SalesChart& chart, const std::string& path);

}  // namespace qor
