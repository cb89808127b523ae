#pragma once
// For the tests of forms and programs: the installation's default key
// tables; whole screen rows shown with the box-drawing characters
// themselves ("╔═══╗"), so that a golden screen reads as the user sees it
// and a failing comparison prints the screen; the lines of a print job;
// a fixture that runs screens on a key script.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>
#include <string_view>

#include "context/fake_station.h"
#include "screen/keys.h"
#include "screen/screen.h"

namespace qor::test {

// A printed line from texts at their columns, counted from 1.
inline std::string At(std::initializer_list<std::pair<int, std::string>> texts) {
  std::string line;
  for (const auto& [column, text] : texts) {
    line.resize(column - 1, ' ');
    line += text;
  }
  return line;
}

// The lines of a print job; a form feed shows as a line "<FF>".
inline std::vector<std::string> JobLines(const std::string& job) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < job.size(); ++i) {
    if (job[i] == '\f') {
      lines.push_back("<FF>");
    } else if (job.compare(i, 2, "\r\n") == 0) {
      if (!line.empty() || lines.empty() || lines.back() != "<FF>") lines.push_back(line);
      line.clear();
      ++i;
    } else {
      line += job[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The ten default tables: Esc, plus, Tab, up/down, minus, star,
// left/right, page up/down, space bar, Enter.
inline constexpr std::string_view kDefaultKeyTables =
    "10\r\n1,1,1,2,1,1,2,2,1,1\r\n"
    "\"27\",\"ESC\"\r\n\"43\",\"PLUS\"\r\n\"9\",\"TAB\"\r\n\"072\",\"UP\"\r\n\"080\",\"DOWN\"\r\n"
    "\"45\",\"HYPHEN\"\r\n\"42\",\"STAR\"\r\n\"075\",\"LFT\"\r\n\"077\",\"RHT\"\r\n"
    "\"073\",\"PGUP\"\r\n\"081\",\"PGDN\"\r\n\"32\",\"SPCBR\"\r\n\"13\",\"CR\"\r\n";

inline void LoadDefaultKeyTables(FakeStation& station) {
  station.files.ReplaceText("Qd3.Mas", kDefaultKeyTables);
  LoadKeyTables(station.context, "Qd3.Mas");
}

// A station as a program's start leaves it: the default key tables, the
// company ACME CLEANERS, station 1, the start date 01/15/26 and a clear
// screen.
inline void StartStation(FakeStation& station) {
  LoadDefaultKeyTables(station);
  Context& ctx = station.context;
  ctx.system.text[1] = "ACME CLEANERS";
  ctx.system.station = StationNumber{1};
  ctx.system.start_date = "01/15/26";
  ClearFrom(ctx, 1, 1);
}

// CP437 179..218 in their Unicode form, as UTF-8.
inline constexpr std::string_view kBoxPieces[] = {
    "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐", "└", "┴", "┬", "├", "─", "┼", "╞",
    "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧", "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌"};

// One cell as UTF-8; other bytes above 126 as "\xNN" would hide a
// fault, so they show as "¤" and never match a golden row.
inline std::string CellText(unsigned char byte) {
  if (byte >= 179 && byte <= 218) return std::string(kBoxPieces[byte - 179]);
  if (byte >= 32 && byte < 127) return std::string(1, static_cast<char>(byte));
  return "¤";
}

// Rows first..last, every one whole (80 cells), each ended by "\n".
inline std::string ScreenRows(const platform::CellBuffer& screen, int first, int last) {
  std::string rows;
  for (int row = first; row <= last; ++row) {
    for (unsigned char byte : screen.RowText(row)) rows += CellText(byte);
    rows += "\n";
  }
  return rows;
}

// Golden rows, each blank-padded to 80 cells.
inline std::string Golden(std::initializer_list<std::string_view> lines) {
  std::string rows;
  for (auto line : lines) {
    int cells = 0;
    for (unsigned char c : line) cells += (c & 0xC0) != 0x80;
    rows += line;
    rows.append(platform::kColumns - cells, ' ');
    rows += "\n";
  }
  return rows;
}

// The CP437 byte of a box piece written as UTF-8.
inline char Pc(std::string_view piece) {
  for (int k = 0; k < 40; ++k)
    if (kBoxPieces[k] == piece) return static_cast<char>(179 + k);
  return '?';
}

// One station of fakes and the ways to run screens on it: until they wait
// for a key the script does not have, or to their end with every key used.
class ScreenTest : public ::testing::Test {
 protected:
  void RunUntilWaiting(const std::string& script, const std::function<void()>& screens) {
    station.keyboard.Type(script);
    EXPECT_THROW(screens(), platform::KeyboardScriptExhausted);
  }
  void RunToEnd(const std::string& script, const std::function<void()>& screens) {
    station.keyboard.Type(script);
    EXPECT_NO_THROW(screens());
    EXPECT_TRUE(station.keyboard.Empty()) << station.keyboard.Remaining() << " keys left";
  }
  std::string Shown(int first, int last) const { return ScreenRows(station.terminal.shown, first, last); }

  FakeStation station;
  Context& ctx = station.context;
};

}  // namespace qor::test
