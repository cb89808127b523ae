#pragma once
// Small helpers on the programs' texts.

#include <string>
#include <string_view>

namespace qor {

// The text with blanks at both ends removed ("trimmed").
inline std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Letters a to z made upper case, every other byte as it is. The texts are
// in the PC's character set, which the C library's locale knows nothing of:
// std::toupper under an 8-bit locale would turn some of its letters and box
// pieces into others.
inline char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperCase(c);
  return upper;
}
// Letters A to Z made lower case, every other byte as it is.
inline std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

}  // namespace qor
