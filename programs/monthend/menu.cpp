#include "forms/menu.h"
#include "frame/startup.h"
#include "programs/monthend/month_end.h"
#include "programs/monthend/month_end_update.h"
#include "programs/monthend/sales_reports.h"
#include "screen/screen.h"

namespace qor {

namespace {

constexpr const char* kTitle = "End of Month Jobs";

constexpr int kPickUpJournal = 3;  // the row that hands over to the pick-up journal

// The menu until a row ends the program: the program that follows.
const char* RunMonthEndMenu(Context& ctx) {
  const JobMenu menu{.title = kTitle,
                     .heading = "End of Month Jobs          ",
                     .jobs = {{"1  Print Department Sales  ", [&] { PrintDepartmentSales(ctx); }},
                              {"2  Update Department Sales ", [&] { UpdateDepartmentSales(ctx); }},
                              {"3  Pick-Up Journal         ", nullptr}},
                     .top = 5,
                     .left = 3};
  return RunMenu(ctx, menu) == kPickUpJournal ? "QPICKUP" : "QMENU";
}

}  // namespace

void MonthEndJobs(Context& ctx) {
  ShowTitle(ctx, kTitle, ctx.system.text[1], ctx.system.start_date);
  ClearRect(ctx, 2, 1, 25, 80);
  FinishUpdateCutShort(ctx);
  CommonEnding(ctx, RunMonthEndMenu(ctx));
}

}  // namespace qor
