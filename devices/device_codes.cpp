/*
 * Cuts a device item to its last two characters and reads a number from them.
 */
#include "devices/device_codes.h"

#include <cctype>

#include "base/text.h"

namespace qor {

std::string TwoDigitDeviceCode(std::string_view item) {
  const std::string code = "00" + Trimmed(item);
  return code.substr(code.size() - 2);
}

int DeviceCodeValue(std::string_view item) {
  const std::string two = TwoDigitDeviceCode(item);
  int value = 0;
  // An inner blank can lead the pair: "1 3" gives " 3", value 3.
  for (std::size_t i = two.find_first_not_of(' '); i < two.size() && std::isdigit(static_cast<unsigned char>(two[i]));
       ++i)
    value = value * 10 + (two[i] - '0');
  return value;
}

}  // namespace qor
