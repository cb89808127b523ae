// QMENU: the installation's menu.

#include "frame/startup.h"
#include "tools/menu/menu_screens.h"

namespace {

constexpr qor::CommandUse kUse{
    "QMENU", "",
    "The installation's menu: six menus whose entries start the programs of this\n"
    "installation (QUTIL, QCOMPANY, QFILES, QPRICE, QMONTH), each after the\n"
    "passwords its level in Qd4.Mas asks for. Entries of the point-of-sale side\n"
    "say that they are not part of this installation. Esc on the main menu ends it.\n"
    "Full-screen in a terminal of at least 80 x 25, in the installation directory,\n"
    "with the programs on PATH.\n",
    "QMENU"};

}  // namespace

int main(int argc, char** argv) {
  // A status means that the command line has been answered, and the program ends with it before
  // any screen is set up. Otherwise the menu starts.
  if (const auto status = qor::AnswerStandardOptions(argc, argv, kUse)) return *status;
  // RunMenu returns on Esc or once another program was started; RunProgram's result becomes the
  // exit status.
  return qor::RunProgram(qor::kMenuProgram, qor::RunMenu);
}
