// qor-report DIR --list | --print MONTH [--view cash|drop-in] | --csv [MONTH]
//            | --chart OUT.pdf [--months N]    [--wait SECONDS]
// The months kept in the installation's HISTORY/: listed, their
// department sales reports printed again as QMONTH printed them, their
// sales (or the sales as they are now) as CSV, the months as a chart.
// Exit status: 0 done, 1 failed, 2 usage.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/errors.h"
#include "command_line/standard_options.h"
#include "devices/installed_printer.h"
#include "devices/printer_types.h"
#include "filetable/file_table.h"
#include "history/kept_months.h"
#include "platform/files.h"
#include "platform/host_files.h"
#include "platform/printer.h"
#include "platform/record_locks.h"
#include "platform/settings.h"
#include "tools/report/month_reports.h"
#include "tools/report/report_options.h"
#include "tools/report/sales_csv.h"

namespace {

// The defaults 12 and 600 in this text repeat those of ReportOptions, and the actions and options
// named here are the ones ParseReportOptions takes, so a change to either has to be made here too.
constexpr qor::CommandUse kUse{
    "qor-report",
    "DIR --list | --print MONTH [--view cash|drop-in] | --csv [MONTH] | --chart OUT.pdf [--months N]",
    "The months kept in the installation in DIR, one for each month-end update (HISTORY/):\n"
    "  --list            the kept months, when each was kept and its month's sales\n"
    "  --print MONTH     its department sales reports as QMONTH printed them, to this\n"
    "                    station's printer; --view cash or drop-in prints one of them\n"
    "  --csv [MONTH]     its sales, pieces and tickets as CSV on standard output; without\n"
    "                    MONTH the files as they are now\n"
    "  --chart OUT.pdf   a page of the last N (default 12) months' sales by department\n"
    "  --wait SECONDS    how long to wait for a lock another station holds (default 600)\n"
    "MONTH is a kept month as --list names it: 2026-01, or 2026-01-2 for a second update.\n",
    "qor-report"};

// Returns the exit status for a failure, so a caller can report and leave in one statement. The
// message goes to standard error because standard output may be carrying the CSV or the PDF.
int Fail(const std::string& message) {
  std::fprintf(stderr, "qor-report: %s\n", qor::LineForTerminal(message).c_str());
  return 1;
}

void Say(const std::string& line) { std::printf("%s\n", qor::LineForTerminal(line).c_str()); }

// An empty fault prints nothing, so callers pass one on without testing it. The exit status is
// left to the caller.
void Warn(const std::string& fault) {
  if (!fault.empty()) std::fprintf(stderr, "qor-report: %s\n", qor::LineForTerminal(fault).c_str());
}

// The longest wait and what to say meanwhile. The notice goes to standard error, so that a wait
// during --csv or --chart - puts no text into the output.
qor::LockWait WaitFor(int seconds) {
  return {std::chrono::seconds(seconds), [](const std::string& what) {
            std::fprintf(stderr, "qor-report: waiting for %s, which another station holds\n",
                         qor::LineForTerminal(what).c_str());
          }};
}

// The whole listing comes out first and the faults follow on standard error. One unreadable month
// makes the status 1 even though the other months were listed.
int List(qor::platform::FileSystem& files) {
  std::vector<std::string> faults;
  for (const std::string& line : qor::KeptMonthsListing(files, faults)) Say(line);
  for (const std::string& fault : faults) Warn(fault);
  return faults.empty() ? 0 : 1;
}

// Opens the month before asking for the station's printer type, the step that may wait for a lock.
// SetUpPrinter has to fill the control texts before PrintMonth uses them.
int Print(qor::platform::FileSystem& files, const qor::ReportOptions& options,
          const qor::platform::Settings& settings) {
  const qor::MonthOnFile month = qor::OpenKeptMonth(files, options.month);
  qor::PrinterValues texts;
  qor::platform::DiskReaderLocks locks(files);
  qor::SetUpPrinter(texts, qor::InstalledPrinterType(files, locks, WaitFor(options.wait_seconds), settings.station));
  qor::platform::SystemPrinter printer(settings.printer);
  for (const std::string& line : qor::PrintMonth(month, options.month, options.views, printer, texts)) Say(line);
  return 0;
}

// Without a month the live files are read, under reader locks and with the wait from --wait; a
// kept month is opened without either.
int Csv(qor::platform::FileSystem& files, const qor::ReportOptions& options) {
  qor::platform::DiskReaderLocks locks(files);
  const qor::MonthOnFile month = options.month.empty()
                                     ? qor::ReadLiveMonth(files, locks, WaitFor(options.wait_seconds))
                                     : qor::OpenKeptMonth(files, options.month);
  const qor::MonthSales sales = qor::ReadMonthSales(month);
  // A name that reads blank is only warned about: the CSV is still written and the status stays 0.
  Warn(sales.fault);
  const std::string csv = qor::SalesCsv(*sales.cash, *sales.drop_in);
  // A short count from fwrite is a failure, but a full count may only mean that the bytes reached
  // the buffer. The flush forces them out, so a full disk or a closed pipe is noticed before 0 is
  // returned.
  if (std::fwrite(csv.data(), 1, csv.size(), stdout) != csv.size() || std::fflush(stdout) != 0)
    return Fail("the CSV cannot be written to standard output");
  return 0;
}

// `out` is the path made absolute, for writing; options.chart is the name as it was typed, for the
// message.
int Chart(qor::platform::FileSystem& files, const qor::ReportOptions& options, const std::string& out) {
  qor::platform::DiskReaderLocks locks(files);
  const qor::MonthOnFile live = qor::ReadLiveMonth(files, locks, WaitFor(options.wait_seconds));
  const qor::SalesChart chart = qor::ChartOfMonths(files, live, options.months);
  qor::WriteChartPdf(chart, out);
  // With "-" the PDF itself went to standard output, and a line printed after it would become part
  // of the document.
  if (out != "-")
    Say("Chart of " + std::to_string(chart.bars.size()) + (chart.bars.size() == 1 ? " kept month" : " kept months") +
        " written to " + options.chart);
  return 0;
}

// Turns every std::exception thrown below into a message and status 1, so the actions need no
// handling of their own.
int Run(const qor::ReportOptions& options) {
  try {
    const qor::platform::Settings settings = qor::platform::Settings::FromEnvironment();
    // Named from where the command was given, before DIR is entered.
    const std::string chart = options.chart.empty() || options.chart == "-" ? options.chart
                                                                             : qor::platform::AbsolutePath(options.chart);
    // Changes the working directory, so a relative OUT.pdf has to be resolved before this line and
    // DIR's files opened after it.
    qor::platform::EnterExistingDirectory(options.directory);
    qor::platform::DiskFileSystem files(settings.current_drive, settings.drives);
    // The file table is what marks a directory as an installation; a mistyped DIR ends here with a
    // clear message.
    if (!files.Exists(qor::kFileTableName))
      return Fail("there is no installation in " + options.directory + ": " + qor::kFileTableName + " is not there");
    // Each enumerator returns from its own case; the return after the switch serves a value
    // outside the enumeration.
    switch (options.action) {
      case qor::ReportAction::kList: return List(files);
      case qor::ReportAction::kPrint: return Print(files, options, settings);
      case qor::ReportAction::kCsv: return Csv(files, options);
      case qor::ReportAction::kChart: return Chart(files, options, chart);
    }
    return 1;
  } catch (const std::exception& failure) {
    return Fail(failure.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the parser, which would refuse a command line that does not start with DIR. A
  // status here means the call has been answered.
  if (const auto status = qor::AnswerStandardOptions(argc, argv, kUse)) return *status;
  // The program's own name is dropped, so that the parser finds DIR at index 0.
  const std::optional<qor::ReportOptions> options = qor::ParseReportOptions({argv + 1, argv + argc});
  if (!options) {
    std::fprintf(stderr, "%s\n", qor::UsageLine(kUse).c_str());
    return 2;
  }
  return Run(*options);
}
