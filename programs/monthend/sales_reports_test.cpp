#include "programs/monthend/sales_reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/record.h"
#include "base/text.h"
#include "context/fake_station.h"
#include "filetable/file_table.h"
#include "forms/test_support.h"
#include "programs/monthend/department_sales_report.h"
#include "records/price_list.h"
#include "screen/screen.h"

namespace qor {
namespace {

// A printed line from texts at their columns, counted from 1.
std::string At(std::initializer_list<std::pair<int, std::string>> texts) {
  std::string line;
  for (const auto& [column, text] : texts) {
    line.resize(column - 1, ' ');
    line += text;
  }
  return line;
}

Decimal N(const char* text) { return Decimal::FromText(text); }

// Sales, pieces and tickets of this week, this month, this year, last year.
CategorySalesRecord Figures(std::array<const char*, 4> sales, std::array<const char*, 4> pieces,
                            std::array<const char*, 4> tickets) {
  CategorySalesRecord record;
  for (int period = 0; period < kSalesPeriods; ++period) {
    record.sales[period] = N(sales[period]);
    record.pieces[period] = N(pieces[period]);
    record.tickets[period] = N(tickets[period]);
  }
  return record;
}

long Record(int department, int category) { return CategoryKey{department, category}.Record(); }

// Two departments with sales all year; a third with sales this week and
// this month only, so it is in the totals but in none of the sections;
// nothing last year; a category without a name; this year's pieces of
// SHIRT HUNG too wide for the summary's six digits; a department name with
// a control byte in it.
std::unique_ptr<SalesReportData> Fixture() {
  auto data = std::make_unique<SalesReportData>();
  data->departments[1] = "SHIRTS";
  data->departments[2] = "DRY CLEANING";
  data->departments[3] = "ALTERATIONS";
  data->departments[4] = "LEATHER";
  data->departments[10] = "HOUSE\x1bHOLD";
  data->category_names[Record(1, 1)] = "SHIRT HUNG";
  data->category_names[Record(2, 1)] = "SUITS";
  data->category_names[Record(3, 1)] = "HEMS";
  data->category_names[Record(4, 1)] = "JACKETS";
  data->sales[Record(1, 1)] = Figures({"120.50", "480", "5000", "0"}, {"100", "400", "1234567", "0"},
                                      {"20", "80", "1000", "0"});
  data->sales[Record(1, 2)] = Figures({"10.25", "40", "500", "0"}, {"5", "20", "250", "0"}, {"5", "20", "250", "0"});
  data->sales[Record(2, 1)] = Figures({"200", "900", "9000", "0"}, {"40", "180", "1800", "0"},
                                      {"30", "150", "1500", "0"});
  data->sales[Record(3, 1)] = Figures({"30", "60", "0", "0"}, {"3", "6", "0", "0"}, {"3", "6", "0", "0"});
  return data;
}

PrinterValues ControlTexts() {
  PrinterValues printer;
  printer.form_length66 = "<FL66>";
  printer.condensed = "<COND>";
  printer.underline_on = "<U>";
  printer.underline_off = "</U>";
  return printer;
}

// Each heading asks the clock anew: page n is printed at 9:0n.
ReportHeading Heading() {
  auto minute = std::make_shared<int>(0);
  return {.company = "ACME CLEANERS", .date = "01/15/26", .time = [minute] {
            return " 9:0" + std::to_string(++*minute) + " AM";
          }};
}

std::vector<std::string> Printed(SalesView view, const SalesReportData& data) {
  platform::FakePrinter printer;
  platform::PrintJob job(printer);
  PrintSalesReports(job, view, data, Heading(), ControlTexts());
  const std::string& bytes = job.Bytes();
  for (std::size_t at = bytes.find('\f'); at != std::string::npos; at = bytes.find('\f', at + 1))
    EXPECT_EQ(bytes.compare(at, 3, "\f\r\n"), 0) << "a form feed at byte " << at << " without its line end";
  return test::JobLines(bytes);
}

// Whole lines compared; a difference is shown with its line number.
void ExpectLines(const std::vector<std::string>& printed, const std::vector<std::string>& expected) {
  for (std::size_t i = 0; i < std::max(printed.size(), expected.size()); ++i) {
    const std::string got = i < printed.size() ? printed[i] : "(no line)";
    const std::string want = i < expected.size() ? expected[i] : "(no line)";
    if (got != want) {
      ADD_FAILURE() << "line " << i + 1 << "\n printed: \"" << got << "\"\nexpected: \"" << want << "\"";
      return;
    }
  }
}

void Append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
}

const std::string kShares =
    " Dept  Name             | This Week  %Sales_ | This Month  %Sales_  | This Year  %Sales_ | Last Year   %Last Yr.";
const std::string kAverages =
    " Dept Name              |    Week Averages    |    Month Averages     |    Year Averages    | Prior Year Averages  ";

std::vector<std::string> ExpectedAnalysis(SalesView view) {
  const bool cash = view == SalesView::kCash;
  const std::string title = cash ? "DEPARTMENT CASH SALES ANALYSIS" : "DEPARTMENT DROP-IN SALES ANALYSIS";
  std::vector<std::string> lines = {
      "<FL66><COND>" + At({{1, "TIME: 9:01 AM"}, {50, "ACME CLEANERS"}, {98, "DATE: 01/15/26"}}),
      At({{cash ? 41 : 40, title}, {98, "PAGE: 1"}}),
  };
  Append(lines, {
      "", "", "", At({{48, " DEPARTMENT SALES"}}), "", "<U>" + kShares + "</U>",
      "       SHIRTS           |    130.75   36.2%  |     520.00   35.1%   |   5500.00   37.9%  |      0.00     0.0% ",
      "       DRY CLEANING     |    200.00   55.4%  |     900.00   60.8%   |   9000.00   62.1%  |      0.00     0.0% ",
      std::string(112, '-'),
      "     TOTAL SALES            $360.75              $1480.00             $14500.00                $0.00          ",
  });
  Append(lines, {
      "", "", "", At({{48, "DEPARTMENT PIECES"}}), "", "<U>" + kShares + "</U>",
      "       SHIRTS           |       105   70.9%  |        420   69.3%   | 1,234,817   99.9%  |         0    0.0% ",
      "       DRY CLEANING     |        40   27.0%  |        180   29.7%   |     1,800    0.1%  |         0    0.0% ",
      std::string(112, '-'),
      "     TOTAL PIECES               148                   606             1,236,617                    0          ",
  });
  Append(lines, {
      "", "", "", At({{46, " DEPARTMENT TICKETS "}}), "", "<U>" + kShares + "</U>",
      "       SHIRTS           |        25   43.1%  |        100   39.1%   |     1,250   45.5%  |         0    0.0% ",
      "       DRY CLEANING     |        30   51.7%  |        150   58.6%   |     1,500   54.5%  |         0    0.0% ",
      std::string(112, '-'),
      "     TOTAL TICKETS               58                   256                 2,750                    0          ",
      "<FF>",
  });
  Append(lines, {
      At({{1, "TIME: 9:02 AM"}, {51, "ACME CLEANERS"}, {101, "DATE: 01/15/26"}}),
      At({{cash ? 43 : 41, title}, {101, "PAGE: 2"}}),
  });
  Append(lines, {
      "", "", "", At({{48, " AVERAGE SALE/TICKET"}}), "", "<U>" + kAverages + "</U>",
      "       SHIRTS           |            $5.23    |             $5.20     |            $4.40    |             $0.00   ",
      "       DRY CLEANING     |            $6.67    |             $6.00     |            $6.00    |             $0.00   ",
      std::string(115, '-'),
      "OVERALL AVERAGE (TS/TT)              $6.22                  $5.78                  $5.27                  $0.00   ",
  });
  Append(lines, {
      "", "", "", At({{48, " AVERAGE SALE/PIECE"}}), "", "<U>" + kAverages + "</U>",
      "       SHIRTS           |            $1.25    |             $1.24     |            $0.00    |             $0.00   ",
      "       DRY CLEANING     |            $5.00    |             $5.00     |            $5.00    |             $0.00   ",
      std::string(115, '-'),
      "OVERALL AVERAGE (TS/TP)              $2.44                  $2.44                  $0.01                  $0.00   ",
  });
  Append(lines, {
      "", "", "", At({{47, " AVERAGE PIECES/TICKET"}}), "", "<U>" + kAverages + "</U>",
      "       SHIRTS           |                4    |                 4     |              988    |                 0   ",
      "       DRY CLEANING     |                1    |                 1     |                1    |                 0   ",
      std::string(115, '-'),
      "OVERALL AVERAGE (TP/TT)                  3                      2                    450                      0   ",
      "", "", "", At({{49, "*   *   *   *   *"}}), "", "<FF>",
  });
  return lines;
}

const std::string kNoFigures = " |     0       0.00 |     0       0.00 |     0       0.00 |     0       0.00";
const std::string kNoTotals =
    "                                   TOTALS    |     0       0.00       0       0.00       0       0.00       0       0.00";

// The ten lines and the subtotal block of a department without sales.
void DepartmentWithoutSales(std::vector<std::string>& lines, const std::string& name,
                            const std::string& first_category = "") {
  std::string names = name;
  names.resize(17, ' ');
  names += first_category;
  names.resize(44, ' ');
  lines.push_back(names + kNoFigures);
  for (int category = 2; category <= 10; ++category) lines.push_back(std::string(44, ' ') + kNoFigures);
  Append(lines, {std::string(118, '-'), kNoTotals, ""});
}

std::vector<std::string> ExpectedSummary(SalesView view) {
  const bool cash = view == SalesView::kCash;
  const std::string title = cash ? "CATEGORY CASH SALES SUMMARY" : "CATEGORY DROP-IN SALES SUMMARY";
  const std::string columns =
      "\t\t\t\t             " +
      std::string(cash ? " PIECES      SALES  PIECES      SALES  PIECES      SALES  PIECES      SALES"
                       : " PIECES       SALES  PIECES       SALES PIECES       SALES PIECES      SALES");
  auto heading = [&](int page) {
    return std::vector<std::string>{
        At({{1, "TIME: 9:0" + std::to_string(page) + " AM"}, {53, "ACME CLEANERS"}, {104, "DATE: 01/15/26"}}),
        At({{cash ? 46 : 44, title}, {104, "PAGE: " + std::to_string(page)}}),
        "",
        "DEPARTMENT       CATEGORY                          THIS WEEK          THIS MONTH          THIS YEAR          "
        "LAST YEAR",
        columns,
        std::string(118, '='),
    };
  };
  std::vector<std::string> lines = heading(3);
  const std::string blank(44, ' ');
  const std::string zeros = blank + kNoFigures;
  Append(lines, {
      "SHIRTS           SHIRT HUNG                  |   100     120.50 |   400     480.00 |%1234567    5000.00 |     0       0.00",
      "                                             |     5      10.25 |    20      40.00 |   250     500.00 |     0       0.00",
  });
  for (int category = 3; category <= 10; ++category) lines.push_back(zeros);
  Append(lines, {
      std::string(118, '-'),
      "                                   TOTALS    |   105     130.75     420     520.00  %1234817    5500.00       0       0.00",
      "",
      "DRY CLEANING     SUITS                       |    40     200.00 |   180     900.00 |  1800    9000.00 |     0       0.00",
  });
  for (int category = 2; category <= 10; ++category) lines.push_back(zeros);
  Append(lines, {
      std::string(118, '-'),
      "                                   TOTALS    |    40     200.00     180     900.00    1800    9000.00       0       0.00",
      "",
      "ALTERATIONS      HEMS                        |     3      30.00 |     6      60.00 |     0       0.00 |     0       0.00",
  });
  for (int category = 2; category <= 10; ++category) lines.push_back(zeros);
  Append(lines, {
      std::string(118, '-'),
      "                                   TOTALS    |     3      30.00       6      60.00       0       0.00       0       0.00",
      "",
  });
  DepartmentWithoutSales(lines, "LEATHER", "JACKETS");
  lines.push_back("<FF>");
  Append(lines, heading(4));
  for (int department = 5; department <= 8; ++department) DepartmentWithoutSales(lines, "");
  lines.push_back("<FF>");
  Append(lines, heading(5));
  DepartmentWithoutSales(lines, "");
  DepartmentWithoutSales(lines, "HOUSE HOLD");
  Append(lines, {
      "", "",
      "                             GRAND TOTALS     "
      "   148     360.75     606    1480.00  %1236617   14500.00       0       0.00",
      "", "", At({{51, "*   *   *   *   *"}}), "<FF>",
  });
  return lines;
}

TEST(SalesReportsLayout, BothViewsPrintEveryLineOfTheFivePages) {
  const std::unique_ptr<SalesReportData> data = Fixture();
  for (SalesView view : {SalesView::kCash, SalesView::kDropIn}) {
    SCOPED_TRACE(view == SalesView::kCash ? "cash" : "drop-in");
    std::vector<std::string> expected = ExpectedAnalysis(view);
    Append(expected, ExpectedSummary(view));
    ExpectLines(Printed(view, *data), expected);
  }
}

// The job on a station: the reports' inputs in the station's files.
class PrintingDepartmentSales : public ::testing::Test {
 protected:
  PrintingDepartmentSales() {
    test::LoadDefaultKeyTables(station);
    ctx.file_table = DefaultFileTable('C');
    ctx.system.text[1] = "ACME CLEANERS";
    ctx.system.text[7] = " 1";
    ctx.system.start_date = "01/15/26";
    ctx.printer = ControlTexts();
  }

