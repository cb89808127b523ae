#pragma once
// For tests: device bytes written as blank-separated parts, the way the
// printer manuals write them: ESC is byte 27, {n} is byte n, any other part
// stands for its characters ("ESC K {130} {0}").

#include <sstream>
#include <string>

namespace qor {

inline std::string DeviceBytes(const std::string& parts) {
  std::istringstream in(parts);
  std::string bytes, part;
  while (in >> part) {
    if (part == "ESC") bytes += '\x1b';
    else if (part.size() > 2 && part.front() == '{' && part.back() == '}')
      bytes += static_cast<char>(std::stoi(part.substr(1)));
    else bytes += part;
  }
  return bytes;
}

}  // namespace qor
