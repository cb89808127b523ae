// QMENU: the installation's menu.

#include "frame/startup.h"
#include "tools/menu/menu_screens.h"

int main() { return qor::RunProgram(qor::kMenuProgram, qor::RunMenu); }
