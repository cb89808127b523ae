/*
 * Builds the whole CSV in memory as one string. SalesCsv starts it with the byte order mark and
 * the header, then has ViewLines append the lines of each view. Names pass through NameField and
 * figures through CsvNumber before Line joins them, as Line itself quotes nothing. Only position
 * ties a figure to its heading, so Header and Figures must keep the same order.
 */
#include "tools/report/sales_csv.h"

#include <vector>

#include "base/text.h"
#include "platform/cp437.h"

namespace qor {

namespace {

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kAllCategories = "(all categories)";
constexpr const char* kPeriods[] = {"this week", "this month", "this year", "last year"};

// A name as a cell: never a formula, quoted when it must be.
std::string NameField(std::string_view name) {
  std::string text = platform::Cp437TextToUtf8(Trimmed(name));
  // The apostrophe goes in before the quoting, so it ends up inside the quotes: =A,B becomes
  // "'=A,B".
  if (!text.empty() && std::string_view("=+-@").find(text[0]) != std::string_view::npos) text = "'" + text;
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string Line(const std::vector<std::string>& fields) {
  std::string line;
  // The comma is left out while the line is still empty, so the first field must have text, as
  // "View" and the view names do. Later fields may be empty.
  for (const std::string& field : fields) line += (line.empty() ? "" : ",") + field;
  return line + "\r\n";
}

std::vector<std::string> Figures(const CategorySalesRecord& figures) {
  std::vector<std::string> fields;
  for (const auto* each : {&figures.sales, &figures.pieces, &figures.tickets})
    for (const Decimal& figure : *each) fields.push_back(CsvNumber(figure));
  return fields;
}

std::vector<std::string> Header() {
  std::vector<std::string> fields = {"View", "Department", "Department name", "Category", "Category name"};
  for (const char* figure : {"Sales", "Pieces", "Tickets"})
    for (const char* period : kPeriods) fields.push_back(std::string(figure) + " " + period);
  return fields;
}

void ViewLines(std::string& csv, const char* view, const SalesReportData& data) {
  const DepartmentFigures departments = SumDepartments(data);
  for (int department = 1; department <= kDepartments; ++department) {
    const std::string name = NameField(data.departments[department]);
    const auto line = [&](const std::string& category, const std::string& category_name,
                          const CategorySalesRecord& figures) {
      std::vector<std::string> fields = {view, std::to_string(department), name, category, category_name};
      for (std::string& figure : Figures(figures)) fields.push_back(std::move(figure));
      csv += Line(fields);
    };
    for (int category = 1; category <= kCategories; ++category) {
      // One record number finds both the category's name and its figures.
      const long record = CategoryKey{department, category}.Record();
      line(std::to_string(category), NameField(data.category_names[record]), data.sales[record]);
    }
    // This label skips NameField: it holds nothing that needs quoting or an apostrophe.
    line("", kAllCategories, departments.department[department]);
  }
}

}  // namespace

std::string CsvNumber(const Decimal& figure) {
  std::string text = figure.ToText();
  if (text.rfind(".", 0) == 0) return "0" + text;
  // "-.5" keeps its sign in front of the added zero: "-0" and ".5" give "-0.5".
  if (text.rfind("-.", 0) == 0) return "-0" + text.substr(1);
  return text;
}

std::string SalesCsv(const SalesReportData& cash, const SalesReportData& drop_in) {
  std::string csv = kByteOrderMark + Line(Header());
  ViewLines(csv, "Cash", cash);
  ViewLines(csv, "Drop-in", drop_in);
  return csv;
}

}  // namespace qor
