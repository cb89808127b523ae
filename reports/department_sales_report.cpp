/*
 * Turns figures already read into two printed reports in one job, an analysis by department and a
 * summary by category. SumDepartments adds up the category records first, and the analysis then
 * runs through a table of sections, each naming its masks and the figures it prints or divides.
 * The summary adds its own subtotals as it prints the category records. Both go through one
 * SalesReports object whose page number runs on, so the analysis has to come first. Each line of
 * figures is a mask filled from a list of items, whose order and number must follow the mask.
 */
#include "reports/department_sales_report.h"

#include <iterator>
#include <string_view>
#include <vector>

#include "screen/print_using.h"

namespace qor {

namespace {

using Figures = std::array<Decimal, kSalesPeriods> CategorySalesRecord::*;

// The department lines of the analysis, one mask per section.
constexpr std::string_view kSalesLine =
    R"(  \\   \              \ |#######.##  ###.#_%  |########.##  ###.#_%   )"
    R"(|#######.##  ###.#_%  |#######.##   ###.#_% )";
constexpr std::string_view kCountLine =
    R"(  \\   \              \ |##,###,###  ###.#_%  |###,###,###  ###.#_%   )"
    R"(|##,###,###  ###.#_%  |##,###,###  ###.#_% )";
constexpr std::string_view kAmountAverageLine =
    R"(  \\   \              \ |    $$########.##    |     $$########.##     )"
    R"(|    $$########.##    |     $$########.##   )";
constexpr std::string_view kCountAverageLine =
    R"(  \\   \              \ |      ###########    |       ###########     )"
    R"(|      ###########    |       ###########   )";

// Their total lines.
constexpr std::string_view kSalesTotal =
    R"(     \              \  $$#######.##         $$########.##          )"
    R"($$#######.##        $$########.##          )";
constexpr std::string_view kCountTotal =
    R"(     \               \   ##,###,###           ###,###,###          )"
    R"(  ##,###,###          ###,###,###          )";
constexpr std::string_view kAmountAverageTotal =
    R"(\                        \   $$########.##          $$########.##     )"
    R"(     $$########.##          $$########.##   )";
constexpr std::string_view kCountAverageTotal =
    R"(\                         \    ###########            ###########     )"
    R"(       ###########            ###########   )";

// A page of the analysis: its column header, whose length is the width
// that headings and rules are laid out in.
constexpr std::string_view kSharesHeader =
    " Dept  Name             | This Week  %Sales_ | This Month  %Sales_  "
    "| This Year  %Sales_ | Last Year   %Last Yr.";
constexpr std::string_view kAveragesHeader =
    " Dept Name              |    Week Averages    |    Month Averages    "
    " |    Year Averages    | Prior Year Averages  ";

// One section of the analysis: each department's figure and its share of
// the total, or each department's quotient of two figures.
struct Section {
  std::string_view header;
  // Its outer blanks count when it is centred: " DEPARTMENT SALES" is 17 characters, so in the 112
  // of the shares header it starts at column (112 - 17 + 1) / 2 = 48.
  std::string_view subheading;
  std::string_view line_mask;
  std::string_view total_label;
  std::string_view total_mask;
  Figures numerator;
  Figures denominator;  // nullptr: the numerator with its share of the total
};

// Printed in this order. The sections with shares must stay ahead of the averages, since a page
// heading takes its width from the first section on the page and kFirstPageSections counts the
// ones before the break.
const Section kSections[] = {
    {kSharesHeader, " DEPARTMENT SALES", kSalesLine, "TOTAL SALES", kSalesTotal, &CategorySalesRecord::sales,
     nullptr},
    {kSharesHeader, "DEPARTMENT PIECES", kCountLine, "TOTAL PIECES", kCountTotal, &CategorySalesRecord::pieces,
     nullptr},
    {kSharesHeader, " DEPARTMENT TICKETS ", kCountLine, "TOTAL TICKETS", kCountTotal, &CategorySalesRecord::tickets,
     nullptr},
    {kAveragesHeader, " AVERAGE SALE/TICKET", kAmountAverageLine, "OVERALL AVERAGE (TS/TT)", kAmountAverageTotal,
     &CategorySalesRecord::sales, &CategorySalesRecord::tickets},
    {kAveragesHeader, " AVERAGE SALE/PIECE", kAmountAverageLine, "OVERALL AVERAGE (TS/TP)", kAmountAverageTotal,
     &CategorySalesRecord::sales, &CategorySalesRecord::pieces},
    {kAveragesHeader, " AVERAGE PIECES/TICKET", kCountAverageLine, "OVERALL AVERAGE (TP/TT)", kCountAverageTotal,
     &CategorySalesRecord::pieces, &CategorySalesRecord::tickets},
};
constexpr int kFirstPageSections = 3;

// The category summary.
constexpr std::string_view kSummaryHeader =
    "DEPARTMENT       CATEGORY                   "
    "       THIS WEEK          THIS MONTH          THIS YEAR          LAST YEAR";
// Tabs to column 33, then blanks: each word over its column of figures.
constexpr std::string_view kCashColumnsHeader =
    "\t\t\t\t             "
    " PIECES      SALES  PIECES      SALES  PIECES      SALES  PIECES      SALES";
constexpr std::string_view kDropInColumnsHeader =
    "\t\t\t\t             "
    " PIECES       SALES  PIECES       SALES PIECES       SALES PIECES      SALES";
// Ten fields: two names, then pieces and sales for four periods. Pieces of more than six digits
// print in full behind a % sign, so 1234567 becomes %1234567 and pushes the rest of the line two
// columns to the right.
constexpr std::string_view kCategoryLine =
    R"(\              \ \                         \)"
    R"( |###### #######.## |###### #######.## |###### #######.## |###### #######.##)";
constexpr std::string_view kSubtotalLine =
    "                                   TOTALS   "
    " |###### #######.##  ###### #######.##  ###### #######.##  ###### #######.##";
constexpr std::string_view kGrandTotalLine =
    "                             GRAND TOTALS   "
    "  ###### #######.##  ###### #######.##  ###### #######.##  ###### #######.##";
constexpr int kSummaryHeadingLines = 6;
// A department takes 13 lines, ten categories and three for the subtotal block, so the count after
// each one is 19, 32, 45 and 58. The fourth is the first above 57, which puts four departments on
// a page and all ten on three pages.
constexpr int kSummaryPageFull = 57;  // lines after which a subtotal block ends the page

constexpr std::string_view kEndMark = "*   *   *   *   *";

// 0 when the divisor is 0: a period without sales prints 0, not a fault.
Decimal Quotient(const Decimal& dividend, const Decimal& divisor) {
  return divisor.IsZero() ? Decimal() : dividend / divisor;
}

// A percentage: 130.75 of a total of 360.75 prints as 36.2. A total of 0 gives 0.
Decimal Share(const Decimal& value, const Decimal& total) { return Quotient(value, total) * 100; }

void Add(CategorySalesRecord& sum, const CategorySalesRecord& more) {
  for (int period = 0; period < kSalesPeriods; ++period) {
    sum.sales[period] += more.sales[period];
    sum.pieces[period] += more.pieces[period];
    sum.tickets[period] += more.tickets[period];
  }
}

// Texts from the files print as text: a control byte among them would be
// a printer command.
std::string Printable(std::string text) {
  // The cast keeps bytes from 128 up: where char is signed they would be negative, fall below 32
  // and be blanked. A control byte becomes one blank, so the text keeps its length.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  return text;
}

// Only this year and last year decide. A department with sales this week but 0.00 in both years
// gets no line, yet it stays in the totals, so the printed shares may add up to less than 100%.
bool InSections(const CategorySalesRecord& department) {
  return !department.sales[kThisYear].IsZero() || !department.sales[kLastYear].IsZero();
}

// Keeps references to the job, the heading and the printer values, so all three must outlive it.
class SalesReports {
 public:
  SalesReports(platform::PrintJob& job, const ReportHeading& heading, const PrinterValues& printer)
      : job_(job), heading_(heading), printer_(printer) {
    job_.Control(printer_.form_length66).Control(printer_.condensed);
  }