  // The fixture's names, and its figures in the sales file of the row.
  void PutFixture(int sales_row) {
    DepartmentFile departments(station.files, ctx.file_table, platform::Access::kReadWrite);
    PriceFile prices(station.files, ctx.file_table, platform::Access::kReadWrite);
    CategorySalesFile sales(station.files, ctx.file_table, sales_row, platform::Access::kReadWrite);
    for (int department = 1; department <= kDepartments; ++department) {
      DepartmentRecord record;
      record.name = data->departments[department];
      departments.Write(department, record);
      for (int category = 1; category <= kCategories; ++category) {
        const CategoryKey key{department, category};
        PriceRecord price;
        price.name[0] = data->category_names[key.Record()];
        prices.Write(key, price);
        sales.Write(key, data->sales[key.Record()]);
      }
    }
  }

  // What the job should print: the fixture as the station's clock, company
  // and printer print it.
  std::vector<std::string> Expected(SalesView view) {
    platform::FakePrinter printer;
    platform::PrintJob job(printer);
    const ReportHeading heading{.company = "ACME CLEANERS", .date = "01/15/26", .time = [] { return " 9:30 AM"; }};
    PrintSalesReports(job, view, *data, heading, ctx.printer);
    return test::JobLines(job.Bytes());
  }

  std::string& FileBytes(int row) { return station.files.Bytes(FileParameters(ctx.file_table, row).data); }
  int RecordLength(int row) { return FileParameters(ctx.file_table, row).record_length; }

