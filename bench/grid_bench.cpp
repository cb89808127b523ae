// What the console sends when the bar of a ten-row menu moves one row:
// the two rows whose colours change, not the whole menu again.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "context/context.h"
#include "forms/grid.h"
#include "bench/counted_console.h"
#include "screen/keys.h"
#include "screen/screen.h"

namespace qor {
namespace {

using bench::CountedConsole;

// Moves the bar down and up, one benchmark iteration per move, and counts
// the bytes sent between one wait for a key and the next.
class BarMover : public platform::Keyboard {
 public:
  BarMover(benchmark::State& state, CountedConsole& counted) : state_(state), counted_(counted) {}

  // Each call closes the account of the key before it: the bytes sent since the previous call are
  // what that key made the console draw. The first call has no key before it, so its bytes are the
  // drawing of the menu.
  platform::KeyStroke WaitKey() override {
    const long long now = counted_.BytesSent();
    if (moves_ == 0) {
      first_draw_ = now - last_;
    } else {
      move_bytes_ += now - last_;
    }
    last_ = now;
    // KeepRunning is asked after the bytes are added, so with N iterations the call that gets
    // false has just counted move N. Escape then lets the grid end.
    if (!state_.KeepRunning()) return {27, false};
    // The bar starts on row 1, so the even counts go down to row 2 and the odd ones back up.
    return {moves_++ % 2 ? platform::scan::kUp : platform::scan::kDown, true};
  }
  std::optional<platform::KeyStroke> KeyWithin(std::chrono::milliseconds) override { return WaitKey(); }

  long long first_draw_ = 0;
  long long move_bytes_ = 0;
  long long last_ = 0;
  int moves_ = 0;

 private:
  benchmark::State& state_;
  CountedConsole& counted_;
};

void TenRowMenu(Context& ctx) {
  GridValues& g = ctx.grid;
  g.Cell(0, 1) = "Price List Maintenance    ";
  // Row 10 shows the digit 0 and ends in one blank instead of two, which keeps all ten entries 24
  // characters long.
  for (int r = 1; r <= 10; ++r) g.Cell(r, 1) = std::to_string(r % 10) + "  Menu entry number " + std::to_string(r) + (r < 10 ? "  " : " ");
  g.ShowWhole(10, 1);
  g.layout = GridLayout::kHeadedList;
  g.spacing = 1;
  g.style = GridStyle::kDouble;
  g.format_by = FormatBy::kRow;
  g.left = 28;
  g.top = 6;
  g.row = g.column = 1;
  g.exit_on_find = true;
}

// There is no loop over the state here: RunGrid asks the keyboard for keys, and BarMover advances
// the iterations from there.
void BM_MenuBarMovesOneRow(benchmark::State& state) {
  CountedConsole counted;
  BarMover keyboard(state, counted);
  platform::FakeClock clock;
  platform::MemoryFileSystem files;
  platform::LockTable lock_table;
  platform::MemoryRecordLocks locks(lock_table);
  platform::FakeStarter starter;
  platform::FakePrinter printer;
  platform::FakeSerialPorts serial;
  Context ctx(Services{counted.console(), keyboard, clock, files, locks, starter, printer, serial, {}});
  files.ReplaceText("Qd3.Mas", "10\r\n1,1,1,2,1,1,2,2,1,1\r\n\"27\",\"ESC\"\r\n\"43\",\"PLUS\"\r\n\"9\",\"TAB\"\r\n"
                               "\"072\",\"UP\"\r\n\"080\",\"DOWN\"\r\n\"45\",\"HYPHEN\"\r\n\"42\",\"STAR\"\r\n"
                               "\"075\",\"LFT\"\r\n\"077\",\"RHT\"\r\n\"073\",\"PGUP\"\r\n\"081\",\"PGDN\"\r\n"
                               "\"32\",\"SPCBR\"\r\n\"13\",\"CR\"\r\n");
  LoadKeyTables(ctx, "Qd3.Mas");
  ClearFrom(ctx, 1, 1);
  ShowTitle(ctx, "Price List", "ACME CLEANERS", "03/14/24");
  TenRowMenu(ctx);
  // Without this start value the bytes of the clearing and the title would count as part of the
  // menu's first drawing.
  keyboard.last_ = counted.BytesSent();
  RunGrid(ctx, {.mode = GridMode::kSelect, .key_table_mask = "1"});

  state.counters["menu_draw_bytes"] = static_cast<double>(keyboard.first_draw_);
  // The sum over all moves is divided by the iterations, one per move; the menu's drawing above
  // happens once and stays undivided.
  state.counters["bytes_per_move"] =
      benchmark::Counter(static_cast<double>(keyboard.move_bytes_), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MenuBarMovesOneRow);

}  // namespace
}  // namespace qor