  void Analysis(SalesView view, const SalesReportData& data) {
    const DepartmentFigures figures = SumDepartments(data);
    const auto& departments = figures.department;
    const CategorySalesRecord& total = figures.total;
    const std::string_view title =
        view == SalesView::kCash ? "DEPARTMENT CASH SALES ANALYSIS" : "DEPARTMENT DROP-IN SALES ANALYSIS";
    for (int section = 0; section < std::ssize(kSections); ++section) {
      const Section& s = kSections[section];
      const int width = static_cast<int>(s.header.size());
      if (section == 0 || section == kFirstPageSections) PageHeading(width, title);
      EmptyLines(3);
      Centred(width, s.subheading);
      EmptyLines(1);
      job_.Control(printer_.underline_on).Text(s.header).Control(printer_.underline_off).EndLine();
      for (int department = 1; department <= kDepartments; ++department) {
        if (!InSections(departments[department])) continue;
        Line(PrintUsing(s.line_mask, DepartmentItems(s, Printable(data.departments[department]),
                                                     departments[department], total)));
      }
      Line(std::string(width, '-'));
      Line(PrintUsing(s.total_mask, TotalItems(s, total)));
      // Ends page 1 after the third section; the next pass then prints the heading of page 2. This
      // condition and the one for PageHeading must change together.
      if (section == kFirstPageSections - 1) job_.FormFeed();
    }
    const int width = static_cast<int>(kAveragesHeader.size());
    EmptyLines(3);
    Centred(width, kEndMark);
    EmptyLines(1);
    job_.FormFeed();
  }

