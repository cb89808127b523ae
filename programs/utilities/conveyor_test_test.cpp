#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/fake_station.h"
#include "forms/test_support.h"
#include "platform/pseudo_terminal_for_tests.h"
#include "programs/utilities/device_tests.h"
#include "screen/screen.h"

namespace qor {
namespace {

using test::Golden;

TEST(ConveyorForSlot, EachSlotBelongsToTheConveyorWhoseRangeHoldsIt) {
  // Each high slot belongs to its own conveyor: 50 is not above 50 and stays "11", while 51 is
  // above 50 and at most 100, so "22". The comparison is numeric, so "0051" counts as 51.
  const ConveyorHighSlots highs{"50", "100", "150"};
  const struct {
    std::string_view slot;
    std::string conveyor;
  } cases[] = {
      {"1", "11"},   {"50", "11"},  {"51", "22"},  {"100", "22"}, {"101", "33"},
      {"150", "33"}, {"151", "11"},  // above every conveyor
      {"0000", "11"}, {"0051", "22"},
  };
  for (const auto& c : cases) EXPECT_EQ(ConveyorForSlot(highs, c.slot), c.conveyor) << c.slot;
}

class ConveyorScreens : public test::ScreenTest {
 protected:
  ConveyorScreens() {
    test::LoadDefaultKeyTables(station);
    ctx.system.station = StationNumber{1};
    ctx.system.text[13] = "50";
    ctx.system.text[14] = "100";
    ctx.system.text[15] = "150";
    ClearFrom(ctx, 1, 1);
  }
  void RunUntilWaiting(const std::string& script, int code) {
    ScreenTest::RunUntilWaiting(script, [&] { ConveyorTest(ctx, platform::SerialPortNumber(3), code); });
  }
  platform::FakeSerialPorts::Device& Com3() { return station.serial.device(3); }
};

const platform::LineSettings kSaratogaLine{4800, 7, 1, platform::Parity::kEven};
const platform::LineSettings kSpeedCheckLine{1200, 7, 1, platform::Parity::kNone};

TEST_F(ConveyorScreens, ASaratogaGetsTheConveyorAndTheSlotInFourDigits) {
  RunUntilWaiting("7{ENTER}", 23);
  EXPECT_EQ(Shown(9, 25), Golden({
                              "",
                              "",
                              "",
                              "           High # Conveyor 1 = 50",
                              "           High # Conveyor 2 = 100",
                              "           High # Conveyor 3 = 150",
                              "",
                              "",
                              "",
                              "        Selected Conveyor = 1      Selected Slot = 0007",
                              "",
                              "",
                              "",
                              "                                 <Esc>=Cancel",
                              "",
                              "",
                              "Enter Slot # ____                                              Stn: 1   9:30 AM",
                          }));
  // "7" is padded to "0007" and lies within conveyor 1's range, hence 31 31. The framed command is
  // exactly 12 bytes, the width given to the writer, so no blanks come before 0D 0A.
  EXPECT_EQ(Hex(Com3().sent), "04 31 31 73 02 47 30 30 30 37 41 03 0D 0A");
  EXPECT_EQ(Com3().openings, std::vector{kSaratogaLine});
}

TEST_F(ConveyorScreens, EachCommandOpensThePortAnew) {
  const struct {
    int code;
    std::string script;
    std::string sent;
    std::vector<platform::LineSettings> openings;
  } cases[] = {
      {23, "7{ENTER}120{ENTER}",
       "04 31 31 73 02 47 30 30 30 37 41 03 0D 0A 04 33 33 73 02 47 30 31 32 30 41 03 0D 0A",
       {kSaratogaLine, kSaratogaLine}},
      {23, "4321", "04 31 31 73 02 47 34 33 32 31 41 03 0D 0A", {kSaratogaLine}},  // a full field ends itself
      {24, "42{ENTER}", "34 32 20 20 0D 0A", {kSpeedCheckLine}},  // the slot as typed, in a field of 4
      {24, "42{ENTER}7{ENTER}", "34 32 20 20 0D 0A 37 20 20 20 0D 0A", {kSpeedCheckLine, kSpeedCheckLine}},
      {25, "42{ENTER}", "", {}},  // nothing goes to this controller
      {23, "{ESC}", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // Fresh ports for each case, so that bytes and openings do not add up across cases.
    station.serial = platform::FakeSerialPorts();
    station.keyboard.Type(c.script);
    // Only the Esc case returns normally; the other scripts run out of keys when the next slot is
    // asked for.
    try {
      ConveyorTest(ctx, platform::SerialPortNumber(3), c.code);
    } catch (const platform::KeyboardScriptExhausted&) {
    }
    EXPECT_EQ(Hex(Com3().sent), c.sent);
    EXPECT_EQ(Com3().openings, c.openings);
  }
}

// The real port on a pseudo-terminal, which keeps 8N1 whatever it is
// asked: the second slot goes out as the first did.
TEST_F(ConveyorScreens, TwoSlotsInARowReachAControllerOnAPseudoTerminal) {
  const struct {
    int code;
    std::string sent;
  } cases[] = {
      {23, "04 31 31 73 02 47 30 30 30 37 41 03 0D 0A 04 32 32 73 02 47 30 30 36 30 41 03 0D 0A"},
      {24, "37 20 20 20 0D 0A 36 30 20 20 0D 0A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    platform::PseudoTerminalPair controller;
    platform::DeviceSerialPorts ports({"", "", controller.path(), ""});
    Context real(station.ServicesWith(ports));
    real.system = ctx.system;
    real.input = ctx.input;
    station.keyboard.Type("7{ENTER}60{ENTER}{ESC}");
    ConveyorTest(real, platform::SerialPortNumber(3), c.code);
    EXPECT_TRUE(station.keyboard.Empty()) << "the test ended early:\n" << test::ScreenRows(real.screen, 22, 22);
    EXPECT_EQ(Hex(controller.ReceivedUntilQuiet(std::chrono::milliseconds(200))), c.sent);
  }
}

TEST_F(ConveyorScreens, EscEndsTheTestAndClearsItsArea) {
  station.keyboard.Type("7{ENTER}{ESC}");
  ConveyorTest(ctx, platform::SerialPortNumber(3), 23);
  // No key left and no exception means the Esc was taken by the second slot prompt and ended the
  // loop.
  EXPECT_TRUE(station.keyboard.Empty());
  const std::string blank = Golden({""});
  std::string blank_rows;
  for (int row = 9; row <= 21; ++row) blank_rows += blank;
  EXPECT_EQ(test::ScreenRows(ctx.screen, 9, 21), blank_rows);
}

TEST_F(ConveyorScreens, APortThatCannotBeOpenedIsNamedAndTheTestEnds) {
  Com3().refusal = "COM3 (/dev/ttyS2): cannot open: Permission denied";
  RunUntilWaiting("7{ENTER}", 23);
  EXPECT_EQ(Shown(22, 22), Golden({"               COM3 (/dev/ttyS2): cannot open: Permission denied"}));
  // The failure message takes the Esc. Were another slot asked for after it, the script would run
  // out and the exception would fail the test.
  station.keyboard.Type("7{ENTER}{ESC}");
  ConveyorTest(ctx, platform::SerialPortNumber(3), 23);
  EXPECT_TRUE(station.keyboard.Empty()) << "no slot is asked after the failure";
  EXPECT_EQ(Com3().sent, "");
}

}  // namespace
}  // namespace qor
