// QMENU: the installation's menu.

#include "frame/startup.h"
#include "tools/menu/menu_screens.h"

int main(int argc, char** argv) { return qor::RunProgram(argc, argv, qor::kMenuProgram, qor::RunMenu); }
