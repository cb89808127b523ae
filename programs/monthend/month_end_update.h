#pragma once
// The month-end update: the monthly sales, pieces and tickets of every
// category of the cash and the accrual sales files set to zero.

#include "context/context.h"

namespace qor {

// The notice and the "Press <+>" question; on Esc nothing (no file is
// opened). On "+" the month is kept first (history/kept_months.h), whole,
// in HISTORY/ of the installation, and only then is it set to zero
// (ClearMonthlyTotals); when it cannot be kept, nothing is updated and the
// message bar says why. A hang-up from "+" on waits for the end.
void UpdateDepartmentSales(Context& ctx);

// Records 1 to 100 of both files, cash r then accrual r, each one locked
// (waiting while another station holds it, and saying so), read, its
// monthly items set to zero and written back whole, then unlocked. Every
// other item, and every record above 100, stays as it is. A record that
// cannot be decoded is named on the message bar and the update stops
// there; the records before it stay updated, and running the update again
// does the rest. False when it stopped.
//
// Once begun it finishes: a hang-up or a request to end waits for its last
// record. Before its first change it leaves its mark (records/
// month_end_mark.h), which it removes after its last, so that an update
// that something else cut short, or that stopped, is finished by the next
// start of the program (FinishUpdateCutShort).
bool ClearMonthlyTotals(Context& ctx);

// At the program's start, before its menu: when an update's mark is
// there, says that the update was cut short, does it again whole (each
// record's update gives the same whatever it held) and says when it is
// finished, until Esc.
void FinishUpdateCutShort(Context& ctx);

}  // namespace qor
