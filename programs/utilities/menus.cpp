#include "forms/grid.h"
#include "programs/utilities/utilities.h"
#include "screen/screen.h"

namespace qor {

namespace {

using Entry = void (*)(Context&);

struct MenuTexts {
  const char* heading;
  const char* row1;
  const char* row2;
  Entry entry1;
  Entry entry2;
};

constexpr MenuTexts kStationDevicesMenu{"Station Devices           ", "1  Assign Station Devices ",
                                        "2  Test this Station      ", AssignStationDevices, TestStation};
constexpr MenuTexts kPasswordsMenu{"Passwords                ", "1  Set Passwords         ",
                                   "2  Set Password Levels   ", SetPasswords, SetPasswordLevels};

void SetUpMenu(GridValues& grid, const MenuTexts& menu) {
  grid.ClearCells();
  grid.Cell(0, 1) = menu.heading;
  grid.Cell(1, 1) = menu.row1;
  grid.Cell(2, 1) = menu.row2;
  grid.Show(MenuWindow({.rows = 2, .top = 4, .left = 2}));
}

// The menu until Esc; an entry that fails is shown and the menu comes back.
void RunMenu(Context& ctx, const MenuTexts& menu) {
  while (true) {
    ClearRect(ctx, 2, 1, 25, 80);
    SetUpMenu(ctx.grid, menu);
    ShowMessage(ctx, "<Esc>");
    ShowPrompt(ctx, "Select Option");
    ctx.input.key_table_mask = "1";
    RunGrid(ctx, 0);
    if (ctx.grid.row == 0) return;
    const Entry entry = ctx.grid.row == 1 ? menu.entry1 : menu.entry2;
    try {
      entry(ctx);
    } catch (const Error& error) {
      ShowFileError(ctx, error);
    }
  }
}

}  // namespace

void UtilitiesJob(Context& ctx, int option) {
  ShowTitle(ctx, "Utilities", ctx.system.text[1], ctx.system.start_date);
  ClearRect(ctx, 2, 1, 25, 80);
  switch (option) {
    case 1:
      RunMenu(ctx, kStationDevicesMenu);
      break;
    case 2:
      try {
        EditOperators(ctx);
      } catch (const Error& error) {
        ShowFileError(ctx, error);
      }
      break;
    case 3:
      RunMenu(ctx, kPasswordsMenu);
      break;
  }
}

}  // namespace qor
