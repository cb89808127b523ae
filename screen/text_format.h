#pragma once
// Justifying, centring and number formatting for fields, grid cells and
// report columns.

#include <string>
#include <string_view>

#include "base/decimal.h"

namespace qor {

// The modes of JustifyLeft and JustifyRight: the integer number's decimal
// form, the text, or the text with a zero reading shown as "0".
inline constexpr int kJustifyNumber = 0;
inline constexpr int kJustifyText = 1;
inline constexpr int kJustifyZeroAsNumber = 2;

// Blanks at both ends removed, padded on the right and cut to width.
std::string JustifyLeft(int mode, int width, long long number, std::string_view text);
// Padded on the left; a text that is too long keeps its last width
// characters.
std::string JustifyRight(int mode, int width, long long number, std::string_view text);
// Centred in width; a text at least as long as width is left as it is.
std::string CentreText(int width, std::string_view text);

struct FormattedDecimal {
  std::string text;  // the whole part right-justified in width, "." and the decimals
  int width = 0;     // the width used: wider than asked when the whole part needs it
  Decimal value;     // the number the text reads
};
// The value with exactly this many places, rounded half away from zero.
// A value that rounds to zero has no sign.
FormattedDecimal FormatDecimal(int width, int decimals, const Decimal& value);

}  // namespace qor
