#pragma once
// The end-of-month program: its menu, and the program it hands over to.

#include "context/context.h"

namespace qor {

// The menu until Esc (the menu program follows) or "Pick-Up Journal" (the
// pick-up journal program follows); then "Please Stand By..." and the next
// program is started.
void MonthEndJobs(Context& ctx);

}  // namespace qor
