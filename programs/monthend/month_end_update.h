#pragma once
// The month-end update: the monthly sales, pieces and tickets of every
// category of the cash and the accrual sales files set to zero.

#include "context/context.h"

namespace qor {

// The notice and the "Press <+>" question; on "+" the update, on Esc
// nothing (no file is opened).
void UpdateDepartmentSales(Context& ctx);

// Records 1 to 100 of both files, cash r then accrual r, each one locked
// (waiting while another station holds it, and saying so), read, its
// monthly items set to zero and written back whole, then unlocked. Every
// other item, and every record above 100, stays as it is. A record that
// cannot be decoded is named on the message bar and the update stops
// there; the records before it stay updated, and running the update again
// does the rest. False when it stopped.
bool ClearMonthlyTotals(Context& ctx);

}  // namespace qor
