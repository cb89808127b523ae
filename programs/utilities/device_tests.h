#pragma once
// The longer dialogues of the station test, each exercising one serial
// device: the bar-code wand and the conveyor controllers. They change no
// file.

#include "context/context.h"
#include "platform/serial.h"

namespace qor {

// The wand test (device codes 21 and 22): a scanning sequence, a
// transmission, its results on the screen and on paper.
void ScanTest(Context& ctx, platform::SerialPortNumber port);

// The conveyor test (device codes 23 to 25): slot numbers typed, each sent
// to the controller as the command its code asks for.
void ConveyorTest(Context& ctx, platform::SerialPortNumber port, int device_code);

}  // namespace qor
