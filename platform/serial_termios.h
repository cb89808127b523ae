#pragma once
// Line settings as termios sees them: the one place that knows the flags
// of a serial line, used to set a port up and to read back what a port
// was set to.

#include <termios.h>

#include "platform/serial.h"

namespace qor::platform {

// The termios of a raw line with the settings: no input or output
// processing, no echo, no signals, the receiver on, the modem-status lines
// ignored (CLOCAL), and the baud, data bits, stop bits and parity asked for.
// Reads wait for one byte (VMIN 1, VTIME 0).
termios TermiosFor(const LineSettings& line);

// The line settings a termios holds; the baud is 0 for a rate that no
// program asks for (above 9600 or an unusual one).
LineSettings LineSettingsOf(const termios& settings);

// "9600 8N1": baud, data bits, parity letter, stop bits.
std::string Describe(const LineSettings& line);

}  // namespace qor::platform
