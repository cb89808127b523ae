#pragma once
// Which printer this station has, as the programs learn it at start-up,
// for the tools that print or draw a job without starting a program.

#include "network/locked_reading.h"
#include "platform/files.h"
#include "platform/record_locks.h"

namespace qor {

// The device code of port 1 in this station's record of "Qd2.Mas". The
// station is the connection number when it is 1 to 20 and no stand-alone
// marker "Qd5.Mas" is there, otherwise 1. Throws Error when the
// installation has no "Qd2.Mas", and, as the programs stop, when a station
// from the network is above the installation's station count; the tool
// adds what the user can do instead. The station count is read under the
// read lock that every save of record 1 takes (a password save), waiting
// as `wait` says; LockStillHeld when it stays held.
int InstalledPrinterType(platform::FileSystem& files, platform::ReaderLocks& locks, const LockWait& wait,
                         int connection_number);

}  // namespace qor
