#include "forms/grid.h"
#include "frame/startup.h"
#include "programs/monthend/month_end.h"
#include "programs/monthend/month_end_update.h"
#include "programs/monthend/sales_reports.h"
#include "screen/screen.h"

namespace qor {

namespace {

constexpr const char* kTitle = "End of Month Jobs";

enum MenuRow { kPrintDepartmentSales = 1, kUpdateDepartmentSales, kPickUpJournal };

void SetUpMenu(GridValues& grid) {
  grid.ClearCells();
  grid.Cell(0, 1) = "End of Month Jobs          ";
  grid.Cell(kPrintDepartmentSales, 1) = "1  Print Department Sales  ";
  grid.Cell(kUpdateDepartmentSales, 1) = "2  Update Department Sales ";
  grid.Cell(kPickUpJournal, 1) = "3  Pick-Up Journal         ";
  grid.Show(MenuWindow({.rows = kPickUpJournal, .top = 5, .left = 3}));
}

void RunJob(Context& ctx, int row) {
  try {
    if (row == kPrintDepartmentSales) PrintDepartmentSales(ctx);
    if (row == kUpdateDepartmentSales) UpdateDepartmentSales(ctx);
  } catch (const Error& error) {
    ShowFileError(ctx, error);
  }
}

// The menu until a row ends the program: the program that follows.
const char* RunMenu(Context& ctx) {
  while (true) {
    ShowTitle(ctx, kTitle, ctx.system.text[1], ctx.system.start_date);
    ClearRect(ctx, 2, 1, 25, 80);
    SetUpMenu(ctx.grid);
    ShowMessage(ctx, "<Esc>");
    ShowPrompt(ctx, "Select Option");
    ctx.input.key_table_mask = "1";
    RunGrid(ctx, 0);
    if (ctx.grid.row == 0) return "QMENU";
    if (ctx.grid.row == kPickUpJournal) return "QPICKUP";
    RunJob(ctx, ctx.grid.row);
  }
}

}  // namespace

void MonthEndJobs(Context& ctx) {
  ShowTitle(ctx, kTitle, ctx.system.text[1], ctx.system.start_date);
  ClearRect(ctx, 2, 1, 25, 80);
  FinishUpdateCutShort(ctx);
  CommonEnding(ctx, RunMenu(ctx));
}

}  // namespace qor
