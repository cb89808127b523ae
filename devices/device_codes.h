#pragma once
// Device codes as the station record keeps them: a two-digit text per
// port, the printer first. The same numbering serves every port.

#include <string>
#include <string_view>

namespace qor {

// A device code as the start-up keeps it: blanks at both ends removed,
// "00" in front, the last two characters ("3" is "03", "" is "00").
std::string TwoDigitDeviceCode(std::string_view item);
// Its value: the digits of the two-digit form, 0 when there are none.
int DeviceCodeValue(std::string_view item);

}  // namespace qor
