/*
 * Tests the command line, the CSV and the work on kept months without a real disk, printer or
 * clock. The option and CSV tests call their functions directly with tables of cases or the sales
 * fixture. The KeptShop tests build an installation in memory, keep two months with a fake clock
 * and then read them back through the listing, the reprint and the chart. Their expected amounts
 * all follow from the fixture's figures and the factors used in the KeptShop constructor.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "filetable/file_table.h"
#include "forms/test_support.h"
#include "history/kept_months.h"
#include "network/memory_reader_locks.h"
#include "records/company.h"
#include "records/test_records.h"
#include "reports/test_reports.h"
#include "tools/report/month_reports.h"
#include "tools/report/report_options.h"
#include "tools/report/sales_csv.h"

namespace qor {
namespace {

TEST(ReportOptions, TakeOneActionWithItsOwnOptionsAfterTheDirectory) {
  // The member defaults are those of ReportOptions, so a row names only what its arguments change.
  // A refused row needs just its arguments and false.
  struct Case {
    std::vector<std::string> arguments;
    bool taken;
    ReportAction action = ReportAction::kList;
    std::string month = "";
    std::vector<SalesView> views = {SalesView::kCash, SalesView::kDropIn};
    int months = 12;
    int wait = 600;
  } cases[] = {
      {{"shop", "--list"}, true},
      {{"shop", "--print", "2026-01"}, true, ReportAction::kPrint, "2026-01"},
      {{"shop", "--print", "2026-01-2", "--view", "drop-in"}, true, ReportAction::kPrint, "2026-01-2",
       {SalesView::kDropIn}},
      {{"shop", "--view", "cash", "--print", "2026-01"}, true, ReportAction::kPrint, "2026-01", {SalesView::kCash}},
      {{"shop", "--csv"}, true, ReportAction::kCsv},
      {{"shop", "--csv", "--wait", "5"}, true, ReportAction::kCsv, "", {SalesView::kCash, SalesView::kDropIn}, 12, 5},
      {{"shop", "--csv", "2025-12"}, true, ReportAction::kCsv, "2025-12"},
      {{"shop", "--chart", "out.pdf", "--months", "24"}, true, ReportAction::kChart, "",
       {SalesView::kCash, SalesView::kDropIn}, 24},
      {{}, false},
      {{"shop"}, false},
      {{"--list", "shop"}, false},
      {{"shop", "--list", "--csv"}, false},
      {{"shop", "--print"}, false},
      {{"shop", "--print", "--view", "cash"}, false},
      {{"shop", "--print", "2026-01", "--view", "both"}, false},
      {{"shop", "--csv", "--view", "cash"}, false},
      {{"shop", "--chart"}, false},
      {{"shop", "--chart", "out.pdf", "--months", "0"}, false},
      {{"shop", "--chart", "out.pdf", "--months", "121"}, false},
      {{"shop", "--list", "--months", "3"}, false},
      {{"shop", "--list", "--wait", "-1"}, false},
      {{"shop", "--list", "extra"}, false},
  };
  for (const Case& c : cases) {
    std::string call;
    for (const std::string& argument : c.arguments) call += argument + " ";
    // Puts the command line into each failure message, since all rows share the same checks.
    SCOPED_TRACE(call);
    const std::optional<ReportOptions> options = ParseReportOptions(c.arguments);
    // Stops the test on a mismatch, because the checks below read the options.
    ASSERT_EQ(options.has_value(), c.taken);
    if (!options) continue;
    EXPECT_EQ(options->directory, "shop");
    EXPECT_EQ(options->action, c.action);
    EXPECT_EQ(options->month, c.month);
    EXPECT_EQ(options->views, c.views);
    EXPECT_EQ(options->months, c.months);
    EXPECT_EQ(options->wait_seconds, c.wait);
  }
}

// Splits at CR LF and drops it. After the last one `start` has to equal the size of the text;
// anything left over is a line without its ending, which fails the check below.
std::vector<std::string> CsvLines(const std::string& csv) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = csv.find("\r\n"); end != std::string::npos; end = csv.find("\r\n", start)) {
    lines.push_back(csv.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, csv.size()) << "the last line has no CR LF";
  return lines;
}

// The fixture's names with what a spreadsheet trips over: a comma, a
// quote, an accent of the PC character set, a leading minus.
TEST(SalesCsv, OneHeaderAndALinePerCategoryThenPerDepartmentOfEachViewWithNamesMadeSafe) {
  std::unique_ptr<SalesReportData> cash = test::SalesFixture();
  cash->departments[2] = "DRY CLEANING, \"FINE\"";
  // Byte 90 hex is É in code page 437, and the blank after it must be gone from the CSV, where the
  // name is expected as UTF-8 C3 89.
  cash->category_names[test::Record(1, 2)] = "CAF\x90 ";
  cash->category_names[test::Record(1, 3)] = "-SALE";
  // A name starting with an equals sign would be taken for a formula by a spreadsheet; the
  // expected line has an apostrophe before it and its quotes doubled.
  cash->category_names[test::Record(1, 4)] = "=HYPERLINK(\"x\")";
  std::unique_ptr<SalesReportData> drop_in = test::SalesFixture();
  const std::string csv = SalesCsv(*cash, *drop_in);
  // The three bytes are the UTF-8 byte order mark; they are cut off before the lines are split, or
  // they would stick to the first header name.
  ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  const std::vector<std::string> lines = CsvLines(csv.substr(3));
  // Each department gives ten category lines and one total, so ten departments in two views make 2
  // x 10 x 11 = 220 lines, and the header makes 221.
  ASSERT_EQ(lines.size(), 1u + 2 * kDepartments * (kCategories + 1));
  EXPECT_EQ(lines[0],
            "View,Department,Department name,Category,Category name,"
            "Sales this week,Sales this month,Sales this year,Sales last year,"
            "Pieces this week,Pieces this month,Pieces this year,Pieces last year,"
            "Tickets this week,Tickets this month,Tickets this year,Tickets last year");
  EXPECT_EQ(lines[1], "Cash,1,SHIRTS,1,SHIRT HUNG,120.5,480,5000,0,100,400,1234567,0,20,80,1000,0");
  EXPECT_EQ(lines[2], "Cash,1,SHIRTS,2,CAF\xC3\x89,10.25,40,500,0,5,20,250,0,5,20,250,0");
  EXPECT_EQ(lines[3], "Cash,1,SHIRTS,3,'-SALE,0,0,0,0,0,0,0,0,0,0,0,0");
  EXPECT_EQ(lines[4], "Cash,1,SHIRTS,4,\"'=HYPERLINK(\"\"x\"\")\",0,0,0,0,0,0,0,0,0,0,0,0");
  // The total line adds the categories: 120.5 + 10.25 = 130.75 for the week's sales and 1234567 +
  // 250 = 1234817 for the year's pieces.
  EXPECT_EQ(lines[11], "Cash,1,SHIRTS,,(all categories),130.75,520,5500,0,105,420,1234817,0,25,100,1250,0");
  EXPECT_EQ(lines[12], "Cash,2,\"DRY CLEANING, \"\"FINE\"\"\",1,SUITS,200,900,9000,0,40,180,1800,0,30,150,1500,0");
  EXPECT_EQ(lines[110], "Cash,10,HOUSE\xE2\x86\x90HOLD,,(all categories),0,0,0,0,0,0,0,0,0,0,0,0");
  EXPECT_EQ(lines[111], "Drop-in,1,SHIRTS,1,SHIRT HUNG,120.5,480,5000,0,100,400,1234567,0,20,80,1000,0");
}

// Covers a missing zero before the point, trailing zeros dropped, signs, and figures that must
// come through without rounding or an exponent.
TEST(SalesCsv, FiguresAreExactWithALeadingZero) {
  struct Case {
    const char* figure;
    const char* csv;
  } cases[] = {{"0", "0"}, {".5", "0.5"}, {"-.25", "-0.25"}, {"12.50", "12.5"}, {"-3", "-3"},
               {"99999999999999", "99999999999999"}, {"1234567.891", "1234567.891"}};
  for (const Case& c : cases) EXPECT_EQ(CsvNumber(Decimal::FromText(c.figure)), c.csv) << c.figure;
}

// A shop that kept two months: January's figures as the fixture, then
// February's doubled; the live files hold March so far.
class KeptShop : public ::testing::Test {
 protected:
  // The order matters: each Keep preserves what the Put before it wrote. Scale changes `data` in
  // place, so 2 doubles January's figures for February and 0 empties the live month.
  KeptShop() {
    files.ReplaceText(kFileTableName, FormatFileTable(table));
    WriteCompanyFile(files, test::SampleCompany());
    Put(*data);
    Keep("01-31-2026", "18:05:00");
    Scale(2);
    Put(*data);
    Keep("02-28-2026", "17:45:00");
    Scale(0);
    Put(*data);
  }
  // Writes the same figures to the cash and the accrual files, so both views of a month are equal
  // and their sum is twice the fixture's.
  void Put(const SalesReportData& sales) {
    test::PutSalesData(files, table, sales, file_row::kCashSales);
    test::PutSalesData(files, table, sales, file_row::kAccrualSales);
  }
  // Works on the figures as they stand, not on the fixture. After a factor of 0 no other factor
  // brings them back, so a test that needs sales sets them itself.
  void Scale(int times) {
    for (CategorySalesRecord& record : data->sales)
      for (auto* figures : {&record.sales, &record.pieces, &record.tickets})
        for (Decimal& figure : *figures) figure = figure * times;
  }
  void Keep(const char* date, const char* time) {
    clock.date = date;
    clock.time = time;
    // A failed assertion leaves only this method; the constructor would go on to the next step.
    ASSERT_TRUE(KeepMonth(files, reader, {}, clock, StationNumber{1}).Kept());
  }
  MonthOnFile Live() { return ReadLiveMonth(files, reader, {}); }

  FileTable table = DefaultFileTable('C');
  std::unique_ptr<SalesReportData> data = test::SalesFixture();
  platform::MemoryFileSystem files;
  platform::LockTable locks;
  // Built from `locks`, which therefore has to be declared before it.
  MemoryReaderLocks reader{locks, 'C'};
  platform::FakeClock clock;
};

TEST_F(KeptShop, TheListingGivesEachKeptMonthWhenItWasKeptAndItsMonthsSales) {
  std::vector<std::string> faults;
  // 1,480.00 is the fixture's month in one view: 520 for department 1, 900 for department 2 and 60
  // for the others. February is the double of it.
  EXPECT_EQ(KeptMonthsListing(files, faults),
            (std::vector<std::string>{
                "MONTH      KEPT                     CASH SALES   DROP-IN SALES",
                "2026-01    01/31/2026  6:05 PM        1,480.00        1,480.00",
                "2026-02    02/28/2026  5:45 PM        2,960.00        2,960.00",
            }));
  EXPECT_TRUE(faults.empty());

  // Overwrites one record of February's kept sales with FF bytes, which do not read as a valid
  // record; January stays as it was.
  files.Folder("HISTORY/2026-02")->OpenRandom("QdP4.Trn", 128, platform::Access::kReadWrite)->Write(
      3, std::string(128, '\xFF'));
  const std::vector<std::string> listing = KeptMonthsListing(files, faults);
  // The header is entry 0 and January entry 1, so the damaged month is entry 2. The month and the
  // time it was kept still stand before the reason.
  EXPECT_EQ(listing[2].substr(0, 47), "2026-02    02/28/2026  5:45 PM  cannot be read:");
  ASSERT_EQ(faults.size(), 1u);
  // rfind with position 0 matches only at the start, so the text may go on after the record and
  // the file.
  EXPECT_EQ(faults[0].rfind("2026-02: Damaged record 3 of C:QdP4.Trn", 0), 0u) << faults[0];
}

// The reprint is the report of the kept figures with the headings of the
// day it was kept, whatever the live files hold now.
TEST_F(KeptShop, AReprintIsTheReportOfTheKeptFilesHeadedWithTheCompanyAndTheTimeItWasKept) {
  platform::FakePrinter printer;
  // The fake printer reports this one delivery for every job, which is why both lines name the
  // same file.
  printer.delivery.job_file = "PRINT/JOB0004.PRN";
  const PrinterValues texts = test::ControlTexts();
  const std::vector<std::string> said =
      PrintMonth(OpenKeptMonth(files, "2026-01"), "2026-01", {SalesView::kCash, SalesView::kDropIn}, printer, texts);
  EXPECT_EQ(said, (std::vector<std::string>{"Printed the cash sales reports of 2026-01 to PRINT/JOB0004.PRN",
                                            "Printed the drop-in sales reports of 2026-01 to PRINT/JOB0004.PRN"}));
  ASSERT_EQ(printer.jobs.size(), 2u);
  for (SalesView view : {SalesView::kCash, SalesView::kDropIn}) {
    // The expected job is printed straight from the fixture, which equals January before any
    // scaling, with a heading written out by hand.
    platform::FakePrinter expected;
    platform::PrintJob job(expected);
    const ReportHeading heading{.company = test::SampleCompany().field[2], .date = "01/31/26", .time = [] {
                                  return " 6:05 PM";
                                }};
    PrintSalesReports(job, view, *test::SalesFixture(), heading, texts);
    test::ExpectLines(test::JobLines(printer.jobs[view == SalesView::kCash ? 0 : 1]), test::JobLines(job.Bytes()));
  }
  // Checks the start of the page as literal text, since both sides of the comparison above come
  // from the same printing code.
  EXPECT_EQ(test::JobLines(printer.jobs[0])[0].substr(0, 20), "<FL66><COND>TIME: 6:");
}

TEST_F(KeptShop, TheChartHasABarForEachOfTheLastKeptMonthsAndTheShareOfTheLastWhenThisMonthHasNone) {
  SalesChart chart = ChartOfMonths(files, Live(), 12);
  EXPECT_EQ(chart.company, "ACME CLEANERS");
  EXPECT_EQ(chart.departments[2], "DRY CLEANING");
  EXPECT_EQ(chart.departments[10], "HOUSE\xE2\x86\x90HOLD");
  ASSERT_EQ(chart.bars.size(), 2u);
  EXPECT_EQ(chart.bars[0].label, "2026-01");
  // 520 in cash and 520 in drop-in.
  EXPECT_EQ(chart.bars[0].sales[1], Decimal(1040)) << "cash and drop-in this month";
  // February's 900 doubled is 1800 in each view, 3600 together.
  EXPECT_EQ(chart.bars[1].sales[2], Decimal(3600));
  // The live month holds only zeros, so the share falls back to the last bar.
  EXPECT_EQ(chart.share_label, "Share of 2026-02");
  EXPECT_EQ(chart.share, chart.bars[1].sales);
  // Departments 4 and 10 have no sales in the share and are listed for their names.
  EXPECT_EQ(ChartedDepartments(chart), (std::vector<int>{1, 2, 3, 4, 10}));
  // From February's 2080, 3600 and 240 out of 5920.
  EXPECT_EQ(SharePercentages(chart), (std::vector<std::string>{"35.1%", "60.8%", "4.1%", "0.0%", "0.0%"}));

  Scale(0);
  // One figure is enough to give the live month sales again; written to both files, it becomes the
  // 50 expected below.
  data->sales[test::Record(3, 1)].sales[kThisMonth] = Decimal(25);
  Put(*data);
  // With a count of 1 January is dropped and February stays.
  chart = ChartOfMonths(files, Live(), 1);
  ASSERT_EQ(chart.bars.size(), 1u);
  EXPECT_EQ(chart.bars[0].label, "2026-02");
  EXPECT_EQ(chart.share_label, "This month so far");
  EXPECT_EQ(chart.share[3], Decimal(50));
  EXPECT_EQ(SharePercentages(chart), (std::vector<std::string>{"0.0%", "0.0%", "100.0%", "0.0%", "0.0%"}));
}

}  // namespace
}  // namespace qor
