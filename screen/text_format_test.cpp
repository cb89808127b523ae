/*
 * Runs the justifying, centring and decimal formatting functions over tables of inputs and
 * compares each result with the exact expected text, blanks included. Each row is an independent
 * call, so rows can be added or moved freely. The checks are EXPECT_EQ, which lets the remaining
 * rows run after a mismatch, and the inputs printed with a failure tell which row it was.
 */
#include "screen/text_format.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(TextFormatTest, JustifyTrimsPadsAndCuts) {
  struct Case {
    bool right;
    int mode, width;
    // Read only in mode kJustifyNumber, where the text is ignored instead. Cutting differs by
    // side: 123 right-justified in 2 gives "23", while "abcd" left-justified in 2 gives "ab".
    long long number;
    std::string_view text, expected;
  } cases[] = {
      {false, kJustifyText, 5, 0, "  ab ", "ab   "},
      {false, kJustifyText, 2, 0, "abcd", "ab"},
      {false, kJustifyText, 3, 0, "", "   "},
      {false, kJustifyNumber, 4, -12, "ignored", "-12 "},
      {false, kJustifyZeroAsNumber, 3, 0, "", "0  "},
      {false, kJustifyZeroAsNumber, 3, 0, " 12", "12 "},
      {false, kJustifyZeroAsNumber, 3, 0, "abc", "0  "},
      {true, kJustifyText, 5, 0, " ab ", "   ab"},
      {true, kJustifyText, 3, 0, "12345", "345"},
      {true, kJustifyNumber, 2, 7, "", " 7"},
      {true, kJustifyNumber, 2, 123, "", "23"},
      {true, kJustifyZeroAsNumber, 3, 0, "", "  0"},
      {true, kJustifyZeroAsNumber, 3, 0, "0.00", "  0"},
      {true, kJustifyZeroAsNumber, 8, 0, " 0042 ", "    0042"},
      {true, kJustifyText, 0, 0, "ab", ""},
  };
  for (const Case& c : cases) {
    const std::string got = c.right ? JustifyRight(c.mode, c.width, c.number, c.text)
                                    : JustifyLeft(c.mode, c.width, c.number, c.text);
    EXPECT_EQ(got, c.expected) << (c.right ? "right" : "left") << " mode " << c.mode << " width " << c.width
                               << " \"" << c.text << "\"";
  }
}

TEST(TextFormatTest, CentreTextPutsTheOddBlankOnTheRightAndLeavesLongTexts) {
  // Width 9 with "abcd" leaves 5 spare blanks: 2 go on the left and 3 on the right.
  struct Case {
    int width;
    std::string_view text, expected;
  } cases[] = {
      {10, "abcd", "   abcd   "}, {9, "abcd", "  abcd   "}, {5, "abcd", "abcd "},
      {4, "abcd", "abcd"},        {3, "abcd", "abcd"},      {3, "", "   "},
  };
  for (const Case& c : cases) EXPECT_EQ(CentreText(c.width, c.text), c.expected) << c.width << " " << c.text;
}

TEST(TextFormatTest, FormatDecimalRoundsHalfAwayFromZeroAndWidensForTheWholePart) {
  // The width covers the whole part only, so 4 with 2 decimals gives 7 characters. Rounding comes
  // before padding: 9.96 to one place becomes 10.0, whose "10" is then padded to 3.
  struct Case {
    int width, decimals;
    std::string_view value, text;
  } cases[] = {
      {4, 2, "2.346", "   2.35"},   {4, 2, "-2.346", "  -2.35"}, {4, 2, "2.344", "   2.34"},
      {4, 2, "7", "   7.00"},       {4, 2, "2.345", "   2.35"},  {4, 2, "-2.345", "  -2.35"},
      {4, 2, "2.3449", "   2.34"},  {0, 0, "2.5", "3"},          {0, 0, "-2.5", "-3"},
      {2, 0, "9.5", "10"},          {3, 1, "9.96", " 10.0"},     {1, 2, "12345.678", "12345.68"},
      {3, 2, "0", "  0.00"},        {3, 2, ".5", "  0.50"},      {3, 2, "-.25", "  -.25"},
      {3, 2, "-0.004", "  0.00"},   {0, 2, "0.1", "0.10"},       {6, 0, "-1234", " -1234"},
      {4, 3, "0.0005", "   0.001"}, {2, 2, "99999999999999", "99999999999999.00"},
  };
  for (const Case& c : cases) {
    const FormattedDecimal got = FormatDecimal(c.width, c.decimals, Decimal::FromText(c.value));
    EXPECT_EQ(got.text, c.text) << c.width << " " << c.decimals << " " << c.value;
    // The value must be the rounded number, not the input: 2.346 to two places has to come back as
    // 2.35.
    EXPECT_EQ(got.value, Decimal::FromText(c.text)) << c.width << " " << c.decimals << " " << c.value;
    const auto point = got.text.find('.');
    // The width used is the length before the point: 5 for 12345.678, though 1 was asked.
    EXPECT_EQ(got.width, static_cast<int>(point == std::string::npos ? got.text.size() : point)) << c.value;
  }
}

}  // namespace
}  // namespace qor
