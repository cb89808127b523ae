/*
 * Opens the utilities job for the option it is given: it draws the title bar, clears the rows
 * below, then runs a two-entry menu for options 1 and 3 or the operator editor directly for option
 * 2.
 */
#include "forms/menu.h"
#include "programs/utilities/utilities.h"
#include "screen/screen.h"

namespace qor {

namespace {

// The two menus of the job stand under the title bar it showed.
JobMenu StationDevicesMenu(Context& ctx) {
  return {.heading = "Station Devices           ",
          .jobs = {{"1  Assign Station Devices ", [&ctx] { AssignStationDevices(ctx); }},
                   {"2  Test this Station      ", [&ctx] { TestStation(ctx); }}}};
}

JobMenu PasswordsMenu(Context& ctx) {
  return {.heading = "Passwords                ",
          .jobs = {{"1  Set Passwords         ", [&ctx] { SetPasswords(ctx); }},
                   {"2  Set Password Levels   ", [&ctx] { SetPasswordLevels(ctx); }}}};
}

}  // namespace

void UtilitiesJob(Context& ctx, int option) {
  ShowTitle(ctx, "Utilities", ctx.system.text[1], ctx.system.start_date);
  ClearRect(ctx, 2, 1, 25, 80);
  // UtilitiesOption passes on 1 to 3 alone; another number would match no case and leave the bare
  // title.
  switch (option) {
    case 1:
      RunMenu(ctx, StationDevicesMenu(ctx));
      break;
    case 2:
      RunMenuJob(ctx, [&ctx] { EditOperators(ctx); });
      break;
    case 3:
      RunMenu(ctx, PasswordsMenu(ctx));
      break;
  }
}

}  // namespace qor
