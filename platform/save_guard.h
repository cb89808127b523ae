#pragma once
// Holds a hang-up, a request to end or an interrupt (SIGHUP, SIGTERM,
// SIGINT, SIGQUIT) while a save writes its files. The signal waits until
// the outermost guard ends and then takes its course: the console puts
// the terminal back and the program exits. A save is never cut off half
// written.
//
//   {
//     platform::SaveGuard hold_hang_up;
//     ... write the records ...
//   }  // a hang-up that came meanwhile ends the program here
//
// A save that waits for a lock or a key inside the guard waits on; a
// terminal that has gone away ends that wait (FatalStop), and the guard's
// end then lets the signal through.

namespace qor::platform {

class SaveGuard {
 public:
  SaveGuard();
  ~SaveGuard();
  SaveGuard(const SaveGuard&) = delete;
  SaveGuard& operator=(const SaveGuard&) = delete;
};

}  // namespace qor::platform