  // The message and notice bars as one text.
  std::string Message() {
    std::string text;
    for (int row : {22, 23}) {
      const std::string part = Trimmed(station.terminal.shown.RowText(row));
      if (!part.empty()) text += (text.empty() ? "" : " ") + part;
    }
    return text;
  }

  // How the record's file names the damage of the record read.
  template <class Read>
  static std::string Damage(Read read) {
    try {
      read();
    } catch (const DamagedRecord& damaged) {
      return damaged.what();
    }
    ADD_FAILURE() << "the record reads as undamaged";
    return "";
  }

  // Runs the job until the keys are used up and it waits for another.
  void RunUntilWaiting(const std::string& keys) {
    station.keyboard = platform::ScriptedKeyboard(keys);
    EXPECT_THROW(PrintDepartmentSales(ctx), platform::KeyboardScriptExhausted);
  }

  std::unique_ptr<SalesReportData> data = Fixture();
  FakeStation station;
  Context& ctx = station.context;
};

TEST_F(PrintingDepartmentSales, MenuOverTheScreenAsItWasThenThePaperQuestion) {
  ShowTitle(ctx, "End of Month Jobs", "ACME CLEANERS", "01/15/26");
  const std::string menu = test::Golden({
      "                       ┌─────────────────────────────────────┐",
      "                       │Print Department Sales               │",
      "                       ├─────────────────────────────────────┤",
      "                       │1  Cash Sales Analysis    (Cash)     │",
      "                       │                                     │",
      "                       │2  Drop-In Sales Analysis (Accrual)  │",
      "                       └─────────────────────────────────────┘",
  });
  const std::string title =
      test::Golden({" End of Month Jobs                ACME CLEANERS                        01/15/26"});
  struct Stage {
    const char* keys;
    const char* prompt;
    int current_row;  // the screen row of the menu's current row
  } stages[] = {
      {"", "Select Option                                                  Stn: 1   9:30 AM_", 10},
      {"{DOWN}{ENTER}", "Ready Printer With Paper...Press <->   _                       Stn: 1   9:30 AM", 12},
  };
  for (const Stage& stage : stages) {
    SCOPED_TRACE(std::string("keys \"") + stage.keys + "\"");
    RunUntilWaiting(stage.keys);
    EXPECT_EQ(test::ScreenRows(station.terminal.shown, 1, 1), title) << "the screen is not cleared first";
    EXPECT_EQ(test::ScreenRows(station.terminal.shown, 7, 13), menu);
    EXPECT_EQ(test::ScreenRows(station.terminal.shown, 22, 25),
              test::Golden({"                                     <Esc>", "", "", stage.prompt}));
    EXPECT_EQ(station.terminal.shown.RowAttributes(stage.current_row),
              Runs({{0x07, 23}, {0x02, 1}, {0x0F, 37}, {0x02, 1}, {0x07, 18}}));
  }
  EXPECT_TRUE(station.printer.jobs.empty());
}

TEST_F(PrintingDepartmentSales, EscAtThePaperQuestionAsksForTheViewAgainAndEscThereLeaves) {
  station.keyboard = platform::ScriptedKeyboard("1{ESC}2{ESC}{ESC}");
  PrintDepartmentSales(ctx);
  EXPECT_TRUE(station.keyboard.Empty()) << station.keyboard.Remaining();
  EXPECT_TRUE(station.printer.jobs.empty());
  EXPECT_EQ(ctx.screen.RowText(22), Row({{31, "Please Stand By..."}}));
}

// Each view reads its own sales file (the other one holds other figures),
// the names afresh from the department and price list files, and prints
// one job; the menu comes back for the next.
TEST_F(PrintingDepartmentSales, EachViewPrintsItsOwnSalesFileAsOneJob) {
  const struct {
    const char* key;
    SalesView view;
    int row;
    int other_row;
  } cases[] = {
      {"1", SalesView::kCash, file_row::kCashSales, file_row::kAccrualSales},
      {"2", SalesView::kDropIn, file_row::kAccrualSales, file_row::kCashSales},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("view ") + c.key);
    station.files.Remove(FileParameters(ctx.file_table, c.row).data);
    PutFixture(c.row);
    CategorySalesFile(station.files, ctx.file_table, c.other_row, platform::Access::kReadWrite)
        .Write({1, 1}, Figures({"1", "1", "1", "1"}, {"1", "1", "1", "1"}, {"1", "1", "1", "1"}));
    station.printer.jobs.clear();
    RunUntilWaiting(std::string(c.key) + "-");
    ASSERT_EQ(station.printer.jobs.size(), 1u);
    ExpectLines(test::JobLines(station.printer.jobs[0]), Expected(c.view));
    EXPECT_EQ(station.terminal.shown.RowText(25).substr(0, 13), "Select Option");
  }
}

