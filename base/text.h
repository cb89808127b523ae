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

}  // namespace qor
