#pragma once
// A month's sales as CSV for a spreadsheet (RFC 4180): UTF-8 with a byte
// order mark, so that a spreadsheet takes the names' accents as they are;
// a header row; fields separated by commas, a field quoted when it holds
// a comma, a quote or a line end; lines ended by CR LF; numbers exact,
// with a decimal point and no thousands separator.

#include <string>

#include "reports/department_sales_report.h"

namespace qor {

// For each view (cash, then drop-in) and each department, a line per
// category and then the department's line (its category name
// "(all categories)", no category number): sales, pieces and tickets of
// this week, this month, this year and last year. Names trimmed and
// converted from the PC character set; a name a spreadsheet would take
// for a formula (starting with "=", "+", "-" or "@") gets a leading "'".
std::string SalesCsv(const SalesReportData& cash, const SalesReportData& drop_in);

// A figure as the CSV writes it: "12.5", "0.25", "-3", "0".
std::string CsvNumber(const Decimal& figure);

}  // namespace qor
