// What the console sends to the terminal, in bytes per Present: a whole
// form drawn at once, a typed character, a page of a list changed, beside
// plain ncurses drawing the same cells (bench/plain_curses.h).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/counted_console.h"
#include "bench/plain_curses.h"

namespace qor::platform {
namespace {

using bench::CountedConsole;
using bench::PlainCurses;

constexpr int kFieldColumn = 18;
constexpr int kFieldLength = 10;

void Put(CellBuffer& cells, int row, int column, const std::string& text, std::uint8_t attribute) {
  for (char c : text) cells.At(row, column++) = {static_cast<std::uint8_t>(c), attribute};
}

// The rows of a list page: sixteen categories, their names and prices.
void PutPage(CellBuffer& cells, int page) {
  for (int row = 4; row <= 19; ++row) {
    const int category = (row - 3) + 16 * page;
    const std::string price = std::to_string(1 + category % 9) + "." + std::to_string(10 + category % 90);
    Put(cells, row, 8, "Category " + std::to_string(category) + " description" + std::string(8, ' '), 0x02);
    Put(cells, row, 40, (page % 2 ? "SUIT DRY CLEANED  $ " : "SHIRT LAUNDERED   $ ") + price + "  ", 0x0F);
  }
}

// A form like the programs draw: title bar, a double frame with fields in
// bright, a message bar and the prompt line with an empty field.
CellBuffer Form() {
  CellBuffer cells;
  for (int row = 1; row <= kRows; ++row) Put(cells, row, 1, std::string(kColumns, ' '), 0x02);
  Put(cells, 1, 1, std::string(kColumns, ' '), 0x70);
  Put(cells, 1, 2, "Price List", 0x70);
  Put(cells, 1, 33, " ACME CLEANERS ", 0x70);
  Put(cells, 1, 72, "03/14/24", 0x70);
  Put(cells, 3, 5, "\xC9" + std::string(68, '\xCD') + "\xBB", 0x02);
  for (int row = 4; row <= 19; ++row) {
    Put(cells, row, 5, "\xBA", 0x02);
    Put(cells, row, 74, "\xBA", 0x02);
  }
  PutPage(cells, 0);
  Put(cells, 20, 5, "\xC8" + std::string(68, '\xCD') + "\xBC", 0x02);
  Put(cells, 22, 1, std::string(kColumns, ' '), 0x70);
  Put(cells, 22, 30, " * Price File Locked * ", 0x70);
  Put(cells, 23, 1, "Press <Tab> to save, <Esc> to leave" + std::string(45, ' '), 0x01);
  Put(cells, 25, 1, "Enter the price:", 0x0F);
  Put(cells, 25, kFieldColumn, std::string(kFieldLength, '_'), 0x0F);
  Put(cells, 25, 64, "Stn: 1  10:30 AM", 0x02);
  cells.cursor_row = 25;
  cells.cursor_column = kFieldColumn;
  return cells;
}

// The console, or plain ncurses, behind one interface.
struct ConsoleScreen {
  CountedConsole counted;
  void Present(const CellBuffer& cells) { counted.console().Present(cells); }
  long long BytesSent() { return counted.BytesSent(); }
};
struct PlainCursesScreen {
  PlainCurses curses;
  void Present(const CellBuffer& cells) { curses.Present(cells); }
  long long BytesSent() { return curses.BytesSent(); }
};

void CountBytesPerPresent(benchmark::State& state, long long bytes) {
  state.counters["bytes_per_present"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

// The first draw on a fresh terminal: every cell of the form.
template <class Screen>
void BM_FullScreenDraw(benchmark::State& state) {
  const CellBuffer form = Form();
  long long bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto screen = std::make_unique<Screen>();
    long long before = screen->BytesSent();
    state.ResumeTiming();
    screen->Present(form);
    state.PauseTiming();
    bytes += screen->BytesSent() - before;
    screen.reset();
    state.ResumeTiming();
  }
  CountBytesPerPresent(state, bytes);
}
BENCHMARK_TEMPLATE(BM_FullScreenDraw, ConsoleScreen);
BENCHMARK_TEMPLATE(BM_FullScreenDraw, PlainCursesScreen);

// A character typed into the field of the prompt line: its cell changes
// from the underscore and the cursor moves on. A full field is emptied
// again between the counted presents.
template <class Screen>
void BM_TypedCharacter(benchmark::State& state) {
  Screen screen;
  CellBuffer cells = Form();
  screen.Present(cells);
  long long bytes = 0;
  int typed = 0;
  for (auto _ : state) {
    const int at = typed % kFieldLength;
    if (at == 0 && typed > 0) {
      state.PauseTiming();
      Put(cells, 25, kFieldColumn, std::string(kFieldLength, '_'), 0x0F);
      cells.cursor_column = kFieldColumn;
      screen.Present(cells);
      state.ResumeTiming();
    }
    const long long before = screen.BytesSent();
    cells.At(25, kFieldColumn + at) = {static_cast<std::uint8_t>('0' + typed % 10), 0x0F};
    cells.cursor_column = kFieldColumn + at + 1;
    screen.Present(cells);
    bytes += screen.BytesSent() - before;
    ++typed;
  }
  CountBytesPerPresent(state, bytes);
}
BENCHMARK_TEMPLATE(BM_TypedCharacter, ConsoleScreen);
BENCHMARK_TEMPLATE(BM_TypedCharacter, PlainCursesScreen);

// PgDn and PgUp in a list: the sixteen rows of names and prices change.
template <class Screen>
void BM_PageChange(benchmark::State& state) {
  Screen screen;
  CellBuffer cells = Form();
  screen.Present(cells);
  const long long before = screen.BytesSent();
  int page = 0;
  for (auto _ : state) {
    PutPage(cells, ++page % 2);
    screen.Present(cells);
  }
  CountBytesPerPresent(state, screen.BytesSent() - before);
}
BENCHMARK_TEMPLATE(BM_PageChange, ConsoleScreen);
BENCHMARK_TEMPLATE(BM_PageChange, PlainCursesScreen);

}  // namespace
}  // namespace qor::platform
