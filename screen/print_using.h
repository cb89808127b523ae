#pragma once
// Print-using masks: one line of aligned fields for screens and reports.
//   #      a digit position; numbers are right-aligned in the run of "#"
//   .      the decimal point; the number is rounded to the "#" after it
//   ,      among the "#" before the point: thousands separators
//   $$     at the head of a number field: "$" just left of the first digit
//   \  \   a text field as wide as the backslashes and the blanks between
//   !      the first character of a text
//   _      prints the next mask character as itself
// Every other character prints as itself. Items fill the fields in order;
// the line stops at the first field left without an item, and a mask runs
// again from its start while items remain. A number too wide for its field
// is printed whole behind a "%" so that it is seen rather than cut.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/decimal.h"

namespace qor {

using PrintItem = std::variant<std::string, Decimal>;

std::string PrintUsing(std::string_view mask, const std::vector<PrintItem>& items);

}  // namespace qor
