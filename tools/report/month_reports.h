#pragma once
// What qor-report makes of a month's files, a kept month's or the live
// ones (history/kept_months.h): its listing, its reports reprinted, its
// sales as CSV and the chart of the months kept.

#include <memory>
#include <string>
#include <vector>

#include "context/values.h"
#include "history/kept_months.h"
#include "platform/printer.h"
#include "reports/department_sales_report.h"
#include "tools/report/sales_chart.h"

namespace qor {

// Both views of a month, read as QMONTH reads them; `fault` says why a
// name reads blank.
struct MonthSales {
  std::unique_ptr<SalesReportData> cash;
  std::unique_ptr<SalesReportData> drop_in;
  std::string fault;
};
MonthSales ReadMonthSales(const MonthOnFile& month);

// The kept months, one line each under a header: the month, when it was
// kept and its month's cash and drop-in sales. A month that cannot be read
// says why on its line, and the reason is added to `faults`.
std::vector<std::string> KeptMonthsListing(platform::FileSystem& files, std::vector<std::string>& faults);

// The reports of the views of a kept month exactly as QMONTH printed them
// from the same files: each view one job, its headings with the company
// of the month's company file and the date and time it was kept, with the
// station's control texts. One line for each job delivered, saying where
// it went; a name printed blank is said on its own line first.
std::vector<std::string> PrintMonth(const MonthOnFile& month, std::string_view name,
                                    const std::vector<SalesView>& views, platform::Printer& printer,
                                    const PrinterValues& texts);

// The chart of the last `count` kept months (each keeping a bar), with the
// live month's share of each department, or the last kept month's when
// the live month has no sales yet; names and company as the live files
// have them.
SalesChart ChartOfMonths(platform::FileSystem& files, const MonthOnFile& live, int count);

}  // namespace qor
