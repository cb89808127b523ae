#pragma once
// The installation's menu and pick-up journal stand-ins, drawn with the
// same screens and grids as the programs they start.

#include "context/context.h"
#include "frame/startup.h"

namespace qor {

// The main menu of the six menus, each menu's entries, the passwords an
// entry's level asks for. Returns when the user leaves the main menu with
// Esc, or once an entry's program has been started (having left it the
// hand-over record).
void RunMenu(Context& ctx);

// The notice that the pick-up journal is not part of this installation,
// until the user presses Esc.
void RunPickUp(Context& ctx);

}  // namespace qor
