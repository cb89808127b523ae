#pragma once
// Bytes as tests and docs/formats.md write them: "02 41 42".

#include <string>
#include <string_view>

namespace qor {

inline std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char b : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// "02 41 42" as bytes, then zero bytes up to the length.
inline std::string FromHex(std::string_view hex, std::size_t length = 0) {
  auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
  std::string bytes;
  for (std::size_t at = 0; at + 1 < hex.size(); at += 3)
    bytes += static_cast<char>(digit(hex[at]) << 4 | digit(hex[at + 1]));
  if (bytes.size() < length) bytes.resize(length, '\0');
  return bytes;
}

}  // namespace qor
