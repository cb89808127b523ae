#include "devices/device_codes.h"

#include <cctype>

namespace qor {

namespace {

std::string_view Trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string TwoDigitDeviceCode(std::string_view item) {
  const std::string code = "00" + std::string(Trimmed(item));
  return code.substr(code.size() - 2);
}

int DeviceCodeValue(std::string_view item) {
  const std::string two = TwoDigitDeviceCode(item);
  int value = 0;
  for (std::size_t i = two.find_first_not_of(' '); i < two.size() && std::isdigit(static_cast<unsigned char>(two[i]));
       ++i)
    value = value * 10 + (two[i] - '0');
  return value;
}

}  // namespace qor