  void Summary(SalesView view, const SalesReportData& data) {
    // Kept as members because SubtotalBlock prints the same heading again when it starts a new
    // page.
    title_ = view == SalesView::kCash ? "CATEGORY CASH SALES SUMMARY" : "CATEGORY DROP-IN SALES SUMMARY";
    columns_header_ = view == SalesView::kCash ? kCashColumnsHeader : kDropInColumnsHeader;
    SummaryHeading();
    CategorySalesRecord grand;
    for (int department = 1; department <= kDepartments; ++department) {
      CategorySalesRecord subtotal;
      for (int category = 1; category <= kCategories; ++category) {
        const long record = CategoryKey{department, category}.Record();
        // Only the first of the ten lines names the department; the others pass an empty text so
        // that the category name still lands in the second field.
        std::vector<PrintItem> items = {category == 1 ? Printable(data.departments[department]) : std::string(),
                                        Printable(data.category_names[record])};
        AddPeriods(items, data.sales[record]);
        Line(PrintUsing(kCategoryLine, items));
        ++lines_;
        Add(subtotal, data.sales[record]);
      }
      SubtotalBlock(subtotal);
      Add(grand, subtotal);
    }
    // These last lines are not counted in lines_: the page holds 32 lines by now, its heading and
    // two departments.
    EmptyLines(2);
    std::vector<PrintItem> items;
    AddPeriods(items, grand);
    Line(PrintUsing(kGrandTotalLine, items));
    EmptyLines(2);
    Centred(static_cast<int>(kSummaryHeader.size()), kEndMark);
    job_.FormFeed();
  }

 private:
  // The empty first item fills the mask's two-character field under Dept. After the name come four
  // figures each with its share, or four quotients, as the section's line mask expects.
  static std::vector<PrintItem> DepartmentItems(const Section& s, const std::string& name,
                                                const CategorySalesRecord& department,
                                                const CategorySalesRecord& total) {
    std::vector<PrintItem> items = {std::string(), name};
    for (int period = 0; period < kSalesPeriods; ++period) {
      // The parentheses are needed: [] binds tighter than .*, and the pointer selects the whole
      // array of periods before one is taken.
      const Decimal& value = (department.*s.numerator)[period];
      if (s.denominator) {
        items.push_back(Quotient(value, (department.*s.denominator)[period]));
      } else {
        items.push_back(value);
        items.push_back(Share(value, (total.*s.numerator)[period]));
      }
    }
    return items;
  }

