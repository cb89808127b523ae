#include "platform/save_guard.h"

#include <signal.h>

namespace qor::platform {

namespace {

// Guards nest (a save inside a save); only the outermost one blocks and
// unblocks. The programs are single-threaded.
int g_depth = 0;

void SetHeld(bool held) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGHUP);
  sigaddset(&signals, SIGTERM);
  // An interrupt from the keyboard of a tool's terminal (the programs'
  // raw terminal sends none) waits as well.
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGQUIT);
  // On unblocking, a signal that came meanwhile is delivered before this
  // returns, to the console's handler.
  sigprocmask(held ? SIG_BLOCK : SIG_UNBLOCK, &signals, nullptr);
}

}  // namespace

SaveGuard::SaveGuard() {
  if (g_depth++ == 0) SetHeld(true);
}

SaveGuard::~SaveGuard() {
  if (--g_depth == 0) SetHeld(false);
}

}  // namespace qor::platform
