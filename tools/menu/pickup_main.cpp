// QPICKUP: the pick-up journal is not part of this installation; the
// common ending takes the user back to the menu.

#include "frame/startup.h"
#include "tools/menu/menu_screens.h"

int main() { return qor::RunProgram(qor::kPickUpProgram, qor::RunPickUp); }
