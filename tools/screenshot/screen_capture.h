#pragma once
// A terminal's screen as text with SGR colour escapes (what
// `tmux capture-pane -e -p` gives) read back into the cell buffer the
// program drew: each cell's CP437 character and PC attribute.

#include <string>
#include <vector>

#include "platform/cells.h"

namespace qor::screenshot {

// Where the terminal's cursor stands (rows and columns from 1) and whether
// it shows.
struct Cursor {
  int row = 1;
  int column = 1;
  bool visible = true;
};

// The console draws PC colour c as ANSI colour c with red and blue swapped,
// bright colours as the terminal's colours 8 to 15 (or as bold on a
// terminal of eight colours), PC white on black as the terminal's default
// colours, and in monochrome reverse, underline and bold. This undoes it.
// The SGR state runs on from row to row, as the capture writes it; a row
// shorter than 80 cells ends in blanks of the default colours (0x07).
// Characters the PC set lacks read as '?'.
platform::CellBuffer ParseCapture(const std::vector<std::string>& rows, Cursor cursor);

}  // namespace qor::screenshot