  // Five items, the label and one figure a period, since total lines show no shares. An overall
  // average divides the totals and is not the mean of the department averages: 360.75 in sales on
  // 58 tickets makes 6.22.
  static std::vector<PrintItem> TotalItems(const Section& s, const CategorySalesRecord& total) {
    std::vector<PrintItem> items = {std::string(s.total_label)};
    for (int period = 0; period < kSalesPeriods; ++period) {
      const Decimal& value = (total.*s.numerator)[period];
      items.push_back(s.denominator ? Quotient(value, (total.*s.denominator)[period]) : value);
    }
    return items;
  }

  // Pieces and sales of each period.
  static void AddPeriods(std::vector<PrintItem>& items, const CategorySalesRecord& figures) {
    for (int period = 0; period < kSalesPeriods; ++period) {
      items.push_back(figures.pieces[period]);
      items.push_back(figures.sales[period]);
    }
  }

  void SubtotalBlock(const CategorySalesRecord& subtotal) {
    Line(std::string(kSummaryHeader.size(), '-'));
    std::vector<PrintItem> items;
    AddPeriods(items, subtotal);
    Line(PrintUsing(kSubtotalLine, items));
    EmptyLines(1);
    lines_ += 3;
    // Checked only after a whole block, so a department is never split between two pages.
    if (lines_ > kSummaryPageFull) {
      job_.FormFeed();
      SummaryHeading();
    }
  }

  void SummaryHeading() {
    const int width = static_cast<int>(kSummaryHeader.size());
    PageHeading(width, title_);
    EmptyLines(1);
    Line(kSummaryHeader);
    Line(columns_header_);
    Line(std::string(width, '='));
    lines_ = kSummaryHeadingLines;
  }

  // Two lines: time, company and date; title and page number.
  void PageHeading(int width, std::string_view title) {
    job_.Text("TIME:" + heading_.time());
    Centre(width, Printable(heading_.company));
    // 14 is the length of "DATE: " with an MM/DD/YY date, which places it at the right edge; the
    // page number starts in the same column below.
    job_.Column(width - 14).Text("DATE: " + heading_.date).EndLine();
    Centre(width, title);
    job_.Column(width - 14).Text("PAGE: " + std::to_string(page_)).EndLine();
    ++page_;
  }

  // A text placed so that it is centred in the width; halves round to the
  // right.
  void Centre(int width, std::string_view text) {
    job_.Column((width - static_cast<int>(text.size()) + 1) / 2).Text(text);
  }
  void Centred(int width, std::string_view text) {
    Centre(width, text);
    job_.EndLine();
  }
  void Line(std::string_view text) { job_.Text(text).EndLine(); }
  void EmptyLines(int count) {
    for (int i = 0; i < count; ++i) job_.EndLine();
  }

  platform::PrintJob& job_;
  const ReportHeading& heading_;
  const PrinterValues& printer_;
  // Goes up with each heading and is not reset between the reports, which makes the summary start
  // at page 3.
  int page_ = 1;
  int lines_ = 0;
  std::string_view title_;
  std::string_view columns_header_;
};

}  // namespace

// A department's sum is complete before it is added to the total, so the total covers all hundred
// records, including those of departments that InSections leaves out.
DepartmentFigures SumDepartments(const SalesReportData& data) {
  DepartmentFigures figures;
  for (int department = 1; department <= kDepartments; ++department) {
    for (int category = 1; category <= kCategories; ++category)
      Add(figures.department[department], data.sales[CategoryKey{department, category}.Record()]);
    Add(figures.total, figures.department[department]);
  }
  return figures;
}

void PrintSalesReports(platform::PrintJob& job, SalesView view, const SalesReportData& data,
                       const ReportHeading& heading, const PrinterValues& printer) {
  SalesReports reports(job, heading, printer);
  reports.Analysis(view, data);
  reports.Summary(view, data);
}

}  // namespace qor
