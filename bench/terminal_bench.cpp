// What the console sends to the terminal: a whole form drawn at once, and
// one changed cell (a typed character), in bytes per Present.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/counted_console.h"

namespace qor::platform {
namespace {

using bench::CountedConsole;

// A form like the programs draw: title bar, a double frame with fields in
// bright, a message bar and the prompt line.
CellBuffer Form() {
  CellBuffer cells;
  auto put = [&](int row, int column, const std::string& text, std::uint8_t attribute) {
    for (char c : text) cells.At(row, column++) = {static_cast<std::uint8_t>(c), attribute};
  };
  for (int row = 1; row <= kRows; ++row) put(row, 1, std::string(kColumns, ' '), 0x02);
  put(1, 1, std::string(kColumns, ' '), 0x70);
  put(1, 2, "Price List", 0x70);
  put(1, 33, " ACME CLEANERS ", 0x70);
  put(1, 72, "03/14/24", 0x70);
  put(3, 5, "\xC9" + std::string(68, '\xCD') + "\xBB", 0x02);
  for (int row = 4; row <= 19; ++row) {
    put(row, 5, "\xBA", 0x02);
    put(row, 8, "Category " + std::to_string(row - 3) + " description", 0x02);
    put(row, 40, "SHIRT LAUNDERED   $  1.75", 0x0F);
    put(row, 74, "\xBA", 0x02);
  }
  put(20, 5, "\xC8" + std::string(68, '\xCD') + "\xBC", 0x02);
  put(22, 1, std::string(kColumns, ' '), 0x70);
  put(22, 30, " * Price File Locked * ", 0x70);
  put(23, 1, "Press <Tab> to save, <Esc> to leave" + std::string(45, ' '), 0x01);
  put(25, 1, "Enter the price:", 0x0F);
  put(25, 64, "Stn: 1  10:30 AM", 0x02);
  return cells;
}

// The first draw on a fresh terminal: every cell of the form.
void BM_FullScreenDraw(benchmark::State& state) {
  const CellBuffer form = Form();
  long long bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto counted = std::make_unique<CountedConsole>();
    long long before = counted->BytesSent();
    state.ResumeTiming();
    counted->console().Present(form);
    state.PauseTiming();
    bytes += counted->BytesSent() - before;
    counted.reset();
    state.ResumeTiming();
  }
  state.counters["bytes_per_present"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullScreenDraw);

void BM_OneCellChange(benchmark::State& state) {
  CountedConsole counted;
  CellBuffer cells = Form();
  counted.console().Present(cells);
  long long before = counted.BytesSent();
  int presents = 0;
  for (auto _ : state) {
    // A typed character: one cell, and the cursor moves on.
    cells.At(10, 40).character = presents++ % 2 ? 'X' : 'Y';
    cells.cursor_column = presents % 2 ? 41 : 40;
    counted.console().Present(cells);
  }
  state.counters["bytes_per_present"] =
      benchmark::Counter(static_cast<double>(counted.BytesSent() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OneCellChange);

}  // namespace
}  // namespace qor::platform
