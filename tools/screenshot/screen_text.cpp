/*
 * Writes a screen as plain text that can be stored and compared: first the characters, then the
 * attributes as runs, then the cursor. DifferingLines sets two such texts side by side and reports
 * the lines that disagree.
 */
#include "tools/screenshot/screen_text.h"

#include <cstdio>
#include <sstream>

#include "platform/cp437.h"

namespace qor::screenshot {

namespace {

std::string RowGlyphs(const platform::CellBuffer& cells, int row) {
  std::string text;
  for (int column = 1; column <= platform::kColumns; ++column)
    text += platform::Cp437ToUtf8(cells.At(row, column).character);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // Trailing blanks are gone, so a blank row is an empty line; their colours still show in the
  // attribute part.
  return text;
}

std::string Hex(int attribute) {
  // Two digits and the closing null; the mask keeps the value to two digits.
  char text[3];
  std::snprintf(text, sizeof text, "%02X", attribute & 0xFF);
  return text;
}

// "70*79 07": the attribute of each run of cells, with its length when
// more than one.
std::string RowRuns(const platform::CellBuffer& cells, int row) {
  std::string runs;
  for (int column = 1; column <= platform::kColumns;) {
    const std::uint8_t attribute = cells.At(row, column).attribute;
    int length = 1;
    while (column + length <= platform::kColumns && cells.At(row, column + length).attribute == attribute) ++length;
    if (!runs.empty()) runs += ' ';
    runs += Hex(attribute) + (length > 1 ? "*" + std::to_string(length) : "");
    // Moves on by whole runs, so the lengths of a row add up to its 80 cells: one cell of 04 and
    // 79 of 07 give "04 07*79".
    column += length;
  }
  return runs;
}

// Empty lines are kept, but a final line break starts no further line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

std::string ScreenText(const platform::CellBuffer& cells) {
  std::string text;
  for (int row = 1; row <= platform::kRows; ++row) text += RowGlyphs(cells, row) + "\n";
  text += "-- attributes: hex attribute*cells, row by row\n";
  for (int row = 1; row <= platform::kRows; ++row) text += RowRuns(cells, row) + "\n";
  text += cells.cursor_visible ? "-- cursor: row " + std::to_string(cells.cursor_row) + ", column " +
                                     std::to_string(cells.cursor_column) + ", shown\n"
                               : std::string("-- cursor: hidden\n");
  return text;
}

std::vector<std::string> DifferingLines(const std::string& expected, const std::string& shown) {
  const std::vector<std::string> want = Lines(expected), got = Lines(shown);
  std::vector<std::string> differing;
  for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    // Lines are paired by number alone, and the shorter text is filled up with "(none)". An
    // inserted line therefore makes those after it differ too, unless they happen to be equal.
    const std::string a = i < want.size() ? want[i] : "(none)", b = i < got.size() ? got[i] : "(none)";
    if (a != b) differing.push_back("line " + std::to_string(i + 1) + ": expected \"" + a + "\" / shown \"" + b + "\"");
  }
  return differing;
}

}  // namespace qor::screenshot
