/*
 * Reads the arguments after the program's name into one ReportOptions, or gives nothing when they
 * do not form a valid command. ParseReportOptions takes the directory first, then goes through the
 * rest once, each option moving the index past its own value. Rules that tie an option to an
 * action are checked after the loop, since the option may come before the action.
 */
#include "tools/report/report_options.h"

namespace qor {

namespace {

// Whole numbers from `lowest` to `highest`, in digits only.
std::optional<int> Number(const std::string& text, int lowest, int highest) {
  // At most six digits keeps std::stoi within the range of int. A sign is not a digit, so "-1" is
  // refused here, while "007" is read as 7.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int value = std::stoi(text);
  if (value < lowest || value > highest) return std::nullopt;
  return value;
}

// Tells a value from the next option by its first character: in "--print --view cash" the month is
// missing, not "--view".
bool Operand(const std::vector<std::string>& arguments, std::size_t at) {
  return at < arguments.size() && !arguments[at].empty() && arguments[at][0] != '-';
}

}  // namespace

std::optional<ReportOptions> ParseReportOptions(const std::vector<std::string>& arguments) {
  if (!Operand(arguments, 0)) return std::nullopt;
  ReportOptions options;
  options.directory = arguments[0];
  std::optional<ReportAction> action;
  bool view_given = false, months_given = false, wait_given = false;
  for (std::size_t at = 1; at < arguments.size(); ++at) {
    const std::string& option = arguments[at];
    // Refuses a second action, even the same one given twice.
    const auto take_action = [&](ReportAction chosen) {
      if (action) return false;
      action = chosen;
      return true;
    };
    if (option == "--list") {
      if (!take_action(ReportAction::kList)) return std::nullopt;
    } else if (option == "--print") {
      if (!take_action(ReportAction::kPrint) || !Operand(arguments, at + 1)) return std::nullopt;
      options.month = arguments[++at];
    } else if (option == "--csv") {
      if (!take_action(ReportAction::kCsv)) return std::nullopt;
      // The month is optional here: in "--csv --wait 5" the next argument is an option, so the
      // month stays empty and the live files are meant.
      if (Operand(arguments, at + 1)) options.month = arguments[++at];
    } else if (option == "--chart") {
      // Does not use Operand, because "-" is a valid value: it sends the PDF to standard output.
      if (!take_action(ReportAction::kChart) || at + 1 >= arguments.size() || arguments[at + 1].empty())
        return std::nullopt;
      options.chart = arguments[++at];
    } else if (option == "--view" && !view_given && at + 1 < arguments.size()) {
      // The value is consumed before it is checked. A second --view fails the condition above and
      // ends in the last branch as a usage error, as do a second --months and a second --wait.
      const std::string& view = arguments[++at];
      if (view != "cash" && view != "drop-in") return std::nullopt;
      options.views = {view == "cash" ? SalesView::kCash : SalesView::kDropIn};
      view_given = true;
    } else if (option == "--months" && !months_given && at + 1 < arguments.size()) {
      const std::optional<int> months = Number(arguments[++at], 1, 120);
      if (!months) return std::nullopt;
      options.months = *months;
      months_given = true;
    } else if (option == "--wait" && !wait_given && at + 1 < arguments.size()) {
      const std::optional<int> seconds = Number(arguments[++at], 0, 86400);
      if (!seconds) return std::nullopt;
      options.wait_seconds = *seconds;
      wait_given = true;
    } else {
      return std::nullopt;
    }
  }
  if (!action) return std::nullopt;
  // --view belongs to --print and --months to --chart; --wait is accepted with every action.
  if (view_given && *action != ReportAction::kPrint) return std::nullopt;
  if (months_given && *action != ReportAction::kChart) return std::nullopt;
  options.action = *action;
  return options;
}

}  // namespace qor
