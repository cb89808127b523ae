#pragma once
// The 80 x 25 text screen as the programs see it: a character byte (CP437)
// and an attribute byte per cell, plus the cursor. All drawing goes here;
// a Terminal shows it.

#include <array>
#include <cstdint>
#include <string>

namespace qor::platform {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

class CellBuffer {
 public:
  // Rows and columns count from 1, as on the PC screen.
  Cell& At(int row, int column) { return cells_[Index(row, column)]; }
  const Cell& At(int row, int column) const { return cells_[Index(row, column)]; }
  static bool Contains(int row, int column) {
    return row >= 1 && row <= kRows && column >= 1 && column <= kColumns;
  }

  // The 80 character bytes of a row, and its 80 attribute bytes.
  std::string RowText(int row) const;
  std::string RowAttributes(int row) const;

  int cursor_row = 1;
  int cursor_column = 1;
  bool cursor_visible = true;

  bool operator==(const CellBuffer&) const = default;

 private:
  static int Index(int row, int column) { return (row - 1) * kColumns + (column - 1); }
  std::array<Cell, kRows * kColumns> cells_{};
};

}  // namespace qor::platform
