#pragma once
// "Print Department Sales": the department sales analysis and the
// category sales summary of the cash or the drop-in sales, printed as one
// job.

#include "context/context.h"

namespace qor {

// The job of the month-end menu's first row.
void PrintDepartmentSales(Context& ctx);

}  // namespace qor
