// What the console sends when the bar of a ten-row menu moves one row:
// the two rows whose colours change, not the whole menu again.

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "context/context.h"
#include "forms/grid.h"
#include "platform/console.h"
#include "screen/keys.h"
#include "screen/screen.h"

namespace qor {
namespace {

// A console on an 80 x 25 xterm writing into a file, so that the bytes it
// sends can be counted.
class CountedConsole {
 public:
  CountedConsole() {
    std::setlocale(LC_ALL, "C.UTF-8");
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    in_ = fdopen(fds[0], "r");
    key_writer_ = fds[1];
    out_ = std::tmpfile();
    console_ = std::make_unique<platform::Console>(out_, in_, "xterm-256color", false);
  }
  ~CountedConsole() {
    console_.reset();
    close(key_writer_);
    std::fclose(in_);
    std::fclose(out_);
  }
  platform::Console& console() { return *console_; }
  long long BytesSent() {
    std::fflush(out_);
    struct stat status {};
    fstat(fileno(out_), &status);
    return static_cast<long long>(status.st_size);
  }

 private:
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  int key_writer_ = -1;
  std::unique_ptr<platform::Console> console_;
};

// Moves the bar down and up, one benchmark iteration per move, and counts
// the bytes sent between one wait for a key and the next.
class BarMover : public platform::Keyboard {
 public:
  BarMover(benchmark::State& state, CountedConsole& counted) : state_(state), counted_(counted) {}

  platform::KeyStroke WaitKey() override {
    const long long now = counted_.BytesSent();
    if (moves_ == 0) {
      first_draw_ = now - last_;
    } else {
      move_bytes_ += now - last_;
    }
    last_ = now;
    if (!state_.KeepRunning()) return {27, false};
    return {moves_++ % 2 ? platform::scan::kUp : platform::scan::kDown, true};
  }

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
  for (int r = 1; r <= 10; ++r) g.Cell(r, 1) = std::to_string(r % 10) + "  Menu entry number " + std::to_string(r) + (r < 10 ? "  " : " ");
  g.first_row = g.top_row = 1;
  g.last_row = g.bottom_row = 10;
  g.columns = g.first_column = g.left_column = g.right_column = 1;
  g.layout = 1;
  g.spacing = 1;
  g.style = 0;
  g.format_by = 1;
  g.left = 28;
  g.top = 6;
  g.row = g.column = 1;
  g.exit_on_find = true;
}

void BM_MenuBarMovesOneRow(benchmark::State& state) {
  CountedConsole counted;
  BarMover keyboard(state, counted);
  platform::FakeClock clock;
  platform::MemoryFileSystem files;
  platform::LockTable lock_table;
  platform::MemoryRecordLocks locks(lock_table);
  platform::FakeStarter starter;
  platform::FakePrinter printer;
  Context ctx(Services{counted.console(), keyboard, clock, files, locks, starter, printer, {}});
  files.ReplaceText("Qd3.Mas", "10\r\n1,1,1,2,1,1,2,2,1,1\r\n\"27\",\"ESC\"\r\n\"43\",\"PLUS\"\r\n\"9\",\"TAB\"\r\n"
                               "\"072\",\"UP\"\r\n\"080\",\"DOWN\"\r\n\"45\",\"HYPHEN\"\r\n\"42\",\"STAR\"\r\n"
                               "\"075\",\"LFT\"\r\n\"077\",\"RHT\"\r\n\"073\",\"PGUP\"\r\n\"081\",\"PGDN\"\r\n"
                               "\"32\",\"SPCBR\"\r\n\"13\",\"CR\"\r\n");
  LoadKeyTables(ctx, "Qd3.Mas");
  ClearFrom(ctx, 1, 1);
  ShowTitle(ctx, "Price List", "ACME CLEANERS", "03/14/24");
  TenRowMenu(ctx);
  keyboard.last_ = counted.BytesSent();
  ctx.input.key_table_mask = "1";
  RunGrid(ctx, 0);

  state.counters["menu_draw_bytes"] = static_cast<double>(keyboard.first_draw_);
  state.counters["bytes_per_move"] =
      benchmark::Counter(static_cast<double>(keyboard.move_bytes_), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MenuBarMovesOneRow);

}  // namespace
}  // namespace qor
