#pragma once
// What the station test and the conveyor test send to serial devices:
// lines of a fixed width, and the pulse that opens a cash drawer.

#include <string>
#include <string_view>

#include "platform/serial.h"

namespace qor {

// The text left-justified in a field of `width` (blank-padded or cut),
// then carriage return and line feed.
std::string SerialLine(std::string_view text, int width);
void WriteSerialLine(platform::SerialPort& port, int width, std::string_view text);

// A pulse on request-to-send opens the drawer. A device without modem
// lines throws Error naming it.
void OpenCashDrawer(platform::SerialPort& port);

}  // namespace qor
