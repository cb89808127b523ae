// QPICKUP: the pick-up journal is not part of this installation; the
// common ending takes the user back to the menu.

#include "frame/startup.h"
#include "tools/menu/menu_screens.h"

int main(int argc, char** argv) { return qor::RunProgram(argc, argv, qor::kPickUpProgram, qor::RunPickUp); }
