#include <memory>
#include <optional>
#include <string>

#include "base/decimal.h"
#include "devices/serial_lines.h"
#include "programs/utilities/device_tests.h"
#include "screen/field_input.h"
#include "screen/screen.h"

namespace qor {

namespace {

constexpr int kSpeedCheck = 24;
constexpr int kNoCommand = 25;

// Where the test draws: rows 9 to 21, cleared when it starts and ends.
void ClearTestArea(Context& ctx) { ClearRect(ctx, 9, 1, 21, 80); }

void ShowHighSlots(Context& ctx) {
  const ConveyorHighSlots highs = ConveyorHighSlotsOf(ctx.system);
  PrintAtColour(ctx, 12, 12, "High # Conveyor 1 = " + std::string(highs.conveyor1), 1);
  PrintAtColour(ctx, 13, 12, "High # Conveyor 2 = " + std::string(highs.conveyor2), 1);
  PrintAtColour(ctx, 14, 12, "High # Conveyor 3 = " + std::string(highs.conveyor3), 1);
}

// The slot typed, or nothing on Esc.
std::optional<std::string> AskSlot(Context& ctx) {
  ShowMessage(ctx, " <Esc>=Cancel ");
  ShowPrompt(ctx, "Enter Slot #");
  InputResult slot = InputField(ctx, 14, 24, "PI", 4, 0, {.key_table_mask = "1"});
  if (slot.EndedBy("ESC")) return std::nullopt;
  return std::move(slot.input_value);
}

// One line to the controller on a port opened for it alone.
void SendLine(Context& ctx, platform::SerialPortNumber port, const platform::LineSettings& line, int width,
              std::string_view text) {
  const std::unique_ptr<platform::SerialPort> open = ctx.services.serial.Open(port, line);
  WriteSerialLine(*open, width, text);
}

// A Speed Check controller takes the slot as typed.
void SendSpeedCheckSlot(Context& ctx, platform::SerialPortNumber port, const std::string& typed) {
  SendLine(ctx, port, platform::LineSettingsFor(1200, "N", 7, 1), 4, typed);
}

// A Saratoga controller takes a framed command naming the conveyor and the
// slot in four digits; the choice is shown first.
void SendSaratogaSlot(Context& ctx, platform::SerialPortNumber port, const std::string& typed) {
  const std::string padded = "0000" + typed;
  const std::string slot = padded.substr(padded.size() - 4);
  const std::string conveyor = ConveyorForSlot(ConveyorHighSlotsOf(ctx.system), slot);
  PrintAtColour(ctx, 18, 8, " Selected Conveyor = " + conveyor.substr(0, 1) + "      Selected Slot = " + slot + " ", 2);
  const std::string command = "\x04" + conveyor + "s\x02G" + slot + "A\x03";
  SendLine(ctx, port, platform::LineSettingsFor(4800, "E", 7, 1), 12, command);
}

}  // namespace

ConveyorHighSlots ConveyorHighSlotsOf(const SystemValues& system) {
  return {system.text[13], system.text[14], system.text[15]};
}

std::string ConveyorForSlot(const ConveyorHighSlots& highs, std::string_view slot) {
  const Decimal s = Decimal::FromText(slot);
  const Decimal h1 = Decimal::FromText(highs.conveyor1);
  const Decimal h2 = Decimal::FromText(highs.conveyor2);
  const Decimal h3 = Decimal::FromText(highs.conveyor3);
  std::string conveyor = "11";
  if (h2 < s && s <= h3) conveyor = "33";
  if (h1 < s && s <= h2) conveyor = "22";
  return conveyor;
}

// A port that cannot be opened is shown, and the test ends: every further
// slot would meet the same port.
void ConveyorTest(Context& ctx, platform::SerialPortNumber port, int device_code) {
  ClearTestArea(ctx);
  ShowHighSlots(ctx);
  while (const std::optional<std::string> typed = AskSlot(ctx)) {
    try {
      if (device_code == kSpeedCheck) SendSpeedCheckSlot(ctx, port, *typed);
      else if (device_code != kNoCommand) SendSaratogaSlot(ctx, port, *typed);
    } catch (const Error& error) {
      ShowFileError(ctx, error);
      break;
    }
  }
  ClearTestArea(ctx);
}

}  // namespace qor
