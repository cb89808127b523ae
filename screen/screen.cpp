/*
 * Draws into the cell buffer ctx.screen; nothing drawn here shows on the terminal until the buffer
 * is presented, as ReadKey does before it waits. Coloured output runs through SetColour, which
 * stores the attribute in ctx.display, and then PrintAt, which reads it. The colour stays set for
 * later prints, so the title, message and notice bars end by setting colour 1. ShowMessage blanks
 * rows 22 to 25, so a notice or prompt must be drawn after it.
 */
#include "screen/screen.h"

#include <algorithm>
#include <string>

#include "clock/clock_texts.h"

namespace qor {

namespace {

// The index is the colour code, so the upper bound in ColourAttribute must follow the size of this
// table. Entry 0 equals kBlankAttribute, which makes text in colour 0 match cleared cells.
constexpr std::uint8_t kAttributes[] = {0x02, 0x0F, 0x70, 0x01, 0x09, 0x82, 0xF0, 0x81, 0x8A, 0x89};
constexpr char kBell = 7;

// Cells count from 0 at row 1, column 1 to 1999 at row 25, column 80.
int CellIndex(int row, int column) { return (row - 1) * platform::kColumns + (column - 1); }
constexpr int kLastCell = platform::kRows * platform::kColumns - 1;

platform::Cell& CellAt(Context& ctx, int index) {
  return ctx.screen.At(index / platform::kColumns + 1, index % platform::kColumns + 1);
}

void PlaceCursor(Context& ctx, int index) {
  if (index > kLastCell) index = kLastCell;
  if (index < 0) index = 0;
  ctx.screen.cursor_row = index / platform::kColumns + 1;
  ctx.screen.cursor_column = index % platform::kColumns + 1;
}

void BlankRow(Context& ctx, int row) { ClearRect(ctx, row, 1, row, platform::kColumns); }

}  // namespace

std::uint8_t ColourAttribute(int colour) {
  return colour >= 0 && colour <= 9 ? kAttributes[colour] : 0x00;
}

// A text wider than the screen starts at column 1 rather than in the row above.
int CentreColumn(int length) { return std::max(1, 40 - length / 2); }

void SetColour(Context& ctx, int colour) { ctx.display.attribute = ColourAttribute(colour); }

void PrintAt(Context& ctx, int row, int column, std::string_view text) {
  const int start = CellIndex(row, column);
  // The cursor moves before the check for an empty text, so an empty text still positions it. A
  // BEL counts here although it takes no cell.
  PlaceCursor(ctx, start + static_cast<int>(text.size()));
  if (text.empty()) return;
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    // Blanking the whole span first leaves one blank cell at the end for each BEL, since the other
    // characters close up.
    if (start + i >= 0 && start + i <= kLastCell) CellAt(ctx, start + i) = {' ', ctx.display.attribute};
  }
  int cell = start;
  for (char c : text) {
    if (c == kBell) {
      ctx.services.terminal.Bell();
      continue;
    }
    if (cell > kLastCell) break;
    // Cells before row 1 are counted but not written: a text starting at index -2 shows from its
    // third character, at row 1, column 1.
    if (cell >= 0) CellAt(ctx, cell).character = static_cast<std::uint8_t>(c);
    ++cell;
  }
}

void PrintAtColour(Context& ctx, int row, int column, std::string_view text, int colour) {
  SetColour(ctx, colour);
  PrintAt(ctx, row, column, text);
}

void PrintCentred(Context& ctx, int row, std::string_view text, int colour) {
  PrintAtColour(ctx, row, CentreColumn(static_cast<int>(text.size())), text, colour);
}

void ClearFrom(Context& ctx, int row, int column) { ClearRect(ctx, row, column, platform::kRows, platform::kColumns); }

void ClearRect(Context& ctx, int top, int left, int bottom, int right) {
  for (int row = std::max(top, 1); row <= std::min(bottom, platform::kRows); ++row)
    for (int column = std::max(left, 1); column <= std::min(right, platform::kColumns); ++column)
      ctx.screen.At(row, column) = {' ', kBlankAttribute};
}

void SetCursorShape(Context& ctx, int start_line, int end_line) {
  // The PC hides the cursor when bit 5 of the start line is set.
  ctx.screen.cursor_visible = (start_line & 0x20) == 0 && start_line <= end_line;
}

void ShowTitle(Context& ctx, std::string_view title, std::string_view middle, std::string_view right) {
  const bool is_company = middle == ctx.system.text[1];
  BlankRow(ctx, 1);
  PrintAtColour(ctx, 1, 1, std::string(platform::kColumns, ' '), 2);
  PrintAtColour(ctx, 1, 2, title, 2);
  PrintAtColour(ctx, 1, 72, right, 2);
  // Printed last, so a long title cannot hide it. The column is that of the leading blank: 13
  // characters give 34, and the text itself starts at 35.
  PrintAtColour(ctx, 1, CentreColumn(static_cast<int>(middle.size())), " " + std::string(middle) + " ",
                is_company ? 2 : 1);
  SetColour(ctx, 1);
}

void ShowStatusCorner(Context& ctx) {
  UpdateClock(ctx);
  ClearRect(ctx, 24, 71, 24, 80);
  const std::string station = ctx.system.station ? StationText(*ctx.system.station) : "";
  PrintAtColour(ctx, 25, 64, "Stn:" + station + "  " + ctx.clock.clock_text, 0);
}

void ShowPrompt(Context& ctx, std::string_view text) {
  BlankRow(ctx, 25);
  ShowStatusCorner(ctx);
  // The prompt follows the corner so that the cursor ends behind the prompt; one reaching past
  // column 63 overwrites the corner.
  PrintAtColour(ctx, 25, 1, text, 1);
}

void ShowMessage(Context& ctx, std::string_view text) {
  ClearFrom(ctx, 22, 1);
  PrintAtColour(ctx, 22, 1, std::string(platform::kColumns, ' '), 2);
  PrintCentred(ctx, 22, text, 2);
  SetColour(ctx, 1);
}

void ShowNotice(Context& ctx, std::string_view text) {
  PrintAtColour(ctx, 23, 1, std::string(platform::kColumns, ' '), 3);
  PrintAtColour(ctx, 23, 1, text, 3);
  SetColour(ctx, 1);
}

platform::KeyStroke ReadKey(Context& ctx) {
  ctx.services.terminal.Present(ctx.screen);
  return ctx.services.keyboard.WaitKey();
}

}  // namespace qor
