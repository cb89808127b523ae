#pragma once
// Which printer this station has, as the programs learn it at start-up,
// for the tools that print or draw a job without starting a program.

#include "platform/files.h"

namespace qor {

// The device code of port 1 in this station's record of "Qd2.Mas". The
// station is the connection number when it is 1 to 20 and no stand-alone
// marker "Qd5.Mas" is there, otherwise 1. Throws Error when the
// installation has no "Qd2.Mas", and, as the programs stop, when a station
// from the network is above the installation's station count; the tool
// adds what the user can do instead.
int InstalledPrinterType(platform::FileSystem& files, int connection_number);

}  // namespace qor
