#include <functional>

#include "forms/menu.h"
#include "programs/pricelist/print_price_list.h"
#include "programs/pricelist/screens.h"
#include "screen/screen.h"

namespace qor {

void PriceListMaintenance(Context& ctx) {
  DepartmentNames names = LoadDepartmentNames(ctx);
  // Every job starts on a screen cleared below the title bar.
  const auto on_clear_screen = [&ctx](std::function<void()> job) {
    return [&ctx, job] {
      ClearRect(ctx, 2, 1, 25, 80);
      job();
    };
  };
  const JobMenu menu{
      .title = "Price List Maintenance",
      .heading = "Price List Maintenance    ",
      .jobs = {{"1  Edit Departments       ", on_clear_screen([&] { EditDepartments(ctx, names); })},
               {"2  Edit Price List        ", on_clear_screen([&] { EditPriceList(ctx, names); })},
               {"3  Print Price List       ", on_clear_screen([&] { PrintPriceList(ctx, names); })}},
      .top = 6,
      .left = 28};
  RunMenu(ctx, menu);  // Esc: the common ending follows
}

}  // namespace qor
