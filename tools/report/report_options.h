#pragma once
// The command line of qor-report, read into one value.

#include <optional>
#include <string>
#include <vector>

#include "reports/department_sales_report.h"

namespace qor {

enum class ReportAction { kList, kPrint, kCsv, kChart };

struct ReportOptions {
  std::string directory;
  ReportAction action = ReportAction::kList;
  std::string month;  // --print MONTH, --csv MONTH; empty for --csv: the files as they are now
  std::vector<SalesView> views = {SalesView::kCash, SalesView::kDropIn};  // --print; --view picks one
  std::string chart;  // --chart OUT
  int months = 12;    // --months: the kept months the chart shows, 1 to 120
  int wait_seconds = 600;  // --wait: for a lock another station holds on the live files
};

// DIR, then one of --list, --print MONTH [--view cash|drop-in], --csv
// [MONTH], --chart OUT [--months N], and --wait SECONDS anywhere after
// DIR; nothing when the arguments are not that (a usage error).
std::optional<ReportOptions> ParseReportOptions(const std::vector<std::string>& arguments);

}  // namespace qor
