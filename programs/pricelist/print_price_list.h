#pragma once
// "Print Price List": the price list of a range of departments on the
// station's printer.

#include "context/context.h"
#include "records/departments.h"

namespace qor {

void PrintPriceList(Context& ctx, const DepartmentNames& names);

}  // namespace qor
