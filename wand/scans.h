#pragma once
// Scan results from a wand transmission: the records paired into location
// (bin) and ticket by the scanning sequence, each result checked, and
// ReadWandScans, which receives a transmission on a port and does both.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/serial.h"
#include "wand/transmission.h"

namespace qor::wand {

enum class ScanSequence {
  kBinTicket = 1,    // bin, ticket, bin, ticket, ...
  kTicketsOnly = 2,  // every record a ticket; the caller gives the one location
};

struct ScanResult {
  std::string location;  // sequence 1: the bin right-justified in 6; sequence 2: empty
  std::string ticket;    // right-justified in 8 ("       0" for none)
  std::string error;     // empty when good, else "Bin? " + location or "Tk?" + ticket
  bool Good() const { return error.empty(); }
  bool operator==(const ScanResult&) const = default;
};

// The results of the records, checked: a location must end in a digit and
// read 1 to 9999, a ticket must end in a letter (either case). In
// sequence 1 an odd last record is a location whose ticket is "None=0".
// A control byte in a record becomes "?", so that neither the screen nor
// the printer ever receives one from the wand.
std::vector<ScanResult> ScanResults(const std::vector<std::string>& records, ScanSequence sequence);

struct WandUpload {
  enum class Outcome {
    kAbandoned,   // the user gave up the wait with Esc
    kUnusable,    // no STX, or not a format this program reads
    kIncomplete,  // cut off before its ETX (or past the receive buffer)
    kReceived,
  };
  Outcome outcome = Outcome::kAbandoned;
  WandFormat format = WandFormat::kUnusable;
  std::size_t records = 0;
  std::vector<ScanResult> results;
};

// Opens the port with the wand's line settings (Error naming the port when
// it cannot) and receives one transmission, Esc on the keyboard giving up
// the wait. It shows nothing: the caller puts its "waiting" screen on the
// terminal before the call.
WandUpload ReadWandScans(platform::SerialPorts& ports, platform::SerialPortNumber port, platform::Keyboard& keyboard,
                         ScanSequence sequence);

// What the message bar says of a transmission received with records:
// "Wand= 1 Total Scans= 24".
std::string TotalScansText(const WandUpload& upload);

}  // namespace qor::wand
