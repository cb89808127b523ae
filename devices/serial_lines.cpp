/*
 * Builds fixed-width lines for a serial port and sends them, or pulses the port's request-to-send
 * line.
 */
#include "devices/serial_lines.h"

#include <algorithm>

namespace qor {

std::string SerialLine(std::string_view text, int width) {
  // A negative width counts as 0; cast directly it would become a huge size.
  std::string line(text.substr(0, static_cast<std::size_t>(std::max(width, 0))));
  line.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
  return line + "\r\n";
}

void WriteSerialLine(platform::SerialPort& port, int width, std::string_view text) {
  port.Write(SerialLine(text, width));
}

void OpenCashDrawer(platform::SerialPort& port) { port.PulseRequestToSend(platform::kCashDrawerPulse); }

}  // namespace qor
