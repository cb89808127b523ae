#pragma once
// A screen drawn as a PNG picture: every cell its PC colours and its
// character in the print preview's monospace font, as a colour PC screen
// shows it.

#include <string>

#include "platform/cells.h"

namespace qor::screenshot {

// A cell's size in pixels: 80 x 25 cells make a picture of 720 x 450.
inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 18;

struct Rgb {
  double red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};
// The sixteen colours of the PC's colour adapter.
Rgb PcColour(int colour);

// Blinking cells are drawn as they show when lit; the cursor, where it
// shows, as the PC's underline cursor. Throws Error naming the
// file when it cannot be written.
void WriteScreenPng(const platform::CellBuffer& cells, const std::string& path);

}  // namespace qor::screenshot
