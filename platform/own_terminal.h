#pragma once
// Whether an open device is the terminal this program runs on.

namespace qor::platform {

// True for the controlling terminal, under any of its names (/dev/tty, its
// /dev/pts path), and for the terminal of standard input, output or error:
// device bytes sent there would draw over the screen, and reading it would
// take the user's keys.
bool IsThisStationsTerminal(int fd);

}  // namespace qor::platform
