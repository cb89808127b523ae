#pragma once
// Receiving one wand transmission on an open serial port, byte by byte,
// while the user may give up with Esc.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "platform/keyboard.h"
#include "platform/serial.h"

namespace qor::wand {

// The most a transmission may hold; reception stops there, and what it
// received is then cut off (no ETX) and gives no scans.
inline constexpr std::size_t kReceiveLimit = 4096;

// How long the port must be quiet before the keyboard is looked at: short
// enough that Esc answers at once, long enough that the wait does not spin.
inline constexpr std::chrono::milliseconds kQuietSpell{100};

// The bytes received, each masked to 7 bits, up to and with the first ETX,
// or the first kReceiveLimit bytes. Waits as long as it
// takes: whenever the port has been quiet for kQuietSpell, a key struck
// meanwhile is read, and Esc gives up (nothing); other keys are dropped.
// Nothing is read before the first byte is awaited: the port is opened
// anew for each reception, so an earlier transmission cannot linger in it.
std::optional<std::string> ReceiveTransmission(platform::SerialPort& port, platform::Keyboard& keyboard);

}  // namespace qor::wand
