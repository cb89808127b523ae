#include "programs/monthend/sales_reports.h"

namespace qor {

// Prints nothing yet: the reports come with their own change.
void PrintDepartmentSales(Context&) {}

}  // namespace qor
