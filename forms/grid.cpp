#include "forms/grid.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "base/decimal.h"
#include "base/text.h"
#include "clock/clock_texts.h"
#include "forms/boxes.h"
#include "screen/field_input.h"
#include "screen/screen.h"
#include "screen/text_format.h"

namespace qor {

namespace {

constexpr char kProtectedMark = 1;
constexpr char kThickSeparator = static_cast<char>(186);
constexpr char kThinSeparator = static_cast<char>(179);

struct Colours {
  int frame, heading, cell, current;
};

Colours ColoursOf(GridStyle style) {
  static constexpr std::array<Colours, 12> kSchemes = {{
      {0, 1, 1, 2}, {0, 1, 1, 2}, {0, 1, 1, 2}, {0, 1, 0, 2}, {0, 1, 2, 1}, {2, 2, 2, 1},
      {0, 2, 1, 2}, {2, 2, 1, 1}, {0, 2, 1, 1}, {0, 2, 0, 0}, {0, 2, 1, 1}, {2, 2, 2, 2},
  }};
  const auto scheme = static_cast<std::size_t>(style);
  return scheme < kSchemes.size() ? kSchemes[scheme] : kSchemes[0];
}

// Styles 4 to 11 repeat the four line styles.
LineStyle LineStyleOf(GridStyle style) { return static_cast<LineStyle>(static_cast<int>(style) % 4); }

// The separator between columns: the vertical line of the line style.
char SeparatorOf(GridStyle style) {
  const LineStyle lines = LineStyleOf(style);
  return lines == LineStyle::kDouble || lines == LineStyle::kDoubleSides ? kThickSeparator : kThinSeparator;
}

bool SeveralColumns(GridLayout layout) {
  return layout == GridLayout::kHeadingOnly || layout == GridLayout::kUnframed || layout == GridLayout::kHeadedTable ||
         layout == GridLayout::kLabelledTable;
}
bool HasRowLabels(GridLayout layout) {
  return layout == GridLayout::kLabelledList || layout == GridLayout::kLabelledTable;
}
bool HasColumnHeadings(GridLayout layout) {
  return layout == GridLayout::kHeadedTable || layout == GridLayout::kLabelledTable;
}
// The layouts without a frame have no separators either.
bool HasSeparators(GridLayout layout) {
  return layout != GridLayout::kHeadingOnly && layout != GridLayout::kUnframed;
}

std::string LeftTrimmed(std::string_view text) {
  const auto start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string() : std::string(text.substr(start));
}

bool EndsWith(std::string_view text, char c) { return !text.empty() && text.back() == c; }

// One asterisk for every character up to the last non-blank one.
std::string Masked(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  std::string shown(text);
  if (end != std::string_view::npos) std::fill(shown.begin(), shown.begin() + static_cast<long>(end) + 1, '*');
  return shown;
}

// One run of RunGrid: the mode, the keys, the last input and the
// positions worked out when the grid was last drawn whole.
class GridRun {
 public:
  GridRun(Context& ctx, const GridOptions& options)
      : ctx_(ctx), grid_(ctx.grid), mode_(options.mode), mask_(CompletedMask(options.key_table_mask)) {}

  GridResult Run() {
    KeepCurrentCellInWindow();
    DrawWhole();
    bool ended = false;
    while (mode_ != GridMode::kDrawOnly && !ended) {
      SetCursorShape(ctx_, 14, 14);
      // One character or one named key, read without echo.
      last_ = InputField(ctx_, 80, 25, "A", 1, 0, {.key_table_mask = mask_, .normal_mode = false});
      if (!last_.ended_by_key && last_.input_value == "!") {
        ShowFreeMemory();
        continue;
      }
      if (last_.EndedBy("ESC")) break;
      if (last_.ended_by_key && IsGridKey(last_.input_value)) {
        DrawCell(grid_.row, grid_.column, colours_.cell);
        ended = HandleKey(last_.input_value);
      } else {
        ended = HandleTyped();
      }
      DrawCell(grid_.row, grid_.column, colours_.current);
    }
    SetCursorShape(ctx_, 12, 13);
    return {.grid_row = grid_.row,
            .grid_column = grid_.column,
            .input_value = last_.input_value,
            .ended_by_key = last_.ended_by_key};
  }

