/*
 * Pins down the arithmetic, rounding, text and comparison rules of Decimal. Most tests are tables
 * that read a text through D, apply one operation and compare the printed result, so they depend
 * on FromText and ToText together. Values out of FromText's reach, such as large exponents, are
 * built with Compose instead.
 */
#include "base/decimal.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

Decimal D(const char* text) { return Decimal::FromText(text); }

// Ten times 0.10 must be exactly 1, which binary floating point does not give.
TEST(Decimal, TenthsAreExact) {
  EXPECT_EQ(D("0.1") + D("0.2"), D("0.3"));
  Decimal total;
  for (int i = 0; i < 10; ++i) total += D("0.10");
  EXPECT_EQ(total, Decimal(1));
  EXPECT_EQ((D("1") - D("0.9")).ToText(), ".1");
  EXPECT_EQ((D("19.99") * Decimal(3)).ToText(), "59.97");
}

// The limit counts significant digits, not places: 0.000000000000015 has two and stays whole,
// while 123456789012345 has fifteen and loses its last, the 5 rounding up to 123456789012350. In
// 99999999999999.5 the rounding carries through all the nines.
TEST(Decimal, KeepsFourteenDigitsRoundingHalfAwayFromZero) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"99999999999999", "99999999999999"},
      {"123456789012344", "123456789012340"},
      {"123456789012345", "123456789012350"},
      {"-123456789012345", "-123456789012350"},
      {"99999999999999.5", "100000000000000"},
      {"1.23456789012345", "1.2345678901235"},
      {"0.000000000000015", ".000000000000015"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(D(c.text).ToText(), c.expected);
  }
  EXPECT_EQ((Decimal(2) / Decimal(3)).ToText(), ".66666666666667");
  EXPECT_EQ((Decimal(-2) / Decimal(3)).ToText(), "-.66666666666667");
  EXPECT_EQ((D("99999999999999") + Decimal(1)).ToText(), "100000000000000");
  EXPECT_EQ(Decimal(1234567890123456789LL).ToText(), "1234567890123500000");
}

// Reading stops without an error at the first character that does not fit, so "12.3.4" gives 12.3,
// and a text without digits gives 0.
TEST(Decimal, ReadsTextsAsTheProgramsConvertThem) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"", "0"},          {"abc", "0"},        {"   ", "0"},
      {"-", "0"},         {".", "0"},          {"-0", "0"},
      {"12", "12"},       {"  12.50", "12.5"}, {"+3", "3"},
      {"-4", "-4"},       {".5", ".5"},        {"-.5", "-.5"},
      {"5.", "5"},        {"12.3.4", "12.3"},  {"12abc", "12"},
      {"1E3", "1"},       {"1 2", "1"},        {"007", "7"},
      {"- 5", "0"},       {"0.00", "0"},       {"1000", "1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(D(c.text).ToText(), c.expected);
  }
}

// The Parts cases reach each branch of ToText: zeros appended, zeros put in front, and a point
// inside or directly before the digits.
TEST(Decimal, PrintsWithoutExponentForm) {
  struct Case {
    Decimal::Parts parts;
    const char* expected;
  } cases[] = {
      {{false, 20, "1"}, "100000000000000000000"},
      {{true, -20, "15"}, "-.00000000000000000015"},
      {{false, -3, "12345"}, "12.345"},
      {{false, -5, "12345"}, ".12345"},
      {{false, 0, "7"}, "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(Decimal::Compose(c.parts).ToText(), c.expected);
  }
}

TEST(Decimal, DecomposesWithTrailingZerosInTheExponent) {
  struct Case {
    const char* text;
    bool negative;
    int exponent;
    const char* digits;
  } cases[] = {
      {"12.50", false, -1, "125"}, {"-0.01", true, -2, "1"},
      {"1000", false, 3, "1"},     {"0", false, 0, ""},
      {"-0.00", false, 0, ""},     {"99999999999999", false, 0, "99999999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Decimal::Parts parts = D(c.text).Decompose();
    EXPECT_EQ(parts.negative, c.negative);
    EXPECT_EQ(parts.exponent, c.exponent);
    EXPECT_EQ(parts.digits, c.digits);
    // Composing the parts must give the same value back, even for zero with its empty digits.
    EXPECT_EQ(Decimal::Compose(parts), D(c.text));
  }
}

TEST(Decimal, ComparesByValue) {
  EXPECT_EQ(D("12.50"), D("12.5"));
  EXPECT_LT(D("-1"), D("0"));
  EXPECT_GT(D("0.011"), D("0.01"));
  EXPECT_EQ(-Decimal(), Decimal());
  EXPECT_FALSE((-Decimal()).IsNegative());
  // Zero times a negative number would carry a minus sign if Settle did not remove it.
  EXPECT_FALSE((Decimal(0) * Decimal(-5)).IsNegative());
  EXPECT_EQ((Decimal(0) * Decimal(-5)).ToText(), "0");
  EXPECT_TRUE(D("-0.01").IsNegative());
  EXPECT_TRUE(D("0.000").IsZero());
}

TEST(Decimal, DivisionByZeroIsZero) {
  EXPECT_TRUE((Decimal(5) / Decimal()).IsZero());
  EXPECT_TRUE((Decimal() / Decimal()).IsZero());
}

// 99999999999999 to two places must come back unchanged, since adding two zeros would need sixteen
// digits. 9999999999999.95 has fifteen digits and is rounded up already while being read.
TEST(Decimal, RoundsToPlacesAndToIntegers) {
  struct Case {
    const char* text;
    int decimals;
    const char* expected;
  } cases[] = {
      {"2.345", 2, "2.35"},    {"-2.345", 2, "-2.35"}, {"2.344", 2, "2.34"},
      {"0.5", 0, "1"},         {"-0.5", 0, "-1"},      {"9.995", 2, "10"},
      {"1250", -2, "1300"},    {"12", 2, "12"},        {"0.004", 2, "0"},
      {"99999999999999", 2, "99999999999999"},
      {"9999999999999.95", 1, "10000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(D(c.text).Rounded(c.decimals).ToText(), c.expected);
  }
  // -0.004 rounds to a zero that must lose its sign.
  EXPECT_FALSE(D("-0.004").Rounded(2).IsNegative());

  struct IntegerCase {
    const char* text;
    int expected;
  } integers[] = {
      {"2.5", 3},        {"-2.5", -3},     {"2.49", 2},        {"0", 0},
      {"32767", 32767},  {"40000", 32767}, {"-32768", -32768}, {"-99999", -32768},
      {"1E3", 1},        {"1000", 1000},
  };
  for (const IntegerCase& c : integers) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(D(c.text).ToInteger16(), c.expected);
  }
  // The digits are "12" with exponent 3, so the result depends on the loop that multiplies by ten.
  EXPECT_EQ(Decimal::Compose({false, 3, "12"}).ToInteger16(), 12000);
}

}  // namespace
}  // namespace qor
