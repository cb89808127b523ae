/*
 * Runs the station test on fake stations and checks the bytes sent to the printer and serial
 * ports, the drawer pulses, the screens and the lock on the peripheral file. For the screen tests,
 * Install first writes that file and the station's identity, because TestStation reads the devices
 * from the file and not from memory. Key scripts are then played through StationTestScreens,
 * either up to the point where the program waits for a key, so that the screen can be read, or to
 * the end of the program. The printed page is compared with one that ExpectedPage builds line by
 * line. The last test puts two fake stations on one lock table to show that testing and assigning
 * exclude each other.
 */
#include "programs/utilities/station_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "barcode/bar_code.h"
#include "context/fake_station.h"
#include "devices/printer_types.h"
#include "forms/test_support.h"
#include "programs/utilities/station_devices.h"
#include "programs/utilities/utilities.h"
#include "screen/screen.h"

namespace qor {
namespace {

using test::Golden;

// The attribute that PortUnderBar looks for to find the selected row of the port list.
constexpr int kBarAttribute = 0x0F;

// Station 2 of two: the printer an IBM/80, a tag printer on COM1, a cash
// drawer on COM2, a printer code on COM3 and nothing on COM4.
const StationDevicesRecord kStation2{{"9", "12", "20", "13", "", "X7"}};
// Every conveyor controller and the wand.
const StationDevicesRecord kConveyors{{"9", "23", "24", "25", "21", ""}};

// Makes the fake station number 2 of two. Station 1 gets a different printer code (13), so reading
// the wrong station's record would change the port list and the printed page.
void Install(FakeStation& station, const StationDevicesRecord& devices) {
  test::LoadDefaultKeyTables(station);
  station.context.system.text[6] = "2";
  station.context.system.station = StationNumber{2};
  PeripheralFile file(station.files, platform::Access::kReadWrite);
  file.WriteCount({"2", "BOSS", "AUDIT"});
  file.WriteDevices(StationNumber{1}, {{"13", "0", "0", "0", "0", ""}});
  file.WriteDevices(StationNumber{2}, devices);
  ClearFrom(station.context, 1, 1);
}

// The lines of a job with its line ends, control bytes as {n}, so that a
// difference shows where it is.
std::string Readable(const std::string& bytes) {
  // Only a full CR LF pair starts a new line in the result. A lone LF, as the tag lines contain,
  // becomes {10} and stays within its line.
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Without the unsigned cast a byte above 127 could be negative and would be shown as a
    // negative number.
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // At the last byte compare() sees one character only, so a final CR without its LF does not
    // match and is shown as {13}.
    if (bytes.compare(i, 2, "\r\n") == 0) {
      text += "{13}{10}\n";
      ++i;
    } else if (c < 32 || c > 126) {
      text += "{" + std::to_string(c) + "}";
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

// Ends each text with CR LF, the last one too, so an empty text stands for an empty line.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// 19 blanks bring the text after them to column 20, where the page's headings start.
const std::string kTab20(19, ' ');

// The page as a printer of that type gets it, the bar code as the bar
// code printer makes it.
std::string ExpectedPage(int type, const std::string& name, const PrinterValues& p) {
  auto line = [](std::initializer_list<std::string> parts) {
    std::string text;
    for (const std::string& part : parts) text += part;
    return text;
  };
  // The set has 95 characters (32 to 126), and ten lines of 75 need 750, so eight copies (760) are
  // enough. Line n, counted from 0, starts at 75 * n: the third starts at 150, which is 55 into
  // the second copy, the letter "W".
  const std::string printable = [] {
    std::string all;
    for (int c = 32; c <= 126; ++c) all += static_cast<char>(c);
    return all + all + all + all + all + all + all + all;
  }();
  std::string page = Lines({
      "",
      p.pica,
      kTab20 + "PRINTER: " + name,
      "",
      line({p.bold_on, "BBBBBBBBBBBB Bold Print", p.bold_off}),
      line({p.underline_on, "UUUUUUUUUUUU Underlined Print", p.underline_off}),
      "",
      kTab20 + "CHARACTER PITCH",
      "",
      line({p.pica, "PPPPPPPPPPPP Pica Mode"}),
      line({p.elite, "EEEEEEEEEEEE Elite Mode", p.elite_end}),
      line({p.condensed, "CCCCCCCCCCCC Condensed Mode", p.pica}),
      "",
      kTab20 + "ELONGATED CHARACTER PITCH",
      "",
      line({p.pica, p.elongated_on, "1234567890123456 Pica Mode"}),
      line({p.elite, p.elongated_on, "1234567890123456 Elite Mode", p.elite_end}),
      line({p.condensed, p.elongated_on, "1234567890123456 Condensed Mode", p.pica}),
      p.elongated_off,
      "",
      "",
      // The character set wraps from "~" back to the blank in the second line.
      " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghij",
      "klmnopqrstuvwxyz{|}~ !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUV",
      printable.substr(150, 75),
      printable.substr(225, 75),
      printable.substr(300, 75),
      printable.substr(375, 75),
      printable.substr(450, 75),
      printable.substr(525, 75),
      printable.substr(600, 75),
      printable.substr(675, 75),
      "",
      "",
      kTab20 + "3 of 9 BAR CODE TEST",
      "",
      "",
  });
  // The bar code comes from PrintBarCode itself, run in a job of its own, so the comparison covers
  // its place in the page and its arguments, not the correctness of its bars. The fresh station
  // needs both the type in text[8] and the control texts, or its bar code could differ from the
  // page's.
  FakeStation station;
  // The device codes take two characters each with the printer's first, so type 9 gives
  // "090000000000".
  station.context.system.text[8] = (type < 10 ? "0" : "") + std::to_string(type) + "0000000000";
  station.context.printer = p;
  platform::PrintJob bar_code(station.printer);
  PrintBarCode(station.context, bar_code, "9999991A", 20, 4);
  page += bar_code.Bytes();
  page += Lines({"", "", "", kTab20 + "END OF TEST", "\f"});
  return page;
}

// Sets up a throwaway station and returns its control texts by value, so they outlive it and owe
// nothing to the station under test.
PrinterValues ControlTextsOf(int type) {
  FakeStation station;
  SetUpPrinter(station.context, type);
  return station.context.printer;
}

TEST(TestPage, EveryPitchAndStyleOfThePrinterThenTheCharacterSetAndABarCode) {
  const struct {
    int type;
    std::string name;
  } cases[] = {
      {9, "A  IBM Printer/80   "},
      {0, "A  None or External "},  // no printer: the serial list's name, no control text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    FakeStation station;
    Context& ctx = station.context;
    ctx.system.text[8] = (c.type < 10 ? "0" : "") + std::to_string(c.type) + "0000000000";
    // The page's heading takes the printer's name from this list; with an empty list PrinterName
    // would give an empty text.
    FillDeviceNames(ctx);
    SetUpPrinter(ctx, c.type);
    platform::PrintJob job(station.printer);
    PrintTestPage(ctx, job);
    EXPECT_EQ(Readable(job.Bytes()), Readable(ExpectedPage(c.type, c.name, ControlTextsOf(c.type))));
  }
  // The expected page is built from the same control texts, so it would match even if they were
  // all empty. These two checks make sure that type 9 really exercises them and type 0 does not.
  EXPECT_EQ(Readable(ControlTextsOf(9).bold_on), "{27}E") << "type 9 has control texts";
  EXPECT_EQ(ControlTextsOf(0).bold_on, "") << "type 0 has none";
}

// The fixture for tests that go through TestStation, with kStation2 installed before each. Its
// one-argument runners hide the base class's methods of the same names, which is why the calls
// inside them are qualified with ScreenTest.
class StationTestScreens : public test::ScreenTest {
 protected:
  StationTestScreens() { Install(station, kStation2); }

  void RunUntilWaiting(const std::string& script) { ScreenTest::RunUntilWaiting(script, [&] { TestStation(ctx); }); }
  void RunToEnd(const std::string& script) {
    ScreenTest::RunToEnd(script, [&] { TestStation(ctx); });
    // Checked after every script that runs to its end: whichever way TestStation returns, no lock
    // may be left.
    EXPECT_TRUE(station.locks.Logged().empty());
  }
  // The port whose row of the port list carries the bar; 0 when none does.
  int PortUnderBar() const {
    // The list's first port is on row 12 of the screen, hence 11 + port. Index 23 is the first
    // cell inside the box, just right of its border at index 22.
    for (int port = 1; port <= kStationPorts; ++port)
      if (station.terminal.shown.RowAttributes(11 + port)[23] == kBarAttribute) return port;
    return 0;
  }
  // What reached the printer and the serial ports.
  std::string Activity() {
    // Summarizes the traffic as one text to compare. A port that was neither opened nor pulsed is
    // left out, so an empty text means that nothing reached any device.
    std::string activity;
    if (!station.printer.jobs.empty()) activity += std::to_string(station.printer.jobs.size()) + " job; ";
    for (int port = 1; port <= 4; ++port) {
      const auto& device = station.serial.device(port);
      if (device.openings.empty() && device.pulses.empty()) continue;
      activity += "COM" + std::to_string(port) + ": " + std::to_string(device.openings.size()) + " opened, " +
                  std::to_string(device.sent.size()) + " bytes, " + std::to_string(device.pulses.size()) +
                  " pulses; ";
    }
    return activity;
  }
  // A reference into the fake file's bytes: a test can damage the file through it, and must copy
  // it to compare before and after.
  std::string& File() { return station.files.Bytes("C:Qd2.Mas"); }
};

// Port 1 is the printer and port n is COM n-1. The empty code of COM4 is listed as "None or
// External".
TEST_F(StationTestScreens, TheDeviceMenuShowsThisStationsPorts) {
  RunUntilWaiting("");
  EXPECT_EQ(Shown(9, 25), Golden({
                              "                      ┌──────────────────────────────┐",
                              "                      │Station #2                    │",
                              "                      ├──────────────────────────────┤",
                              "                      │1  PRINTER: IBM Printer/80    │",
                              "                      │2     COM1: Tag Printer       │",
                              "                      │3     COM2: Cash Drawer       │",
                              "                      │4     COM3: Standard Printer  │",
                              "                      │5     COM4: None or External  │",
                              "                      └──────────────────────────────┘",
                              "",
                              "",
                              "",
                              "",
                              "                                     <Esc>",
                              "",
                              "",
                              "Select Device To Test                                          Stn: 2   9:30 AM_",
                          }));
  // The bar starts on the first port although no port has been tested yet and last_port_ is still
  // 0.
  EXPECT_EQ(PortUnderBar(), 1);
}

// The scripts stop after the port's key, before "-" is struck. Port 5 has no device, so it gets a
// message and waits for Esc instead of showing a ready prompt.
TEST_F(StationTestScreens, EachTestStartsFromItsReadyPrompt) {
  const struct {
    std::string port_key;
    std::string message;
    std::string prompt;
  } cases[] = {
      {"1", "                                     <Esc>",
       "Ready Printer with Paper...Press <->   _                       Stn: 2   9:30 AM"},
      {"2", "                                 <Esc>=Cancel",
       "Ready Tag Printer...Press <-> _                                Stn: 2   9:30 AM"},
      {"3", "                                 <Esc>=Cancel",
       "Ready Cash Drawer...Press <->   _                              Stn: 2   9:30 AM"},
      {"5", "                            * No Device Assigned *", "Press  <Esc>   _"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.port_key);
    RunUntilWaiting(c.port_key);
    EXPECT_EQ(Shown(22, 22), Golden({c.message}));
    EXPECT_EQ(Shown(25, 25), Golden({c.prompt}));
    EXPECT_EQ(Activity(), "") << "nothing before the key";
  }
}

// The first key picks the port, "-" starts its test and the last Esc leaves the menu. The tag
// printer's 432 bytes are 16 fields of 27: one set-up line and 3 tags of 5 lines, each padded to
// 25 characters and ended by CR LF.
TEST_F(StationTestScreens, KeyScripts) {
  const struct {
    StationDevicesRecord devices;
    std::string script;
    std::string activity;
  } cases[] = {
      {kStation2, "{ESC}", ""},
      {kStation2, "1-{ESC}", "1 job; "},
      {kStation2, "1{ESC}{ESC}", ""},  // Esc at a ready prompt sends nothing
      {kStation2, "2-{ESC}", "COM1: 1 opened, 432 bytes, 0 pulses; "},
      {kStation2, "2{ESC}{ESC}", ""},
      {kStation2, "3-{ESC}", "COM2: 1 opened, 0 bytes, 1 pulses; "},
      {kStation2, "3{ESC}{ESC}", ""},
      {kStation2, "4{ESC}", ""},  // a printer code on a COM port: nothing
      {kStation2, "5{ESC}{ESC}", ""},  // no device: Esc back to the menu
      {kStation2, "1-2-3-{ESC}", "1 job; COM1: 1 opened, 432 bytes, 0 pulses; COM2: 1 opened, 0 bytes, 1 pulses; "},
      {kConveyors, "27{ENTER}8{ENTER}{ESC}{ESC}", "COM1: 2 opened, 28 bytes, 0 pulses; "},
      {kConveyors, "37{ENTER}{ESC}{ESC}", "COM2: 1 opened, 6 bytes, 0 pulses; "},
      {kConveyors, "47{ENTER}{ESC}{ESC}", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // The cases share one fixture, so jobs, ports and the file are reset here; otherwise the
    // activity of earlier scripts would be counted again.
    station.printer.jobs.clear();
    station.serial = platform::FakeSerialPorts();
    station.files.Remove("C:Qd2.Mas");
    Install(station, c.devices);
    const std::string before = File();
    RunToEnd(c.script);
    EXPECT_EQ(Activity(), c.activity);
    EXPECT_EQ(File(), before) << "the test writes nothing";
  }
}

// The port is remembered before its test runs, so the bar returns to it after a cancelled test, a
// port without a device or a code that tests nothing, as well as after a completed one.
TEST_F(StationTestScreens, AfterATestTheBarIsBackOnItsPort) {
  for (auto [script, port] : {std::pair{"3-", 3}, {"2{ESC}", 2}, {"5{ESC}", 5}, {"4", 4}, {"3-4", 4}}) {
    SCOPED_TRACE(script);
    RunUntilWaiting(script);
    EXPECT_EQ(Shown(25, 25),
              Golden({"Select Device To Test                                          Stn: 2   9:30 AM_"}));
    EXPECT_EQ(PortUnderBar(), port);
  }
}

TEST_F(StationTestScreens, ThePageIsForThePrinterTheStationRecordNamesNow) {
  ctx.system.text[8] = "130000000000";  // as the program started, before a new printer was assigned
  station.printer.delivery = {"PRINT/JOB0001.PRN"};
  RunUntilWaiting("1-");
  // The stale codes have been replaced by those of the station's record, two characters for each
  // device: 9 becomes "09" and the empty COM4 becomes "00".
  EXPECT_EQ(ctx.system.text[8], "09122013" "00X7");
  ASSERT_EQ(station.printer.jobs.size(), 1u);
  EXPECT_EQ(Readable(station.printer.jobs[0]), Readable(ExpectedPage(9, "A  IBM Printer/80   ", ControlTextsOf(9))));
  // The delivery note takes the place of the menu's usual bar text for one showing; Run sets the
  // usual text back as soon as it has shown the note.
  EXPECT_EQ(Shown(22, 22), Golden({"                     Printed to PRINT/JOB0001.PRN   <Esc>"}));
}

TEST_F(StationTestScreens, APageThatAPrinterCommandTookSaysSo) {
  station.printer.delivery = {"", true};
  RunUntilWaiting("1-");
  EXPECT_EQ(Shown(22, 22), Golden({"                      Sent to the printer command   <Esc>"}));
}

TEST_F(StationTestScreens, SampleTagsGoToTheTagPrinterAt9600EightBitsNoParity) {
  RunToEnd("2-{ESC}");
  const auto& device = station.serial.device(1);
  const std::vector<platform::LineSettings> eight_bits{{9600, 8, 1, platform::Parity::kNone}};
  // Comparing the whole list also proves that the port was opened just once for all three tags.
  EXPECT_EQ(device.openings, eight_bits);
  const std::string field_end = "\r\n";
  // Control bytes and line feeds count toward the 25 characters. The text must not be longer than
  // that, because the unsigned subtraction would wrap; the longest here has 20.
  auto in_field = [&](const std::string& text) { return text + std::string(25 - text.size(), ' ') + field_end; };
  // The literal is split after \x1b because a hex escape takes in all the hex digits that follow,
  // and the "8" would become part of it.
  std::string tag = in_field("\n\n\n\n\n\x0e   3") + in_field("\x0e 123456") + in_field("\x1b" "8Last Name, First") +
                    in_field("\n\x1b" "8MON  99/99/99  AM") + in_field("\x10\x1bZ");
  const std::string expected =
      in_field("\x1bR\x1e\x10\x12\x12\x12\x12\x12\x12\x12\x12\x12\x12\x12\x12\x12\x12\x12\x12") + tag + tag + tag;
  EXPECT_EQ(Readable(device.sent), Readable(expected));
  EXPECT_EQ(Shown(22, 22), Golden({"                                     <Esc>"}));
}

TEST_F(StationTestScreens, TheCashDrawerOpensByOnePulse) {
  RunToEnd("3-{ESC}");
  EXPECT_EQ(station.serial.device(2).pulses, std::vector{platform::kCashDrawerPulse});
  EXPECT_EQ(station.serial.device(2).sent, "");
}

TEST_F(StationTestScreens, ADeviceThatFailsIsNamedAndTheMenuComesBack) {
  const struct {
    std::string port_key;
    std::function<void(FakeStation&)> fault;
    std::string message;
  } cases[] = {
      {"2", [](FakeStation& s) { s.serial.device(1).refusal = "COM1 (/dev/ttyS0): cannot open: No such file or directory"; },
       "           COM1 (/dev/ttyS0): cannot open: No such file or directory"},
      {"3", [](FakeStation& s) { s.serial.device(2).modem_lines = false; },
       "             COM2 (fake) has no modem lines to open a cash drawer"},
      {"1", [](FakeStation& s) { s.printer.refusal = "Printer /dev/lp0: Permission denied"; },
       "                      Printer /dev/lp0: Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.port_key);
    // Faults are planted in the fake devices, so both the ports and the printer's refusal are
    // reset before the next one is set.
    station.serial = platform::FakeSerialPorts();
    station.printer.refusal.clear();
    c.fault(station);
    RunUntilWaiting(c.port_key + "-");
    EXPECT_EQ(Shown(22, 22), Golden({c.message}));
    EXPECT_EQ(Shown(25, 25), Golden({"Press  <Esc>   _"}));
    // The script is played again from the start with the fault still in place, this time with an
    // Esc to dismiss the error. The bar shows the plain "<Esc>" because the error leaves the test
    // before any delivery note is stored.
    RunUntilWaiting(c.port_key + "-{ESC}");
    EXPECT_EQ(Shown(22, 25), Golden({"                                     <Esc>", "", "",
                                     "Select Device To Test                                          Stn: 2   9:30 AM_"}));
    EXPECT_EQ(PortUnderBar(), std::stoi(c.port_key));
    EXPECT_TRUE(station.printer.jobs.empty());
    EXPECT_EQ(station.serial.device(1).sent + station.serial.device(2).sent, "");
  }
}

TEST_F(StationTestScreens, ADamagedStationRecordIsNamedAndTheLockReleased) {
  // The count comes first and station 1 second, so station 2 is the third record and starts at
  // twice the record length. Reading it fails while StationTest is being constructed, before any
  // menu, so the single Esc answers the error message. TestStation's explicit Release is skipped
  // on this path.
  File()[2 * kStationRecordLength] = 70;  // station 2's first item runs past its record
  RunToEnd("{ESC}");
  EXPECT_EQ(Shown(22, 22), Golden({"      Damaged record 3 of Qd2.Mas: a text runs past the record at byte 1"}));
}

TEST(TwoStations, TheTestAndTheAssignmentExcludeEachOther) {
  // Each fake station has files of its own; the shared lock table is what lets them exclude each
  // other.
  platform::LockTable locks;
  FakeStation other({}, &locks);
  Install(other, kStation2);

  {  // another station assigns devices: this one is told and tests nothing
    FakeStation here({}, &locks);
    Install(here, kStation2);
    PeripheralFileLock assigning(other.context);
    ASSERT_TRUE(assigning.held());
    here.keyboard.Type("{ESC}");
    TestStation(here.context);
    EXPECT_EQ(test::ScreenRows(here.terminal.shown, 25, 25), Golden({"  * Peripheral File Locked * ...Press <Esc>   _"}));
    EXPECT_EQ(test::ScreenRows(here.terminal.shown, 12, 12), Golden({""})) << "no port list";
    EXPECT_TRUE(here.locks.Logged().empty());
    // The Esc was used up by the pause that reports the lock, so TestStation returned without
    // asking for anything more.
    EXPECT_TRUE(here.keyboard.Empty());
  }

  // While this station tests, the other cannot assign.
  FakeStation here({}, &locks);
  Install(here, kStation2);
  // The callback runs while TestStation waits for a key and so still holds the lock. The other
  // station's assignment is refused there, and its own Esc dismisses the message.
  platform::MeanwhileKeyboard keyboard("{ESC}", 0, [&] {
    other.keyboard.Type("{ESC}");
    AssignStationDevices(other.context);
  });
  // The special keyboard needs a context of its own, which must be given the station's identity
  // and key tables that Install put into here.context.
  Context ctx(here.ServicesWith(keyboard));
  ctx.system = here.context.system;
  ctx.input.key_tables = here.context.input.key_tables;
  TestStation(ctx);
  EXPECT_EQ(test::ScreenRows(other.terminal.shown, 25, 25), Golden({"  * Peripheral File Locked * ...Press <Esc>   _"}));
  EXPECT_TRUE(here.locks.Logged().empty());

  // The same call now reaches the station selection, which shows that the earlier refusal came
  // from the lock held by the running test.
  other.keyboard.Type("{ESC}");
  AssignStationDevices(other.context);
  EXPECT_EQ(test::ScreenRows(other.terminal.shown, 25, 25),
            Golden({"Select Station To Assign                                       Stn: 2   9:30 AM_"}))
      << "once the test has ended";
}

}  // namespace
}  // namespace qor