 private:
  static std::string CompletedMask(std::string_view given) {
    std::string mask(given);
    if (mask.empty()) return std::string(kGridKeyMask);
    if (mask.size() < 9) mask += kGridKeyMask.substr(mask.size());
    return mask;
  }

  static bool IsGridKey(std::string_view key) {
    static constexpr std::array<std::string_view, 12> kKeys = {"UP",     "DOWN", "LFT",  "RHT",  "PLUS", "HYPHEN",
                                                              "PGUP",   "PGDN", "STAR", "CR",   "TAB",  "SPCBR"};
    return std::find(kKeys.begin(), kKeys.end(), key) != kKeys.end();
  }

  // Reading a cell never makes room for it.
  const std::string& Text(int row, int column) const { return std::as_const(grid_).Cell(row, column); }

  int Spacing() const { return grid_.spacing < 1 ? 1 : grid_.spacing; }
  int PageRows() const { return grid_.bottom_row - grid_.top_row + 1; }
  int ScreenRow(int row) const { return grid_.top + 1 + (row - grid_.top_row) * Spacing(); }
  int Width(int column) const {
    return column >= grid_.first_column && column < static_cast<int>(width_.size()) ? width_[column] : 0;
  }
  int X(int column) const {
    return column >= 0 && column < static_cast<int>(x_.size()) ? x_[column] : grid_.left;
  }
  bool InWindow(int row) const { return row >= grid_.top_row && row <= grid_.bottom_row; }

  // A caller may hand in a current cell the window does not show (row 0,
  // a row past the list): the bar goes to the nearest row
  // that exists and the window follows it when it scrolls.
  void KeepCurrentCellInWindow() {
    grid_.row = std::clamp(grid_.row, grid_.first_row, std::max(grid_.first_row, grid_.last_row));
    if (grid_.scroll) {
      ShowRow(grid_.row);
    } else {
      grid_.row = std::clamp(grid_.row, grid_.top_row, std::max(grid_.top_row, grid_.bottom_row));
    }
    grid_.column = std::clamp(grid_.column, grid_.left_column, std::max(grid_.left_column, grid_.right_column));
  }

  // Moves the window just enough to show the row, keeping its size.
  // Returns whether it moved.
  bool ShowRow(int row) {
    const int rows = PageRows();
    if (row < grid_.top_row) {
      grid_.top_row = row;
      grid_.bottom_row = row + rows - 1;
      return true;
    }
    if (row > grid_.bottom_row) {
      grid_.bottom_row = row;
      grid_.top_row = row - rows + 1;
      return true;
    }
    return false;
  }

  void Measure() {
    width_.assign(std::max(grid_.columns, grid_.right_column) + 1, 0);
    for (int c = std::max(grid_.first_column, 1); c <= grid_.columns; ++c) {
      std::string& heading = grid_.Cell(0, c);
      const int width = static_cast<int>(heading.size());
      heading = JustifyLeft(kJustifyText, width, 0, heading);
      width_[c] = width;
    }
    x_.assign(width_.size() + 1, grid_.left);
    for (int c = grid_.left_column + 1; c <= grid_.right_column && c < static_cast<int>(x_.size()); ++c)
      x_[c] = X(c - 1) + Width(c - 1) + 1;

    label_width_ = HasRowLabels(grid_.layout) ? static_cast<int>(Text(0, 0).size()) + 1 : 0;
    int body = Width(1);
    if (SeveralColumns(grid_.layout)) {
      // Wide enough for the widest run of as many columns as are shown.
      const int shown = grid_.right_column - grid_.left_column + 1;
      const int first = std::max(grid_.first_column, 1);
      body = 0;
      for (int start = first; start <= std::max(first, grid_.columns - shown + 1); ++start) {
        int total = shown - 1;
        for (int c = start; c < start + shown; ++c) total += Width(c);
        body = std::max(body, total);
      }
    }
    right_ = grid_.left + body;
    bottom_ = (grid_.bottom_row - grid_.top_row) * Spacing() + grid_.top + 2;
    colours_ = ColoursOf(grid_.style);
  }

