#pragma once
// The programs' clock stopped at a fixed date and time: libfaketime,
// preloaded into them. The monotonic clock keeps running, so that the key
// waits' time limits still pass.
//
// libfaketime keeps a shared-memory segment and a semaphore named after
// each process's pid in /dev/shm and removes them when the process ends
// normally; a program the tests kill (a tmux session ended, a kill test)
// leaves them behind, and a later program that gets the same pid fails to
// start ("shm_open failed: File exists"). The settings are given only
// after what dead processes left there is cleared away.

#include <map>
#include <string>
#include <string_view>

namespace qor::e2e {

// The settings that preload `library` with its clock stopped at `clock`
// ("2026-01-15 09:30:00", in UTC).
std::map<std::string, std::string> StoppedClockSettings(std::string_view library, std::string_view clock);

// Removes libfaketime's segments and semaphores of processes that no
// longer run, or whose pid a process now has that neither loads
// libfaketime nor preloads it in its environment.
void ClearStaleClockSegments();

}  // namespace qor::e2e
