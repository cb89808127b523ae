/*
 * Shows a list of jobs as a grid and loops over it: each pass redraws the menu, waits for a row to
 * be picked and runs that row's job. The choices travel through ctx.grid, which is refilled on
 * every pass, so a job may use the grid and the screen for itself.
 */
#include "forms/menu.h"

#include <string>

#include "forms/grid.h"
#include "screen/screen.h"

namespace qor {

namespace {

void ShowMenu(Context& ctx, const JobMenu& menu) {
  if (!menu.title.empty()) ShowTitle(ctx, menu.title, ctx.system.text[1], ctx.system.start_date);
  ClearRect(ctx, 2, 1, 25, 80);
  GridValues& grid = ctx.grid;
  grid.ClearCells();
  // Row 0 holds the heading, so jobs[0] goes to grid row 1; RunMenu takes that 1 off again.
  grid.Cell(0, 1) = std::string(menu.heading);
  const int rows = static_cast<int>(menu.jobs.size());
  for (int row = 1; row <= rows; ++row) grid.Cell(row, 1) = std::string(menu.jobs[row - 1].text);
  grid.Show(MenuWindow({.rows = rows, .top = menu.top, .left = menu.left}));
  ShowMessage(ctx, "<Esc>");
  ShowPrompt(ctx, "Select Option");
}

}  // namespace

GridWindow MenuWindow(const MenuPlace& place) {
  return {.rows = place.rows,
          .layout = GridLayout::kHeadedList,
          .spacing = 2,
          .style = place.style,
          .format_by = FormatBy::kRow,
          .top = place.top,
          .left = place.left,
          .row = place.row,
          .column = 1,
          .exit_on_find = true};
}

std::optional<int> RunMenu(Context& ctx, const JobMenu& menu) {
  while (true) {
    ShowMenu(ctx, menu);
    const GridResult end = RunGrid(ctx, {.mode = GridMode::kSelect, .key_table_mask = "1"});
    if (end.Escaped()) return std::nullopt;
    const MenuJob& chosen = menu.jobs[end.grid_row - 1];
    if (!chosen.run) return end.grid_row;
    RunMenuJob(ctx, chosen.run);
  }
}

void RunMenuJob(Context& ctx, const std::function<void()>& job) {
  // An exception of another type passes through RunMenu to its caller.
  try {
    job();
  } catch (const Error& error) {
    ShowFileError(ctx, error);
  }
}

}  // namespace qor