  void DrawWhole() {
    Measure();
    SelectBoxStyle(ctx_, LineStyleOf(grid_.style));
    DrawFramesAndHeadings();
    if (colours_.cell > 1) {
      const std::string blanks(std::max(right_ - grid_.left, 0), ' ');
      for (int row = grid_.top + 1; row < bottom_; ++row) PrintAtColour(ctx_, row, grid_.left, blanks, colours_.cell);
    }
    DrawContents();
  }

  // In colour 0, as every frame: the frame colour is the separators' and
  // the column rules'.
  void Frame(int top, int bottom, bool joined) {
    DrawFrame(ctx_, top, grid_.left - label_width_ - 1, bottom, right_, joined);
  }

  void DrawFramesAndHeadings() {
    const int top = grid_.top;
    const std::string& title = Text(0, 1);
    switch (grid_.layout) {
      case GridLayout::kHeadingOnly:
        Frame(top - 2, top, false);
        PrintAtColour(ctx_, top - 1, grid_.left, title, colours_.heading);
        break;
      case GridLayout::kUnframed:
        ClearRect(ctx_, top + 1, grid_.left, bottom_ - 1, right_ - 1);
        break;
      case GridLayout::kBox:
        Frame(top, bottom_, false);
        if (!LeftTrimmed(title).empty()) PrintAtColour(ctx_, top, grid_.left, title, colours_.heading);
        break;
      case GridLayout::kHeadedList:
      case GridLayout::kHeadedTable:
      case GridLayout::kLabelledList:
      case GridLayout::kLabelledTable:
      case GridLayout::kHeadedListToo:
        Frame(top - 2, top, false);
        Frame(top, bottom_, true);
        if (!HasColumnHeadings(grid_.layout)) PrintAtColour(ctx_, top - 1, grid_.left, title, colours_.heading);
        if (HasRowLabels(grid_.layout))
          PrintAtColour(ctx_, top - 1, grid_.left - label_width_, Text(0, 0) + " ", colours_.heading);
        break;
    }
  }

  void DrawContents() {
    if (HasColumnHeadings(grid_.layout)) DrawColumnHeadings();
    for (int row = grid_.top_row; row <= grid_.bottom_row; ++row) DrawRow(row);
  }

  void DrawColumnHeadings() {
    const int top = grid_.top;
    for (int c = grid_.left_column; c <= grid_.right_column; ++c) {
      if (c > grid_.left_column) {
        const int rule = X(c) - 1;
        SetColour(ctx_, colours_.frame);
        DrawVerticalLine(ctx_, top - 2, rule, 1, Rule::kTopJointOnly);
        DrawVerticalLine(ctx_, top - 1, rule, 1, Rule::kLine);
        PutBoxPiece(ctx_, top, rule);
        DrawVerticalLine(ctx_, bottom_, rule, 1, Rule::kBottomJointOnly);
      }
      PrintAtColour(ctx_, top - 1, X(c), Text(0, c), colours_.heading);
    }
  }

  void DrawRow(int row) {
    const int screen_row = ScreenRow(row);
    if (HasRowLabels(grid_.layout)) {
      const int width = static_cast<int>(Text(0, 0).size());
      PrintAtColour(ctx_, screen_row, grid_.left - label_width_,
                    JustifyRight(kJustifyText, width, 0, Text(row, 0)) + " ", colours_.cell);
    }
    const char separator = SeparatorOf(grid_.style);
    for (int c = grid_.left_column; c <= grid_.right_column; ++c) {
      if (c > grid_.left_column && HasSeparators(grid_.layout)) {
        const int first_line = row > grid_.top_row ? screen_row - Spacing() + 1 : screen_row;
        for (int line = first_line; line <= screen_row; ++line)
          PrintAtColour(ctx_, line, X(c) - 1, std::string(1, separator), colours_.frame);
      }
      const bool current = row == grid_.row && c == grid_.column;
      DrawCell(row, c, current ? colours_.current : colours_.cell);
      ClearRestOfCell(row, c);
    }
  }

