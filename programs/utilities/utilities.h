#pragma once
// The utilities program: the job the hand-over names, its two menus and
// the entries they run.

#include "context/context.h"

namespace qor {

// The job of menu 6's option: 1 the station devices menu, 2 the operator
// editor, 3 the passwords menu. Any other option runs nothing.
void UtilitiesJob(Context& ctx, int option);

// The entries of the job's menus.
void AssignStationDevices(Context& ctx);
void TestStation(Context& ctx);
void EditOperators(Context& ctx);
void SetPasswords(Context& ctx);
void SetPasswordLevels(Context& ctx);

}  // namespace qor
