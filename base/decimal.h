#pragma once
// Amounts, counts and totals: decimal numbers of 14 significant digits,
// rounding half away from zero, exact for values such as 0.10.

#include <compare>
#include <string>
#include <string_view>

namespace qor {

class Decimal {
 public:
  static constexpr int kDigits = 14;

  Decimal();  // zero
  Decimal(long long value);  // NOLINT: whole numbers convert freely

  // The numeric value of a text, as the programs convert typed and stored
  // texts: leading blanks, an optional sign, digits with at most one ".";
  // reading stops at the first other character. 0 when there is none.
  static Decimal FromText(std::string_view text);

  // As a number is printed, without the leading blank: "12.345", "-4",
  // ".5", "-.5", "0". Never exponent notation.
  std::string ToText() const;

  Decimal operator+(const Decimal& other) const;
  Decimal operator-(const Decimal& other) const;
  Decimal operator*(const Decimal& other) const;
  Decimal operator/(const Decimal& other) const;  // x / 0 is 0
  Decimal operator-() const;
  Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
  bool operator==(const Decimal& other) const;
  std::strong_ordering operator<=>(const Decimal& other) const;

  bool IsZero() const;
  bool IsNegative() const;
  // Rounded to this many places after the point, half away from zero.
  Decimal Rounded(int decimals) const;
  // Rounded to a whole number, half away from zero, clamped to 16 bits.
  int ToInteger16() const;

  // The stored form: sign, exponent and coefficient digits with trailing
  // zeros moved into the exponent ("125", -1 for 12.50); zero has no digits.
  struct Parts {
    bool negative = false;
    int exponent = 0;
    std::string digits;
  };
  Parts Decompose() const;
  static Decimal Compose(const Parts& parts);

 private:
  struct Rep;
  explicit Decimal(const Rep& rep);
  const Rep& rep() const;
  Rep& rep();
  // decNumber with 14 digits packed here, so the header stays free of it.
  alignas(8) unsigned char storage_[48];
};

}  // namespace qor
