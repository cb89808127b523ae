/*
 * Does decimal arithmetic by handing the work to the decNumber library, whose number lies in the
 * raw bytes of storage_. A calculation makes its own context, lets the library compute into a
 * local Rep and passes both to Settle, which throws on an unusable result and normalises zero.
 * Decompose and Compose convert to and from sign, exponent and digits, the form that ToText,
 * ToInteger16 and the record encoding work from.
 */
#include "base/decimal.h"

#include <cstdint>
#include <new>

#include "base/errors.h"

// Must be defined before decNumber.h is included, because the header sizes the digit array inside
// decNumber from it. The static_assert below keeps it in step with kDigits.
#define DECNUMDIGITS 14
extern "C" {
#include "decNumber.h"
}

namespace qor {

struct Decimal::Rep {
  decNumber number;
};

static_assert(DECNUMDIGITS == Decimal::kDigits);

namespace {

// With traps at 0 a failure only sets a bit in context.status, where Settle looks for it, instead
// of raising a signal. Status bits accumulate, so each calculation takes a fresh context; a shared
// one would report an earlier failure again.
decContext MakeContext() {
  decContext context;
  decContextDefault(&context, DEC_INIT_BASE);
  context.traps = 0;
  context.digits = Decimal::kDigits;
  context.round = DEC_ROUND_HALF_UP;  // half away from zero
  return context;
}

// Zero is kept as plain 0: no sign, exponent 0, so that it prints and
// stores one way whichever calculation produced it.
void Settle(decNumber& number, const decContext& context) {
  if (!decNumberIsFinite(&number) ||
      (context.status & (DEC_Overflow | DEC_Invalid_operation)) != 0) {
    throw Error("A calculation gave a number too large to hold");
  }
  if (decNumberIsZero(&number)) decNumberZero(&number);
}

}  // namespace

Decimal::Decimal() {
  // Copying a Decimal copies these raw bytes and no destructor runs for the Rep, so Rep has to
  // stay trivially copyable and trivially destructible.
  static_assert(sizeof(Rep) <= sizeof(storage_), "grow Decimal::storage_");
  decNumberZero(&(new (storage_) Rep)->number);
}

// A value of more than 14 digits is rounded, not refused: 123456789012345 becomes 123456789012350.
Decimal::Decimal(long long value) : Decimal() {
  decContext context = MakeContext();
  decNumberFromString(&rep().number, std::to_string(value).c_str(), &context);
  Settle(rep().number, context);
}

Decimal::Decimal(const Rep& rep) { new (storage_) Rep(rep); }

const Decimal::Rep& Decimal::rep() const {
  return *std::launder(reinterpret_cast<const Rep*>(storage_));
}

Decimal::Rep& Decimal::rep() {
  return *std::launder(reinterpret_cast<Rep*>(storage_));
}

// Collects the digits before and after the point separately and rebuilds a literal that the
// library accepts: "  -.5x" gives "-0.5". An exponent is not understood: "1E5" stops at the E and
// is 1.
Decimal Decimal::FromText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string literal;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') literal += '-';
    ++i;
  }
  std::string whole, fraction;
  bool seen_point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      (seen_point ? fraction : whole) += c;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  if (whole.empty() && fraction.empty()) return Decimal();
  literal += (whole.empty() ? "0" : whole);
  if (!fraction.empty()) literal += "." + fraction;

  Rep result;
  decContext context = MakeContext();
  decNumberFromString(&result.number, literal.c_str(), &context);
  Settle(result.number, context);
  return Decimal(result);
}

Decimal::Parts Decimal::Decompose() const {
  Parts parts;
  const decNumber& number = rep().number;
  if (decNumberIsZero(&number)) return parts;
  decContext context = MakeContext();
  decNumber reduced;
  // Reducing strips trailing zeros, so 1250E-2 becomes 125E-1, and equal values give equal Parts
  // whatever their trailing zeros were.
  decNumberReduce(&reduced, &number, &context);
  std::uint8_t bcd[DECNUMDIGITS];
  decNumberGetBCD(&reduced, bcd);
  for (int i = 0; i < reduced.digits; ++i) {
    parts.digits += static_cast<char>('0' + bcd[i]);
  }
  parts.negative = decNumberIsNegative(&reduced);
  parts.exponent = reduced.exponent;
  return parts;
}

Decimal Decimal::Compose(const Parts& parts) {
  if (parts.digits.empty()) return Decimal();
  std::string literal = (parts.negative ? "-" : "") + parts.digits + "E" +
                        std::to_string(parts.exponent);
  Rep result;
  decContext context = MakeContext();
  decNumberFromString(&result.number, literal.c_str(), &context);
  // Tested before Settle, because bad syntax yields a NaN, which Settle would report as a number
  // too large to hold.
  if (context.status & DEC_Conversion_syntax) {
    throw Error("Not a number: " + literal);
  }
  Settle(result.number, context);
  return Decimal(result);
}

