/*
 * Compares an open device with this process's terminals by device number and session, whatever
 * path it was opened by.
 */
#include "platform/own_terminal.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <initializer_list>

namespace qor::platform {

namespace {
// /dev/tty stands for the controlling terminal, whichever it is.
const dev_t kControllingTerminalAlias = makedev(5, 0);
}  // namespace

bool IsThisStationsTerminal(int fd) {
  struct stat device {};
  if (::fstat(fd, &device) != 0 || !S_ISCHR(device.st_mode)) return false;
  if (device.st_rdev == kControllingTerminalAlias) return true;
  for (int own : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat status {};
    if (::isatty(own) && ::fstat(own, &status) == 0 && status.st_rdev == device.st_rdev) return true;
  }
  // Still finds the controlling terminal when all three standard streams are redirected; tcgetsid
  // fails for any other device.
  const pid_t session = ::tcgetsid(fd);
  return session >= 0 && session == ::getsid(0);
}

}  // namespace qor::platform
