#pragma once
// The machine's paper, as the system's paper settings give it (libpaper:
// PAPERSIZE, PAPERCONF, /etc/papersize).

#include <optional>
#include <string>

namespace qor::platform {

struct PaperSize {
  std::string name;            // "a4", "letter", ...
  double width = 0, height = 0;  // in points (1/72 inch)
};

// The system's paper; nothing when the name it gives is no paper libpaper
// knows.
std::optional<PaperSize> SystemPaper();

}  // namespace qor::platform