// Places the point by comparing the exponent with the digit count. "1" with exponent 3 gives
// "1000"; "125" with -1 is split after two digits into "12.5"; "5" with -3 has fewer digits than
// places and gets two zeros in front, ".005".
std::string Decimal::ToText() const {
  Parts parts = Decompose();
  if (parts.digits.empty()) return "0";
  std::string text = parts.negative ? "-" : "";
  const int count = static_cast<int>(parts.digits.size());
  if (parts.exponent >= 0) {
    text += parts.digits + std::string(parts.exponent, '0');
  } else if (-parts.exponent < count) {
    text += parts.digits.substr(0, count + parts.exponent) + "." +
            parts.digits.substr(count + parts.exponent);
  } else {
    text += "." + std::string(-parts.exponent - count, '0') + parts.digits;
  }
  return text;
}

Decimal Decimal::operator+(const Decimal& other) const {
  Rep result;
  decContext context = MakeContext();
  decNumberAdd(&result.number, &rep().number, &other.rep().number,
               &context);
  Settle(result.number, context);
  return Decimal(result);
}

Decimal Decimal::operator-(const Decimal& other) const {
  Rep result;
  decContext context = MakeContext();
  decNumberSubtract(&result.number, &rep().number, &other.rep().number,
                    &context);
  Settle(result.number, context);
  return Decimal(result);
}

Decimal Decimal::operator*(const Decimal& other) const {
  Rep result;
  decContext context = MakeContext();
  decNumberMultiply(&result.number, &rep().number, &other.rep().number,
                    &context);
  Settle(result.number, context);
  return Decimal(result);
}

Decimal Decimal::operator/(const Decimal& other) const {
  // Caught first, since the library's infinity or NaN would make Settle throw.
  if (other.IsZero()) return Decimal();
  Rep result;
  decContext context = MakeContext();
  decNumberDivide(&result.number, &rep().number, &other.rep().number,
                  &context);
  Settle(result.number, context);
  return Decimal(result);
}

Decimal Decimal::operator-() const {
  Rep result;
  // Negating needs no context as nothing is rounded, but it turns 0 into -0, hence the reset in
  // the next line.
  decNumberCopyNegate(&result.number, &rep().number);
  if (decNumberIsZero(&result.number)) decNumberZero(&result.number);
  return Decimal(result);
}

bool Decimal::operator==(const Decimal& other) const {
  return (*this <=> other) == 0;
}

// Compares by value, so 12.50 and 12.5 are equal although their exponents differ; RecordWriter
// relies on this to recognise an unchanged amount. The library answers with -1, 0 or 1 as a
// number.
std::strong_ordering Decimal::operator<=>(const Decimal& other) const {
  decNumber result;
  decContext context = MakeContext();
  decNumberCompare(&result, &rep().number, &other.rep().number,
                   &context);
  if (decNumberIsZero(&result)) return std::strong_ordering::equal;
  return decNumberIsNegative(&result) ? std::strong_ordering::less
                                      : std::strong_ordering::greater;
}

bool Decimal::IsZero() const { return decNumberIsZero(&rep().number); }

bool Decimal::IsNegative() const {
  return !IsZero() && decNumberIsNegative(&rep().number);
}

Decimal Decimal::Rounded(int decimals) const {
  const decNumber& number = rep().number;
  // Already coarse enough; quantizing would only add zeros, and could
  // need more digits than the context holds.
  if (number.exponent >= -decimals) return *this;
  Rep result;
  decContext context = MakeContext();
  decNumber scale;
  decNumberFromString(&scale, ("1E" + std::to_string(-decimals)).c_str(),
                      &context);
  // Only the exponent of scale matters here: 2.345 with 1E-2 becomes 2.35, and -2.345 becomes
  // -2.35.
  decNumberQuantize(&result.number, &number, &scale, &context);
  Settle(result.number, context);
  return Decimal(result);
}

int Decimal::ToInteger16() const {
  // Rounding comes before the clamp, so 32767.5 becomes 32768 and is then held at 32767. The clamp
  // in turn keeps the loops below within an int.
  Decimal whole = Rounded(0);
  if (whole > Decimal(32767)) return 32767;
  if (whole < Decimal(-32768)) return -32768;
  int value = 0;
  Parts parts = whole.Decompose();
  for (char digit : parts.digits) value = value * 10 + (digit - '0');
  // Decompose moved trailing zeros into the exponent, so they are put back here: 1200 arrives as
  // "12" with exponent 2. After rounding to a whole number the exponent cannot be negative.
  for (int i = 0; i < parts.exponent; ++i) value *= 10;
  return parts.negative ? -value : value;
}

}  // namespace qor
