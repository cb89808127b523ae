#pragma once
// The longer dialogues of the station test, each exercising one serial
// device: the bar-code wand and the conveyor controllers. They change no
// file.

#include <string>
#include <string_view>

#include "context/context.h"
#include "platform/serial.h"

namespace qor {

// The wand test (device codes 21 and 22): a scanning sequence, a
// transmission, its results on the screen and on paper.
void ScanTest(Context& ctx, platform::SerialPortNumber port);

// The conveyor test (device codes 23 to 25): slot numbers typed, each sent
// to the controller as the command its code asks for.
void ConveyorTest(Context& ctx, platform::SerialPortNumber port, int device_code);

// The highest slot of each of the three conveyors, as texts of digits
// (system texts 13 to 15, kept with the company information).
struct ConveyorHighSlots {
  std::string_view conveyor1;
  std::string_view conveyor2;
  std::string_view conveyor3;
};
ConveyorHighSlots ConveyorHighSlotsOf(const SystemValues& system);

// The conveyor that holds a slot, as the controller names it: "11", "22"
// or "33". Slots up to conveyor 1's highest, and slots above conveyor 3's,
// are conveyor 1's.
std::string ConveyorForSlot(const ConveyorHighSlots& highs, std::string_view slot);

}  // namespace qor
