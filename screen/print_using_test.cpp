/*
 * Runs PrintUsing over tables of mask, items and expected line. Each test hands its table to
 * Check, which compares row by row and names the mask and items of a row that fails. The tables go
 * from single number fields through separators, overflow and text fields to whole lines with
 * several fields.
 */
#include "screen/print_using.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

Decimal Number(std::string_view text) { return Decimal::FromText(text); }

// The mask and the line are views, so they must point at text that outlives the table; the string
// literals used here do.
struct Case {
  std::string_view mask;
  std::vector<PrintItem> items;
  std::string_view line;
};

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Texts are quoted in the failure message, so that the text "12.34" can be told from the
    // number 12.34.
    std::string items;
    for (const PrintItem& item : c.items) {
      items += std::holds_alternative<Decimal>(item) ? std::get<Decimal>(item).ToText()
                                                     : "\"" + std::get<std::string>(item) + "\"";
      items += " ";
    }
    // An EXPECT rather than an ASSERT lets the remaining rows run after a mismatch.
    EXPECT_EQ(PrintUsing(c.mask, c.items), c.line) << "mask \"" << c.mask << "\" items " << items;
  }
}

TEST(PrintUsingTest, NumbersAreRightAlignedAndRoundedHalfAwayFromZero) {
  Check({
      {"#####.##", {Number("12.345")}, "   12.35"},
      {"#####.##", {Number("-12.345")}, "  -12.35"},
      {"#####.##", {Number("12.344")}, "   12.34"},
      {"#####.##", {Number("7")}, "    7.00"},
      {"#####", {Number("2.5")}, "    3"},
      {"#####", {Number("-2.5")}, "   -3"},
      {"##", {Number("0")}, " 0"},
      {"#.##", {Number(".5")}, "0.50"},
      {"#.##", {Number("-.5")}, "-.50"},
      {".##", {Number(".5")}, ".50"},
      {"##.", {Number("12.4")}, "12."},
      {"###.#", {Number("-0.04")}, "  0.0"},
      {"###.#_%", {Number("12.34")}, " 12.3%"},
      {"###.#", {std::string("12.34")}, " 12.3"},  // a text reads as its number
      {"###", {std::string("abc")}, "  0"},
  });
}

// Commas in the mask hold positions even when none is printed: "##,###,###" is 10 wide, so 123
// gets seven blanks in front. The "$$" adds two positions, of which the printed "$" uses one.
TEST(PrintUsingTest, SeparatorsAndDollarSignTakeFieldPositions) {
  Check({
      {"##,###,###", {Number("1234567")}, " 1,234,567"},
      {"##,###,###", {Number("123")}, "       123"},
      {"##,###,###", {Number("-1234")}, "    -1,234"},
      {"###,###,###", {Number("999999999")}, "999,999,999"},
      {"#,###.##", {Number("1234.5")}, "1,234.50"},
      {"$$########.##", {Number("1234.5")}, "     $1234.50"},
      {"$$########.##", {Number("-3")}, "       -$3.00"},
      {"$$#.##", {Number("0.25")}, " $0.25"},
      {"$$,###", {Number("1234")}, "$1,234"},
  });
}

// The sign and the printed commas count towards the width, so -12 overflows "##". The mask ".##"
// has no position before the point, and 1.5 overflows it. Literal text around the field, as in
// "[##]", is still printed.
TEST(PrintUsingTest, NumberTooWideForItsFieldIsPrintedWholeBehindAPercentSign) {
  Check({
      {"##", {Number("123")}, "%123"},
      {"##", {Number("-12")}, "%-12"},
      {"#.##", {Number("12.345")}, "%12.35"},
      {".##", {Number("1.5")}, "%1.50"},
      {"##,###", {Number("1234567")}, "%1,234,567"},
      {"$$##", {Number("12345")}, "%$12345"},
      {"##.#", {Number("99.96")}, "%100.0"},  // rounding carries it over
      {"[##]", {Number("100")}, "[%100]"},
  });
}

// Backslashes are doubled in the source: the first mask is two characters and makes a field of
// width 2. A closing backslash is used up by its field and cannot open the next one, which the
// last row relies on.
TEST(PrintUsingTest, TextFieldsPadOrCutAndEscapesPrintTheNextCharacter) {
  Check({
      {"\\\\", {std::string("")}, "  "},
      {"\\   \\", {std::string("ABCDEFG")}, "ABCDE"},
      {"\\   \\|", {std::string("AB")}, "AB   |"},
      {"!", {std::string("hello")}, "h"},
      {"!", {std::string("")}, " "},
      {"\\ \\", {Number("-4.5")}, "-4."},  // a number prints as its text
      {"_#_!__", {}, "#!_"},
      {"#####_K", {Number("12")}, "   12K"},
      {"a\\b", {}, "a\\b"},                  // a lone backslash is itself
      {"  \\\\   \\              \\ |##", {std::string(""), std::string("SHIRTS"), Number("5")},
       "       SHIRTS           | 5"},
  });
}

// "TOTALS" with an item left over must print once and return, since no field will ever take that
// item.
TEST(PrintUsingTest, ItemsFillTheFieldsInOrder) {
  Check({
      {"##: \\                  \\", {Number("3"), std::string("Laundry")}, " 3: Laundry             "},
      {"## and ##", {Number("1")}, " 1 and "},  // the line stops at the first field without an item
      {"## ", {Number("1"), Number("2")}, " 1  2 "},  // and runs the mask again for more items
      {"TOTALS", {}, "TOTALS"},
      {"TOTALS", {Number("1")}, "TOTALS"},
      {"\\                 \\  |!|  |!|  |#####| #####_K     ######  #####_K  ",
       {std::string("Customer Master"), std::string("C"), std::string("D"), Number("5000"), Number("640"),
        Number("4321"), Number("553")},
       "Customer Master      |C|  |D|  | 5000|   640K       4321    553K  "},
  });
}

}  // namespace
}  // namespace qor
