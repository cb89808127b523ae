#include "programs/pricelist/print_price_list.h"

#include "screen/screen.h"

namespace qor {

// Printing the price list comes with the printed reports; until then the
// menu row says so and the user goes back to the menu.
void PrintPriceList(Context& ctx, const DepartmentNames&) {
  ShowMessage(ctx, "Printing of the price list is not set up yet");
  WaitForEsc(ctx);
}

}  // namespace qor
