#pragma once
// The grid editor behind every menu, pick list and maintenance form: a
// framed table of text cells with a highlighted current cell, moved with
// named keys. The caller describes the grid in ctx.grid (cells, formats,
// window), calls RunGrid, and reads the edited cells there afterwards; how
// the grid ended is what RunGrid returns.

#include <string>
#include <string_view>

#include "context/context.h"

namespace qor {

// What a typed character does in a grid.
enum class GridMode {
  kEdit = 1,            // edits the current cell
  kSelect = 2,          // searches the current column
  kEditThenSearch = 3,  // edits the cell, then searches with the new value
  kDisplay = 4,         // nothing; the cursor stays and only leaving keys count
  kDrawOnly = 5,        // the grid is drawn and no key is read
};

// The key tables a grid answers to when the caller enables none: Esc, the
// arrows and Enter. A shorter mask is completed from its tail.
inline constexpr std::string_view kGridKeyMask = "1004007001";

// How one run of a grid takes its keys.
struct GridOptions {
  GridMode mode = GridMode::kSelect;
  std::string_view key_table_mask = "";  // KeyTableMask, completed from kGridKeyMask
};

// Where and how a grid ended.
struct GridResult {
  int grid_row = 1;  // GridRow, GridColumn: the current cell when the grid ended
  int grid_column = 1;
  // InputValue: the name of the key that ended the grid, or what was typed
  // to find the row it ended on (a character; the new value of a cell
  // edited, then searched for).
  std::string input_value;
  bool ended_by_key = false;  // input_value is a key's name

  bool EndedBy(std::string_view key_name) const { return ended_by_key && input_value == key_name; }
  bool Escaped() const { return EndedBy("ESC"); }
};

// Draws the grid and runs it until a key ends it.
GridResult RunGrid(Context& ctx, const GridOptions& options = {});

// The format of a cell: the format of its row or of its column, as
// ctx.grid.format_by says.
const CellFormat& CellFormatAt(const GridValues& grid, int row, int column);
// The current cell's format.
const CellFormat& GetCellFormat(const Context& ctx);
// Stores the typed value into the cell in the display form of the format.
void StoreCellValue(Context& ctx, int row, int column, const CellFormat& format, std::string_view value);

}  // namespace qor
