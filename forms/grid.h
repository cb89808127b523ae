#pragma once
// The grid editor behind every menu, pick list and maintenance form: a
// framed table of text cells with a highlighted current cell, moved with
// named keys. The caller describes the grid in ctx.grid, calls RunGrid and
// reads the cells, ctx.grid.row / column and the key that ended the grid
// (ctx.input.value) afterwards.

#include <string_view>

#include "context/context.h"

namespace qor {

// RunGrid modes.
namespace grid_mode {
inline constexpr int kEdit = 1;            // a typed character edits the current cell
inline constexpr int kSelect = 2;          // a typed character searches the current column (0 means 2)
inline constexpr int kEditThenSearch = 3;  // edits, then searches with the new value
inline constexpr int kDisplay = 4;         // the cursor stays; only leaving keys count
inline constexpr int kDrawOnly = 5;        // draws and returns at once (5 or more)
}  // namespace grid_mode

// The key tables a grid answers to when the caller enables none: Esc, the
// arrows and Enter. A shorter mask is completed from its tail.
inline constexpr std::string_view kGridKeyMask = "1004007001";

// Draws the grid and runs it until a key ends it. On return ctx.grid.row
// is 0 when the user pressed Esc, and ctx.input.value holds the name of
// the key that ended the grid (or the character that found a row).
void RunGrid(Context& ctx, int mode);

// The format of a cell: the format of its row or of its column, as
// ctx.grid.format_by says.
const CellFormat& CellFormatAt(const GridValues& grid, int row, int column);
// The current cell's format.
const CellFormat& GetCellFormat(const Context& ctx);
// Stores ctx.input.value into the cell in the display form of the format.
void StoreCellValue(Context& ctx, int row, int column, const CellFormat& format);

}  // namespace qor