  // The rest of the column behind a short text, as a fresh body shows it,
  // so that a row scrolled into place leaves nothing of the one before.
  void ClearRestOfCell(int row, int column) {
    const int used = static_cast<int>(Text(row, column).size());
    const int rest = Width(column) - used;
    if (rest <= 0) return;
    if (colours_.cell > 1) {
      PrintAtColour(ctx_, ScreenRow(row), X(column) + used, std::string(rest, ' '), colours_.cell);
    } else {
      ClearRect(ctx_, ScreenRow(row), X(column) + used, ScreenRow(row), X(column) + used + rest - 1);
    }
  }

  void DrawCell(int row, int column, int colour) {
    const std::string& text = Text(row, column);
    PrintAtColour(ctx_, ScreenRow(row), X(column),
                  CellFormatAt(grid_, row, column).masked ? Masked(text) : text, colour);
  }

  void ShowFreeMemory() {
    const long long bytes = grid_.free_memory ? grid_.free_memory() : 0;
    PrintAt(ctx_, 1, 1, std::to_string(bytes) + " Bytes ");
  }

  // Returns whether the key ends the grid.
  bool HandleKey(std::string_view key) {
    const bool display = mode_ == GridMode::kDisplay;
    if (key == "UP" || key == "DOWN") {
      if (!display) MoveRow(key == "UP" ? -1 : 1);
      return false;
    }
    if (key == "LFT" || key == "RHT") {
      if (!display)
        grid_.column = std::clamp(grid_.column + (key == "LFT" ? -1 : 1), grid_.left_column,
                                  std::max(grid_.left_column, grid_.right_column));
      return false;
    }
    if (key == "PGUP" || key == "PGDN") {
      if (display) return false;
      if (!grid_.scroll) return true;
      Page(key == "PGUP" ? -1 : 1);
      return false;
    }
    if (key == "CR") {
      if (display) return false;
      if (mode_ != GridMode::kEdit) return true;
      MoveRow(1);
      return false;
    }
    if (key == "PLUS") return !display;
    return true;  // TAB, SPCBR, STAR, HYPHEN
  }

  // The bar never leaves the rows that exist, even when the window is
  // taller than the list; at the window's edge a scrolling grid moves the
  // window one row, any other grid keeps the bar there.
  void MoveRow(int step) {
    grid_.row = std::clamp(grid_.row + step, grid_.first_row, std::max(grid_.first_row, grid_.last_row));
    if (grid_.row > grid_.bottom_row) {
      if (grid_.scroll && grid_.bottom_row != grid_.last_row) {
        ++grid_.top_row;
        ++grid_.bottom_row;
        DrawContents();
      } else {
        grid_.row = grid_.bottom_row;
      }
    } else if (grid_.row < grid_.top_row) {
      if (grid_.scroll && grid_.top_row != grid_.first_row) {
        --grid_.top_row;
        --grid_.bottom_row;
        DrawContents();
      } else {
        grid_.row = grid_.top_row;
      }
    }
  }

  void Page(int direction) {
    const int rows = PageRows();
    if (rows > grid_.last_row - grid_.first_row + 1) {
      // The whole list fits in the window: nothing to page over.
      grid_.row = direction < 0 ? grid_.first_row : grid_.last_row;
      return;
    }
    if (direction < 0) {
      if (grid_.top_row == grid_.first_row) {
        grid_.row = grid_.top_row;
        return;
      }
      if (grid_.top_row - rows <= grid_.first_row || grid_.row - rows <= grid_.first_row) {
        grid_.row = grid_.top_row = grid_.first_row;
        grid_.bottom_row = grid_.top_row + rows - 1;
      } else {
        grid_.top_row -= rows;
        grid_.bottom_row -= rows;
        grid_.row -= rows;
      }
    } else {
      if (grid_.bottom_row == grid_.last_row) {
        grid_.row = grid_.bottom_row;
        return;
      }
      if (grid_.bottom_row + rows >= grid_.last_row || grid_.row + rows >= grid_.last_row) {
        grid_.row = grid_.bottom_row = grid_.last_row;
        grid_.top_row = grid_.bottom_row - rows + 1;
      } else {
        grid_.top_row += rows;
        grid_.bottom_row += rows;
        grid_.row += rows;
      }
    }
    DrawContents();
  }

