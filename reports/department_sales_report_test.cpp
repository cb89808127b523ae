/*
 * Compares both reports, for the cash and the drop-in view, with expected output written out line
 * by line. Printed runs the reports into a job on a fake printer and gives back its lines;
 * ExpectedAnalysis and ExpectedSummary build the lines to compare, in the same order. The figures
 * come from test::SalesFixture, so a change there changes the numbers needed here. The clock moves
 * on one minute at each heading, so page number and minute must agree.
 */
#include "reports/department_sales_report.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/test_support.h"
#include "reports/test_reports.h"

namespace qor {
namespace {

using test::ExpectLines;

using test::At;

// Each heading asks the clock anew: page n is printed at 9:0n.
ReportHeading Heading() {
  // The counter lives behind a shared pointer so that copies of the std::function go on counting
  // together, and so that the lambda, whose captures are const, can still change it. Each call of
  // Heading starts again at 9:01.
  auto minute = std::make_shared<int>(0);
  return {.company = "ACME CLEANERS", .date = "01/15/26", .time = [minute] {
            return " 9:0" + std::to_string(++*minute) + " AM";
          }};
}

std::vector<std::string> Printed(SalesView view, const SalesReportData& data) {
  platform::FakePrinter printer;
  platform::PrintJob job(printer);
  PrintSalesReports(job, view, data, Heading(), test::ControlTexts());
  const std::string& bytes = job.Bytes();
  // Checked on the raw bytes, because the expected lines write a form feed only as <FF>.
  for (std::size_t at = bytes.find('\f'); at != std::string::npos; at = bytes.find('\f', at + 1))
    EXPECT_EQ(bytes.compare(at, 3, "\f\r\n"), 0) << "a form feed at byte " << at << " without its line end";
  return test::JobLines(bytes);
}

void Append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
}

// Written out again instead of taken from the report, so that a change to a header there fails
// here.
const std::string kShares =
    " Dept  Name             | This Week  %Sales_ | This Month  %Sales_  | This Year  %Sales_ | Last Year   %Last Yr.";
const std::string kAverages =
    " Dept Name              |    Week Averages    |    Month Averages     |    Year Averages    | Prior Year Averages  ";

std::vector<std::string> ExpectedAnalysis(SalesView view) {
  const bool cash = view == SalesView::kCash;
  const std::string title = cash ? "DEPARTMENT CASH SALES ANALYSIS" : "DEPARTMENT DROP-IN SALES ANALYSIS";
  // The shares header is 112 characters wide, so date and page number start at 112 - 14 = 98 and
  // the 13 characters of the company at (112 - 13 + 1) / 2 = 50.
  std::vector<std::string> lines = {
      "<FL66><COND>" + At({{1, "TIME: 9:01 AM"}, {50, "ACME CLEANERS"}, {98, "DATE: 01/15/26"}}),
      At({{cash ? 41 : 40, title}, {98, "PAGE: 1"}}),
  };
  // ALTERATIONS has no line because it has no sales this year or last, but its 30.00 is in the
  // week's total: 130.75 + 200.00 + 30.00 = 360.75. The two shares shown therefore come to 91.6%.
  Append(lines, {
      "", "", "", At({{48, " DEPARTMENT SALES"}}), "", "<U>" + kShares + "</U>",
      "       SHIRTS           |    130.75   36.2%  |     520.00   35.1%   |   5500.00   37.9%  |      0.00     0.0% ",
      "       DRY CLEANING     |    200.00   55.4%  |     900.00   60.8%   |   9000.00   62.1%  |      0.00     0.0% ",
      std::string(112, '-'),
      "     TOTAL SALES            $360.75              $1480.00             $14500.00                $0.00          ",
  });
  // This year's 1,234,817 pieces of SHIRTS are 1234567 + 250, which is 99.85% of 1,236,617 and
  // prints as 99.9%.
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
  // The averages header is 115 characters wide, three more than the other, which moves the date
  // from 98 to 101 and the company from 50 to 51.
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
  // This year's quotients are tiny: 5500.00 / 1,234,817 is 0.004 and prints as $0.00, 14500.00 /
  // 1,236,617 is 0.012 and prints as $0.01. Last year has 0 pieces to divide by and prints $0.00.
  Append(lines, {
      "", "", "", At({{48, " AVERAGE SALE/PIECE"}}), "", "<U>" + kAverages + "</U>",
      "       SHIRTS           |            $1.25    |             $1.24     |            $0.00    |             $0.00   ",
      "       DRY CLEANING     |            $5.00    |             $5.00     |            $5.00    |             $0.00   ",
      std::string(115, '-'),
      "OVERALL AVERAGE (TS/TP)              $2.44                  $2.44                  $0.01                  $0.00   ",
  });
  // Rounded to whole pieces: 105 / 25 = 4.2 gives 4, 1,234,817 / 1,250 = 987.9 gives 988, and the
  // week's overall 148 / 58 = 2.6 gives 3.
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
  // The category name starts at offset 17, after a 16-character department field and a blank, and
  // the figures start at offset 44.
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
  // The page number also serves as the clock's minute, since one heading is printed per page.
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
  // 1234567 is too wide for six digits, so it prints behind a % sign and the rest of that line
  // stands two columns further right than in the next.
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
  // Fourth block of the page: 6 + 4 * 13 = 58 lines, more than the 57 allowed, so a form feed
  // follows.
  DepartmentWithoutSales(lines, "LEATHER", "JACKETS");
  lines.push_back("<FF>");
  Append(lines, heading(4));
  for (int department = 5; department <= 8; ++department) DepartmentWithoutSales(lines, "");
  lines.push_back("<FF>");
  Append(lines, heading(5));
  DepartmentWithoutSales(lines, "");
  // The fixture has a control byte between HOUSE and HOLD; a blank must come out in its place.
  DepartmentWithoutSales(lines, "HOUSE HOLD");
  // Sums over all ten departments: 105 + 40 + 3 = 148 pieces this week.
  Append(lines, {
      "", "",
      "                             GRAND TOTALS     "
      "   148     360.75     606    1480.00  %1236617   14500.00       0       0.00",
      "", "", At({{51, "*   *   *   *   *"}}), "<FF>",
  });
  return lines;
}

TEST(SalesReportsLayout, BothViewsPrintEveryLineOfTheFivePages) {
  const std::unique_ptr<SalesReportData> data = test::SalesFixture();
  // One set of figures serves both views, because only the titles and the summary's column header
  // depend on the view.
  for (SalesView view : {SalesView::kCash, SalesView::kDropIn}) {
    SCOPED_TRACE(view == SalesView::kCash ? "cash" : "drop-in");
    std::vector<std::string> expected = ExpectedAnalysis(view);
    Append(expected, ExpectedSummary(view));
    ExpectLines(Printed(view, *data), expected);
  }
}

}  // namespace
}  // namespace qor
