/*
 * Reads the sales of kept or live months and turns them into listing lines, reprinted reports or
 * the data of a chart. ReadMonthSales is the common step for the listing and the chart: it loads
 * the cash and drop-in views, which are then summed by department for the current month.
 * PrintMonth reads each view itself, because each becomes a print job of its own. The listing
 * catches the error of a bad month and goes on, while the reprint and the chart let it reach the
 * caller.
 */
#include "tools/report/month_reports.h"

#include <algorithm>

#include "base/text.h"
#include "clock/clock_texts.h"
#include "platform/cp437.h"
#include "records/company.h"
#include "reports/sales_report_inputs.h"
#include "screen/print_using.h"

namespace qor {

namespace {

// 14 characters wide, the same as each amount column in the listing's header; a wider mask needs a
// wider header.
constexpr std::string_view kAmountMask = "###,###,###.##";

// Fills up with blanks but never cuts, so a text longer than its column pushes the rest of the
// line to the right.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// The company name as the start-up takes it for the headings: field 2,
// as it stands. Blank when the month has no company file.
std::string CompanyName(platform::FileSystem& files) {
  if (!files.Exists(kCompanyFileName)) return "";
  return ReadCompanyFile(files).field[2];
}

// "01/15/2026  9:30 AM", from the stamp of a kept month.
std::string KeptWhen(const KeptStamp& kept) {
  if (kept.date.empty()) return "(no stamp)";
  std::string date = kept.date;
  // The stamp holds its date as 01-31-2026; the listing shows 01/31/2026.
  std::replace(date.begin(), date.end(), '-', '/');
  return date + " " + Time12(ClockStamp(kept.date, kept.time));
}

// MM/DD/YY, as the start-up writes the date of the headings.
std::string HeadingDate(const KeptStamp& kept) {
  // The length test covers the fixed positions cut below: 01-31-2026 gives 01, 31 and 26, hence
  // 01/31/26. A month without a stamp gets a blank date.
  if (kept.date.size() != 10) return "";
  return kept.date.substr(0, 2) + "/" + kept.date.substr(3, 2) + "/" + kept.date.substr(8, 2);
}

Decimal MonthTotal(const SalesReportData& data) { return SumDepartments(data).total.sales[kThisMonth]; }

// Cash and drop-in added together: 520 in each view makes 1040 for the department. Departments
// count from 1, so entry 0 is not filled.
DepartmentSales MonthByDepartment(const MonthSales& sales) {
  const DepartmentFigures cash = SumDepartments(*sales.cash);
  const DepartmentFigures drop_in = SumDepartments(*sales.drop_in);
  DepartmentSales month;
  for (int department = 1; department <= kDepartments; ++department)
    month[department] = cash.department[department].sales[kThisMonth] + drop_in.department[department].sales[kThisMonth];
  return month;
}

// A negative figure counts as sales too; only a month with zero in every entry has none.
bool AnySales(const DepartmentSales& sales) {
  return std::any_of(sales.begin(), sales.end(), [](const Decimal& figure) { return !figure.IsZero(); });
}

}  // namespace

MonthSales ReadMonthSales(const MonthOnFile& month) {
  MonthSales sales;
  for (SalesView view : {SalesView::kCash, SalesView::kDropIn}) {
    SalesReportInputs inputs = ReadSalesReportInputs(*month.files, month.table, view);
    // The first fault is the one kept, so a fault in the cash view hides one in the drop-in view.
    if (sales.fault.empty()) sales.fault = inputs.fault;
    (view == SalesView::kCash ? sales.cash : sales.drop_in) = std::move(inputs.data);
  }
  return sales;
}

std::vector<std::string> KeptMonthsListing(platform::FileSystem& files, std::vector<std::string>& faults) {
  std::vector<std::string> listing = {Padded("MONTH", 11) + Padded("KEPT", 21) + "    CASH SALES   DROP-IN SALES"};
  for (const KeptMonth& kept : ListKeptMonths(files)) {
    const std::string name = kept.name.Text();
    std::string line = Padded(name, 11) + Padded(KeptWhen(kept.kept), 21);
    // The try is inside the loop so that one damaged month costs only its own line. Its reason
    // goes both on that line and into `faults`, from which the caller sets the exit status.
    try {
      const MonthSales sales = ReadMonthSales(OpenKeptMonth(files, name));
      line += PrintUsing(kAmountMask, {MonthTotal(*sales.cash)}) + "  " +
              PrintUsing(kAmountMask, {MonthTotal(*sales.drop_in)});
    } catch (const Error& unreadable) {
      line += "cannot be read: " + std::string(unreadable.what());
      faults.push_back(name + ": " + unreadable.what());
    }
    listing.push_back(line);
  }
  return listing;
}

std::vector<std::string> PrintMonth(const MonthOnFile& month, std::string_view name,
                                    const std::vector<SalesView>& views, platform::Printer& printer,
                                    const PrinterValues& texts) {
  // Worked out once from the stamp. The heading asks for the time through a function, and this one
  // gives the kept time at each call instead of the clock's.
  const std::string time = Time12(ClockStamp(month.kept.date, month.kept.time));
  const ReportHeading heading{.company = CompanyName(*month.files),
                              .date = HeadingDate(month.kept),
                              .time = [time] { return time; }};
  std::vector<std::string> said;
  for (SalesView view : views) {
    const SalesReportInputs inputs = ReadSalesReportInputs(*month.files, month.table, view);
    platform::PrintJob job(printer);
    PrintSalesReports(job, view, *inputs.data, heading, texts);
    // Finish ends the job and tells where it went; a job file is named first, then the printer
    // command, and the printer itself when neither applies.
    const platform::Delivery delivery = job.Finish();
    if (!inputs.fault.empty()) said.push_back(inputs.fault);
    const std::string where = !delivery.job_file.empty() ? delivery.job_file
                              : delivery.to_command      ? "the printer command"
                                                         : "the printer";
    said.push_back("Printed the " + std::string(view == SalesView::kCash ? "cash" : "drop-in") +
                   " sales reports of " + std::string(name) + " to " + where);
  }
  return said;
}

SalesChart ChartOfMonths(platform::FileSystem& files, const MonthOnFile& live, int count) {
  SalesChart chart;
  chart.company = platform::Cp437TextToUtf8(Trimmed(CompanyName(*live.files)));
  const MonthSales now = ReadMonthSales(live);
  for (int department = 1; department <= kDepartments; ++department)
    chart.departments[department] = platform::Cp437TextToUtf8(Trimmed(now.cash->departments[department]));
  std::vector<KeptMonth> kept = ListKeptMonths(files);
  // Drops from the front, which keeps the newest months because the list runs from oldest to
  // newest: with 14 kept and a count of 12, the first two go.
  if (static_cast<int>(kept.size()) > count) kept.erase(kept.begin(), kept.end() - count);
  for (const KeptMonth& month : kept)
    chart.bars.push_back({month.name.Text(), MonthByDepartment(ReadMonthSales(OpenKeptMonth(files, month.name.Text())))});
  chart.share = MonthByDepartment(now);
  chart.share_label = "This month so far";
  // Without sales in the live month the pie shows the newest bar instead. With no bars either, the
  // empty share and its label stay as they are.
  if (!AnySales(chart.share) && !chart.bars.empty()) {
    chart.share = chart.bars.back().sales;
    chart.share_label = "Share of " + chart.bars.back().label;
  }
  return chart;
}

}  // namespace qor