// Figures are the whole point of the report: one that cannot be read
// prints nothing rather than wrong totals.
TEST_F(PrintingDepartmentSales, ADamagedSalesRecordPrintsNothingAndIsNamed) {
  PutFixture(file_row::kCashSales);
  const int length = RecordLength(file_row::kCashSales);
  FileBytes(file_row::kCashSales)[11 * length] = '\x09';  // record 12: a number longer than 8 bytes
  const std::string damage = Damage([&] {
    CategorySalesFile(station.files, ctx.file_table, file_row::kCashSales, platform::Access::kRead).Read({2, 2});
  });
  RunUntilWaiting("1-");
  EXPECT_TRUE(station.printer.jobs.empty());
  EXPECT_EQ(Message(), damage + ": nothing is printed");
}

// A name that cannot be read costs only the name: the report prints it
// blank and then says why.
TEST_F(PrintingDepartmentSales, ADamagedNamePrintsBlankAndIsNamedOnceTheJobIsOut) {
  PutFixture(file_row::kCashSales);
  const int length = RecordLength(file_row::kPriceList);
  std::string& prices = FileBytes(file_row::kPriceList);
  prices.replace(0, length, std::string(length, '\xFF'));  // record 1: SHIRT HUNG
  const std::string damage =
      Damage([&] { PriceFile(station.files, ctx.file_table, platform::Access::kRead).Read({1, 1}); });
  RunUntilWaiting("1-");
  ASSERT_EQ(station.printer.jobs.size(), 1u);
  data->category_names[1] = "";
  ExpectLines(test::JobLines(station.printer.jobs[0]), Expected(SalesView::kCash));
  EXPECT_EQ(Message(), damage + ": the report prints its name blank");
}

