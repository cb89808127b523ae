/*
 * Collects serial bytes until an ETX or the size limit ends the loop, and turns to the keyboard
 * only when a read times out.
 */
#include "wand/reception.h"

#include "wand/transmission.h"

namespace qor::wand {

namespace {

constexpr std::uint8_t kEsc = 27;

bool EscStruck(platform::Keyboard& keyboard) {
  const std::optional<platform::KeyStroke> key = keyboard.KeyWithin(std::chrono::milliseconds{0});
  return key && !key->extended && key->code == kEsc;
}

}  // namespace

std::optional<std::string> ReceiveTransmission(platform::SerialPort& port, platform::Keyboard& keyboard) {
  std::string received;
  while (received.size() < kReceiveLimit) {
    const std::optional<unsigned char> byte = port.ReadByte(kQuietSpell);
    if (!byte) {
      if (EscStruck(keyboard)) return std::nullopt;
      continue;
    }
    // Masking comes before the ETX test, so an ETX sent with its top bit set (0x83) still ends the
    // reception.
    const char c = static_cast<char>(*byte & 0x7F);
    received += c;
    if (c == kEtx) break;
  }
  return received;
}

}  // namespace qor::wand
