#pragma once
// The reference for the console's bytes: plain ncurses drawing the same
// cells on the same 80 x 25 xterm, into a file so that its bytes can be
// counted. Plain means as the ncurses manual has a program do it: colour
// pairs over the terminal's own colours (use_default_colors), every cell
// put into the window and one refresh per screen.

#define NCURSES_NOMACROS 1
#include <curses.h>

#include <algorithm>

#include "bench/counted_console.h"
#include "platform/cells.h"
#include "platform/console.h"
#include "platform/cp437.h"

namespace qor::bench {

class PlainCurses {
 public:
  PlainCurses() {
    screen_ = newterm("xterm-256color", files_.out(), files_.in());
    set_term(screen_);
    raw();
    noecho();
    start_color();
    use_default_colors();
    for (int pair = 1; pair <= platform::ColourPairCount(kPalette); ++pair) {
      const platform::PairColours colours = platform::ColoursOfPair(pair, kPalette);
      init_pair(static_cast<short>(pair), Curses(colours.foreground), Curses(colours.background));
    }
  }
  ~PlainCurses() {
    set_term(screen_);
    endwin();
    delscreen(screen_);
  }
  PlainCurses(const PlainCurses&) = delete;
  PlainCurses& operator=(const PlainCurses&) = delete;

  void Present(const platform::CellBuffer& cells) {
    set_term(screen_);
    for (int row = 1; row <= platform::kRows; ++row)
      for (int column = 1; column <= platform::kColumns; ++column) Draw(row, column, cells.At(row, column));
    wmove(stdscr, cells.cursor_row - 1, std::min(cells.cursor_column, platform::kColumns) - 1);
    wrefresh(stdscr);
  }
  long long BytesSent() const { return files_.BytesSent(); }

 private:
  static constexpr platform::Palette kPalette = platform::Palette::kSixteenColours;

  static short Curses(int pc_colour) {
    static constexpr short kColours[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                          COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    return static_cast<short>(kColours[pc_colour & 7] + (pc_colour & 8));
  }

  static void Draw(int row, int column, const platform::Cell& cell) {
    const platform::CellLook look = platform::LookOf(cell.attribute, kPalette);
    wchar_t text[2] = {look.hidden ? L' ' : static_cast<wchar_t>(platform::Cp437ToUnicode(cell.character)), L'\0'};
    cchar_t drawn;
    setcchar(&drawn, text, look.blink ? A_BLINK : A_NORMAL, static_cast<short>(look.pair), nullptr);
    mvwadd_wch(stdscr, row - 1, column - 1, &drawn);
  }

  CountedTerminalFiles files_;
  screen* screen_ = nullptr;
};

}  // namespace qor::bench
