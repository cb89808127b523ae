// QPICKUP: the pick-up journal is not part of this installation; the
// common ending takes the user back to the menu.

#include "frame/startup.h"
#include "tools/menu/menu_screens.h"

namespace {

constexpr qor::CommandUse kUse{
    "QPICKUP", "",
    "Stands in for the pick-up journal, which is not part of this installation:\n"
    "says so, waits for Esc and starts QMENU. QMONTH starts it from its menu.\n"
    "Full-screen in a terminal of at least 80 x 25.\n",
    "QPICKUP"};

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = qor::AnswerStandardOptions(argc, argv, kUse)) return *status;
  return qor::RunProgram(qor::kPickUpProgram, qor::RunPickUp);
}