// While the job goes out the message bar says how long it may take, keys
// struck meanwhile are dropped, and the menu then names the job's file.
TEST_F(PrintingDepartmentSales, WhilePrintingTheMessageSaysHowLongThenTheMenuNamesTheJobFile) {
  std::vector<std::string> shown;
  station.printer.delivery = {"PRINT/JOB0007.PRN"};
  station.printer.while_delivering = [&] {
    shown.push_back(station.terminal.shown.RowText(22));
    station.keyboard.TypeAhead("{ESC}{ESC}");
  };
  RunUntilWaiting("1-");
  EXPECT_EQ(station.printer.jobs.size(), 1u);
  EXPECT_EQ(shown, (std::vector<std::string>{
                       Row({{2, " Printing Reports... (given up if the printer takes nothing for 30 seconds) "}})}));
  EXPECT_EQ(station.terminal.shown.RowText(22), Row({{22, "Printed to PRINT/JOB0007.PRN   <Esc>"}}));

  // Only once: the menu after the next choice shows its usual bar.
  RunUntilWaiting("1{ESC}");
  EXPECT_EQ(station.terminal.shown.RowText(22), Row({{38, "<Esc>"}}));

  station.printer.delivery = {"", true};
  RunUntilWaiting("1-");
  EXPECT_EQ(station.terminal.shown.RowText(22), Row({{23, "Sent to the printer command   <Esc>"}}));
}

// A refused job is shown until Esc, and the menu comes back so that the
// user can try again.
TEST_F(PrintingDepartmentSales, ARefusedJobIsShownAndTheMenuComesBack) {
  station.printer.refusal = "Printer command \"lp\" cannot be run: command not found";
  RunUntilWaiting("1-");
  EXPECT_EQ(Message(), "Printer command \"lp\" cannot be run: command not found");
  EXPECT_EQ(test::ScreenRows(station.terminal.shown, 25, 25), test::Golden({"Press  <Esc>   _"}));

  int attempts = 0;
  station.printer.while_delivering = [&] {
    if (++attempts == 2) station.printer.refusal.clear();
  };
  station.keyboard = platform::ScriptedKeyboard("1-{ESC}" "2-" "{ESC}");
  PrintDepartmentSales(ctx);
  EXPECT_TRUE(station.keyboard.Empty()) << station.keyboard.Remaining();
  EXPECT_EQ(station.printer.jobs.size(), 1u) << "the second try prints";
}

}  // namespace
}  // namespace qor
