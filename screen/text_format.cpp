#include "screen/text_format.h"
#include "base/text.h"

#include <algorithm>

namespace qor {
namespace {

// The text both justifications start from, blanks at both ends removed.
std::string JustifySource(int mode, long long number, std::string_view text) {
  if (mode == kJustifyNumber) return std::to_string(number);
  if (mode == kJustifyZeroAsNumber && Decimal::FromText(text).IsZero()) return "0";
  return Trimmed(text);
}

std::string PadLeft(std::string text, int width) {
  const auto size = static_cast<int>(text.size());
  if (size < width) text.insert(0, width - size, ' ');
  return text;
}

}  // namespace

std::string JustifyLeft(int mode, int width, long long number, std::string_view text) {
  std::string result = JustifySource(mode, number, text);
  result.resize(std::max(width, 0), ' ');
  return result;
}

std::string JustifyRight(int mode, int width, long long number, std::string_view text) {
  std::string result = JustifySource(mode, number, text);
  width = std::max(width, 0);
  if (static_cast<int>(result.size()) > width) return result.substr(result.size() - width);
  return PadLeft(std::move(result), width);
}

std::string CentreText(int width, std::string_view text) {
  const int spare = width - static_cast<int>(text.size());
  if (spare <= 0) return std::string(text);
  const std::string half(spare / 2, ' ');
  std::string result = half + std::string(text) + half + "  ";
  result.resize(width);
  return result;
}

FormattedDecimal FormatDecimal(int width, int decimals, const Decimal& value) {
  decimals = std::max(decimals, 0);
  Decimal rounded = value.Rounded(decimals);
  if (rounded.IsZero()) rounded = Decimal();  // no "-0.00"

  // The printed form has no leading zero: ".5", "-.5". A positive
  // fraction shows its whole part as "0"; a negative one keeps just the
  // sign, which keeps it inside the widths the callers reckon with.
  const std::string printed = rounded.ToText();
  const auto point = printed.find('.');
  std::string whole = printed.substr(0, point);
  if (whole.empty()) whole = "0";
  std::string fraction = point == std::string::npos ? "" : printed.substr(point + 1);
  fraction.resize(decimals, '0');

  FormattedDecimal result;
  result.width = std::max(width, static_cast<int>(whole.size()));
  result.text = PadLeft(whole, result.width);
  if (decimals > 0) result.text += "." + fraction;
  result.value = rounded;
  return result;
}

}  // namespace qor
