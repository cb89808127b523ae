#pragma once
// The program-wide values that the screens, inputs, grids, reports and
// printers share during one program run. Each group is owned by the layer
// named beside it; the Context holds one of each.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/station.h"
#include "records/key_tables.h"

namespace qor {

// Filled by the start-up (frame/).
struct SystemValues {
  // 0 telephone, 1 company name, 2-3 address lines, 4 branch, 5 city line,
  // 6 station count, 8 the six device codes, 10 manager and 11 comptroller
  // password, 13-15 highest conveyor slots; 7 is unused: the station below.
  std::array<std::string, 17> text;
  std::string start_date;  // MM/DD/YY
  // This station, once the start-up has taken it; the file set-up
  // program's takes none, and its status corner shows none.
  std::optional<StationNumber> station;
};

// The station the start-up took; station 1, where every station starts,
// when it took none.
inline StationNumber ThisStation(const SystemValues& system) { return system.station.value_or(StationNumber{1}); }

// The screen's current attribute (screen/).
struct ScreenValues {
  std::uint8_t attribute = 0x00;
};

// The key tables (screen/), loaded once at start-up. What one input is
// given and gives back goes with the call (screen/field_input.h).
struct InputValues {
  KeyTables key_tables;
};

// Clock texts (clock/).
struct ClockValues {
  std::string clock_stamp;  // MMDDYYHHMM
  std::string date_text;    // MM/DD/YY
  std::string time_text;    // " 9:07 AM"
  std::string clock_text;   // copy of time_text for the status corner
};

// The current set of box characters (forms/): positions 1 to 11 of the
// line-drawing pieces, index 0 unused. Starts as double lines.
struct BoxValues {
  std::array<std::uint8_t, 12> piece = {0, 200, 205, 201, 186, 187, 188, 204, 185, 203, 202, 206};
};

// How one grid cell is edited and stored: a field type ("A", "L", "K",
// "D", "PI", "I", "PF", "PR", "F", "R"), its digits before and after the
// point, and its alignment ("L", "R", "C"; anything else is "L"). A masked
// cell is a text cell shown as one asterisk per character (passwords).
struct CellFormat {
  std::string type = "A";
  int length = 0;
  int decimals = 0;
  std::string alignment = "L";
  bool masked = false;
};

// How a grid is framed and headed (GridLayout). A list has one column, a
// table several; labels are the row labels of column 0.
enum class GridLayout {
  kHeadingOnly = -2,     // a framed heading over the table's unframed rows
  kUnframed = -1,        // no frame, no heading: the body blanked
  kBox = 0,              // a list in one box, its heading on the top line
  kHeadedList = 1,       // a heading box, and the list's box joined under it
  kHeadedTable = 2,      // as kHeadedList, a heading over each column, column rules
  kLabelledList = 3,     // kHeadedList with row labels
  kLabelledTable = 4,    // kHeadedTable with row labels
  kHeadedListToo = 5,    // drawn as kHeadedList
};

// A grid's lines and colours (GridStyle): the line style of its number
// MOD 4 (double; single; double vertical with single horizontal ("sides");
// single vertical with double horizontal ("tops")) and a colour scheme:
// the colour codes of frame rules, headings, cells and the current cell.
enum class GridStyle {
  kDouble = 0,                      // 0 1 1 2
  kSingle = 1,                      // 0 1 1 2
  kDoubleSides = 2,                 // 0 1 1 2
  kDoubleTopsPlainCells = 3,        // 0 1 0 2
  kDoubleReverseCells = 4,          // 0 1 2 1
  kSingleReverse = 5,               // 2 2 2 1
  kDoubleSidesReverseHeadings = 6,  // 0 2 1 2
  // From here on the current cell looks like the others (display grids).
  kDoubleTopsReverseDisplay = 7,    // 2 2 1 1
  kDoubleDisplay = 8,               // 0 2 1 1
  kSinglePlainDisplay = 9,          // 0 2 0 0
  kDoubleSidesDisplay = 10,         // 0 2 1 1
  kDoubleTopsReverseAll = 11,       // 2 2 2 2
};

// Whose format a cell takes (GridFormatBy).
enum class FormatBy { kRow = 1, kColumn = 2 };

// Where and how a grid shows, every window value at once, so that nothing
// is left over from the grid shown before. Callers name the values with
// designated initializers, in this order:
//   grid.Show({.rows = 3, .spacing = 2, .format_by = FormatBy::kRow, .top = 6, .left = 28, .exit_on_find = true});
// what they leave out takes the value given here.
struct GridWindow {
  int rows = 1;               // data rows 1..rows
  int columns = 1;            // data columns 1..columns, all of them shown
  int top_row = 1;            // the rows shown: top_row..bottom_row
  int bottom_row = 0;         // 0: the last row
  bool scroll = false;        // the window scrolls and pages; else page keys end the grid
  GridLayout layout = GridLayout::kHeadedList;
  int spacing = 1;            // screen rows per grid row (1 or 2)
  GridStyle style = GridStyle::kDouble;
  FormatBy format_by = FormatBy::kColumn;
  int top = 4;                // screen row of the frame line above the first data row
  int left = 2;               // screen column of the first shown data column
  int row = 1;                // the current cell
  int column = 1;
  bool exit_on_find = false;  // a typed character that finds a row ends a select grid
};

// The grid editor's values (forms/): the caller describes a menu, list or
// form here, calls RunGrid, and reads the edited cells here afterwards.
// The current cell and the window are the grid's while it runs; how it
// ended comes back from RunGrid.
struct GridValues {
  // The cell table: row 0 holds the column headings (a heading's length is
  // its column's width), column 0 the row labels, cell (0, 0) the label
  // heading. Writing a cell makes room for it; reading one never set gives "".
  std::string& Cell(int row, int column) {
    if (static_cast<int>(cells.size()) <= row) cells.resize(row + 1);
    auto& line = cells[row];
    if (static_cast<int>(line.size()) <= column) line.resize(column + 1);
    return line[column];
  }
  const std::string& Cell(int row, int column) const {
    static const std::string kNone;
    if (row < 0 || column < 0 || row >= static_cast<int>(cells.size())) return kNone;
    const auto& line = cells[row];
    return column < static_cast<int>(line.size()) ? line[column] : kNone;
  }
  // The format of a row or of a column, as format_by says.
  CellFormat& Format(int index) {
    if (static_cast<int>(formats.size()) <= index) formats.resize(index + 1);
    return formats[index];
  }
  const CellFormat& Format(int index) const {
    static const CellFormat kNone;
    return index >= 0 && index < static_cast<int>(formats.size()) ? formats[index] : kNone;
  }
  // Rows 1..rows and data columns 1..data_columns, all of them shown, no
  // scrolling: the window of every menu, pick list and form that fits.
  void ShowWhole(int rows, int data_columns) {
    first_row = top_row = 1;
    last_row = bottom_row = rows;
    first_column = left_column = 1;
    right_column = columns = data_columns;
    scroll = false;
  }
  // Sets every window value from the preset: the rows and columns that
  // exist and are shown, how and where the grid is drawn, the current cell.
  void Show(const GridWindow& window) {
    first_row = 1;
    last_row = window.rows;
    top_row = window.top_row;
    bottom_row = window.bottom_row > 0 ? window.bottom_row : window.rows;
    first_column = left_column = 1;
    right_column = columns = window.columns;
    scroll = window.scroll;
    layout = window.layout;
    spacing = window.spacing;
    style = window.style;
    format_by = window.format_by;
    top = window.top;
    left = window.left;
    row = window.row;
    column = window.column;
    exit_on_find = window.exit_on_find;
  }
  // Forgets every cell and format, for a new grid.
  void ClearCells() {
    cells.clear();
    formats.clear();
  }