  // A typed character, by mode. Returns whether the grid ends.
  bool HandleTyped() {
    switch (mode_) {
      case GridMode::kEdit:
        EditCell();
        return false;
      case GridMode::kSelect:
        return Search(1);
      case GridMode::kEditThenSearch:
        return EditCell() ? Search(static_cast<int>(last_.input_value.size())) : false;
      case GridMode::kDisplay:
      case GridMode::kDrawOnly:
        return false;
    }
    return false;
  }

  // Edits the current cell with the typed character as its first key; the
  // value typed becomes the last input.
  // Returns true when a value was stored and the bar stayed. A protected
  // or key-only cell stays as it is, bar and all; after any other edit the
  // bar has moved down as with the down arrow.
  bool EditCell() {
    if (LeftTrimmed(Text(grid_.row, grid_.column)).starts_with(kProtectedMark)) return false;
    const CellFormat format = GetCellFormat(ctx_);
    // A key-only cell takes no typing, and its field would wait for a
    // named key with no table enabled: it is left alone like a protected one.
    if (format.type == "K") return false;
    last_ = EditField(ctx_, X(grid_.column), ScreenRow(grid_.row), format.type, format.length, format.decimals,
                      last_.input_value, {.masked_echo = format.masked});
    const bool stored = !last_.input_value.empty();
    if (stored) StoreCellValue(ctx_, grid_.row, grid_.column, format, last_.input_value);
    if (stored && mode_ == GridMode::kEditThenSearch) return true;
    DrawCell(grid_.row, grid_.column, colours_.cell);
    ClearRestOfCell(grid_.row, grid_.column);
    MoveRow(1);
    return false;
  }

  // Looks down the current column for the first cell that begins with the
  // first n characters of the typed value (blanks before either ignored,
  // letters in either case). Returns whether the grid ends on the find.
  bool Search(int n) {
    DrawCell(grid_.row, grid_.column, colours_.cell);
    const std::string wanted = UpperCase(LeftTrimmed(last_.input_value));
    if (wanted.empty()) return false;  // a blank finds nothing, not the first blank row
    for (int row = grid_.first_row; row <= grid_.last_row; ++row) {
      const std::string text = UpperCase(LeftTrimmed(Text(row, grid_.column)));
      if (text.substr(0, static_cast<std::size_t>(std::max(n, 0))) != wanted) continue;
      grid_.row = row;
      if (!InWindow(row) && ShowRow(row)) DrawWhole();
      return grid_.exit_on_find;
    }
    return false;
  }

  Context& ctx_;
  GridValues& grid_;
  GridMode mode_;
  std::string mask_;
  InputResult last_;
  std::vector<int> width_;
  std::vector<int> x_;
  int label_width_ = 0;
  int right_ = 0;
  int bottom_ = 0;
  Colours colours_{};
};

}  // namespace

GridResult RunGrid(Context& ctx, const GridOptions& options) { return GridRun(ctx, options).Run(); }

const CellFormat& CellFormatAt(const GridValues& grid, int row, int column) {
  return grid.Format(grid.format_by == FormatBy::kRow ? row : column);
}

const CellFormat& GetCellFormat(const Context& ctx) { return CellFormatAt(ctx.grid, ctx.grid.row, ctx.grid.column); }

void StoreCellValue(Context& ctx, int row, int column, const CellFormat& format, std::string_view value) {
  const std::string& type = format.type;
  std::string& cell = ctx.grid.Cell(row, column);
  if (type == "D") {
    std::string date(value);
    FormatDate6(ctx, date);
    cell = ctx.clock.date_text;
    return;
  }
  const bool decimal = EndsWith(type, 'R') || EndsWith(type, 'F');
  if (!decimal && !EndsWith(type, 'I')) {
    if (format.alignment == "R")
      cell = JustifyRight(kJustifyText, format.length, 0, value);
    else if (format.alignment == "C")
      cell = CentreText(format.length, value);
    else
      cell = JustifyLeft(kJustifyText, format.length, 0, value);
    return;
  }
  const int width = format.length + (type.starts_with('P') ? 0 : 1);
  const std::string text = FormatDecimal(width, decimal ? format.decimals : 0, Decimal::FromText(value)).text;
  const auto point = text.find('.');
  cell = width == 0 && point != std::string::npos ? text.substr(point) : text;
}

}  // namespace qor
