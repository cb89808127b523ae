#include <string>

#include "forms/grid.h"
#include "programs/pricelist/print_price_list.h"
#include "programs/pricelist/screens.h"
#include "screen/screen.h"

namespace qor {

namespace {

constexpr const char* kTitle = "Price List Maintenance";

enum MenuRow { kEditDepartments = 1, kEditPriceList, kPrintPriceList };

void SetUpMenu(GridValues& grid) {
  grid.ClearCells();
  grid.Cell(0, 1) = "Price List Maintenance    ";
  grid.Cell(kEditDepartments, 1) = "1  Edit Departments       ";
  grid.Cell(kEditPriceList, 1) = "2  Edit Price List        ";
  grid.Cell(kPrintPriceList, 1) = "3  Print Price List       ";
  grid.Show(MenuWindow({.rows = kPrintPriceList, .top = 6, .left = 28}));
}

void RunJob(Context& ctx, int row, DepartmentNames& names) {
  switch (row) {
    case kEditDepartments:
      EditDepartments(ctx, names);
      break;
    case kEditPriceList:
      EditPriceList(ctx, names);
      break;
    case kPrintPriceList:
      PrintPriceList(ctx, names);
      break;
  }
}

}  // namespace

void PriceListMaintenance(Context& ctx) {
  DepartmentNames names = LoadDepartmentNames(ctx);
  while (true) {
    ShowTitle(ctx, kTitle, ctx.system.text[1], ctx.system.start_date);
    ClearRect(ctx, 2, 1, 25, 80);
    SetUpMenu(ctx.grid);
    ShowMessage(ctx, "<Esc>");
    ShowPrompt(ctx, "Select Option");
    ctx.input.key_table_mask = "1";
    RunGrid(ctx, 0);
    if (ctx.grid.row == 0) return;  // the common ending follows
    const int row = ctx.grid.row;
    ClearRect(ctx, 2, 1, 25, 80);
    try {
      RunJob(ctx, row, names);
    } catch (const Error& error) {
      ShowFileError(ctx, error);
    }
  }
}

}  // namespace qor