  std::vector<std::vector<std::string>> cells;
  std::vector<CellFormat> formats;
  FormatBy format_by = FormatBy::kColumn;
  int row = 1;               // the current cell
  int column = 1;
  int first_row = 1;         // the rows that exist
  int last_row = 1;
  int top_row = 1;           // the rows shown
  int bottom_row = 1;
  int columns = 1;           // data columns 1..columns
  int first_column = 1;      // first column whose width is measured
  int left_column = 1;       // the columns shown
  int right_column = 1;
  bool scroll = false;       // the window scrolls and pages; else page keys end the grid
  GridLayout layout = GridLayout::kHeadedList;
  int spacing = 1;           // screen rows per grid row (1 or 2)
  GridStyle style = GridStyle::kDouble;
  int left = 2;              // screen column of the first shown data column
  int top = 4;               // screen row of the frame line above the first data row
  bool exit_on_find = false; // a typed character that finds a row ends a select grid
  // Free data memory in bytes, shown by the "!" key; the start-up wires it
  // to the platform. Unset shows 0.
  std::function<long long()> free_memory;

  BoxValues box;
};

// Device names and printer control texts (devices/). The texts are empty
// until SetUpPrinter fills them for the station's printer type, so a
// report on a station without a known printer prints plain text.
struct PrinterValues {
  std::array<std::string, 25> device_names;  // DeviceNames, by device code 0 to 24
  std::string form_length22;
  std::string form_length66;
  std::string pica;
  std::string condensed;
  std::string elite;
  std::string elite_end;
  std::string elongated_on;
  std::string elongated_off;
  std::string bold_on;
  std::string bold_off;
  std::string underline_on;
  std::string underline_off;
  std::string graphics_start;
  std::string graphics_row_end;
  std::string graphics_end;
};

}  // namespace qor
