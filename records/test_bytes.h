#pragma once
// Record bytes as docs/formats.md writes them, for tests.

#include <string>
#include <string_view>

#include "context/fake_station.h"

namespace qor {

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
