#pragma once
// What the fuzz targets share: the input as bytes, and a check that stops
// the run loudly when a property that must hold does not.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace qor::fuzz {

inline std::string Bytes(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// libFuzzer keeps the input of an abort as a crash.
inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

// The first byte chooses what the rest is fed to.
struct Split {
  unsigned choice = 0;
  std::string rest;
};
inline Split Choose(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  return {data[0], Bytes(data + 1, size - 1)};
}

// How a written text item reads back: a '"' inside is written as "'".
inline std::string AsWritten(std::string text) {
  for (char& c : text)
    if (c == '"') c = '\'';
  return text;
}

// A record as the file layer reads it: exactly `length` bytes, zero bytes
// after what the file holds.
inline std::string AsRecord(std::string bytes, int length) {
  bytes.resize(static_cast<std::size_t>(length), '\0');
  return bytes;
}

}  // namespace qor::fuzz
