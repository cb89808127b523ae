// The station test of QUTIL on the devices of a station, played by
// qor-device-sim on pseudo-terminals: the wand uploads, the tag printer
// and the conveyor controller receive, the printer test page goes to the
// printer and its bar code scans.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "base/record.h"
#include "tests/e2e/device_simulator.h"
#include "tests/e2e/tmux_session.h"

namespace qor::e2e {
namespace {

using namespace std::chrono_literals;

// A capture simulator's two files in the installation directory.
struct Captured {
  std::string bytes, settings;
};

// Waits until the file holds at least `size` bytes; what it holds then.
std::string AwaitFile(const std::string& path, std::size_t size) {
  // The simulator is a process of its own and may write later than the screen changes, hence the
  // polling. After five seconds the last content read is returned, short or empty, and the
  // caller's comparison reports it.
  std::string content;
  for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
    // The file may not have been created yet, so it is looked for before it is read. More bytes
    // than asked for also end the wait, and the caller's comparison then shows the surplus.
    if (std::filesystem::exists(path) && (content = ReadFile(path)).size() >= size) break;
    std::this_thread::sleep_for(20ms);
  }
  return content;
}

// A text sent by the station test: blank-padded to the field width, then
// CR LF.
std::string SerialLine(std::string text, std::size_t width) {
  // resize also cuts a text longer than the width, so an expected text must fit its field.
  text.resize(width, ' ');
  return text + "\r\n";
}

// GoogleTest builds a new fixture, and so a new installation, for each test. AssignDevices has to
// come before StartUtilities, so that the program finds the codes in the file. A simulator is
// created before the session because its path goes into the session's settings; being declared
// first, it also outlives the session.
class DevicesEndToEnd : public ::testing::Test {
 protected:
  DevicesEndToEnd() { shop_.FakeProgram("QMENU"); }

  // The devices of station 1: the printer port's code, then COM1 to COM4.
  void AssignDevices(const std::vector<std::string>& codes) {
    std::string stations = ReadFile(shop_.File("Qd2.Mas"));
    // Records are 64 bytes and station 1 has record 2, which starts at (2 - 1) * 64 = 64. The
    // replacement below therefore swaps bytes 64 to 127 and leaves the records around them alone.
    RecordWriter station("Qd2.Mas", 2, 64);
    for (const std::string& code : codes) station.Text(code);
    station.Text("");
    stations.replace(64, 64, station.Bytes());
    WriteFile(shop_.File("Qd2.Mas"), stations);
  }

  // QUTIL on the "Station Devices" menu.
  TmuxSession StartUtilities(const std::map<std::string, std::string>& settings) {
    shop_.WriteHandOver(1, 6, 1);
    return shop_.Start("QUTIL", settings);
  }

  // "Test this Station", to its device menu.
  static void OpenDeviceMenu(TmuxSession& session) {
    // A failed ASSERT in a helper returns from the helper alone; the test body goes on with its
    // next statement.
    ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
    session.Type("2");
    ASSERT_TRUE(session.WaitFor("Select Device To Test")) << session.ScreenText();
  }

  // From the device menu back to the menu program.
  static void Leave(TmuxSession& session) {
    // The device menu must be showing when this is called. The wait between the two Escapes makes
    // sure that the second one meets the outer menu.
    ASSERT_TRUE(session.WaitFor("Select Device To Test")) << session.ScreenText();
    session.Key("Escape");
    ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
    session.Key("Escape");
    EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  }

  ScratchInstallation shop_;
};

TEST_F(DevicesEndToEnd, WandUploadShowsAndPrintsTheScans) {
  // The place of a code in this list is also its number in the device menu: 1 is the printer, 2 to
  // 5 are COM1 to COM4. Code 21 on COM1 is therefore tested with "2" below.
  AssignDevices({"9", "21", "0", "0", "0"});
  DeviceSimulator wand({"wand", "0012", "1234567K", "0013", "7654321M"});
  const std::string printer = shop_.File("printer.out");
  TmuxSession session = StartUtilities({{"QOR_COM1", wand.path()}, {"QOR_PRINTER", printer}});
  OpenDeviceMenu(session);
  session.Type("2");
  ASSERT_TRUE(session.WaitFor("Select Scanning Sequence")) << session.ScreenText();
  session.Type("1");
  ASSERT_TRUE(session.WaitFor("Press <+> Wait For Wand")) << session.ScreenText();
  session.Type("+");
  ASSERT_TRUE(session.WaitFor("No More Tickets...Press <Enter>")) << session.ScreenText();
  const std::string results = session.ScreenText();
  // The wand sent 0012 and 1234567K: the number loses its leading zeros, the ticket is its first
  // six digits, and the department is one more than the seventh, 7 giving Dept 8. The second scan
  // agrees, with 765432 and a seventh digit of 1 giving Dept 2.
  EXPECT_NE(results.find("   1:     12    123456   Dept 8"), std::string::npos) << results;
  EXPECT_NE(results.find("   2:     13    765432   Dept 2"), std::string::npos) << results;
  session.Key("Enter");
  ASSERT_TRUE(session.WaitFor("Total Scans=  2          Error Scans=  0")) << session.ScreenText();
  session.Type("2");
  ASSERT_TRUE(session.WaitFor("Ready Printer With Paper...Press <->")) << session.ScreenText();
  session.Type("-");
  ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
  session.Key("Escape");
  ASSERT_TRUE(session.WaitFor("Press <+> Wait For Wand")) << session.ScreenText();
  session.Key("Escape");
  Leave(session);

  // Leave has waited for the program to end, so the print file can be read without polling.
  const std::string printed = ReadFile(printer);
  const std::string no_error(20, ' ');  // the rest of the department and the error field
  // The CR LF at both ends makes this a match of a whole printed line; a text in the error field
  // would break it. The printed columns are narrower than those on the screen.
  EXPECT_NE(printed.find("\r\n  1:     12   123456   Dept 8" + no_error + "\r\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("\r\n  2:     13   765432   Dept 2" + no_error + "\r\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("\r\nTOTAL SCANS         2\r\nERROR SCANS IGNORED 0\r\n"), std::string::npos) << printed;
}

TEST_F(DevicesEndToEnd, ConveyorSlotSendsItsCommand) {
  AssignDevices({"9", "0", "23", "0", "0"});
  const std::string bytes = shop_.File("conveyor.out"), settings = shop_.File("conveyor.line");
  DeviceSimulator conveyor({"capture", "--output", bytes, "--settings", settings});
  TmuxSession session = StartUtilities({{"QOR_COM2", conveyor.path()}});
  OpenDeviceMenu(session);
  session.Type("3");
  ASSERT_TRUE(session.WaitFor("Enter Slot #")) << session.ScreenText();
  session.Type("7");
  session.Key("Enter");
  ASSERT_TRUE(session.WaitFor("Selected Conveyor = 1      Selected Slot = 0007")) << session.ScreenText();
  // The literal is split after \x04 because a hex escape takes in all hex digits that follow, here
  // the 11. The command is exactly 12 characters, so no blanks are added, and 14 bytes arrive with
  // the CR LF. The 7 typed as the slot is sent as 0007.
  const std::string command = SerialLine("\x04" "11s\x02G0007A\x03", 12);
  EXPECT_EQ(AwaitFile(bytes, command.size()), command);
  // A pseudo-terminal keeps the rate and the stop bits, not the parity.
  EXPECT_EQ(AwaitFile(settings, 1), "line: 4800 8N1\n");
  ASSERT_TRUE(session.WaitFor("Enter Slot #")) << session.ScreenText();
  session.Key("Escape");
  Leave(session);
}

TEST_F(DevicesEndToEnd, TagPrinterReceivesThreeTags) {
  AssignDevices({"9", "0", "0", "12", "0"});
  const std::string bytes = shop_.File("tags.out"), settings = shop_.File("tags.line");
  DeviceSimulator tags({"capture", "--output", bytes, "--settings", settings});
  TmuxSession session = StartUtilities({{"QOR_COM3", tags.path()}});
  OpenDeviceMenu(session);
  session.Type("4");
  ASSERT_TRUE(session.WaitFor("Ready Tag Printer...Press <->")) << session.ScreenText();
  session.Type("-");

  // One set-up line comes first, then five lines for each of three tags. That makes 16 lines of 25
  // characters plus CR LF, 432 bytes in all, which AwaitFile waits for.
  std::string expected = SerialLine("\x1bR\x1e\x10" + std::string(16, '\x12'), 25);
  for (int tag = 0; tag < 3; ++tag) {
    expected += SerialLine(std::string(5, '\n') + "\x0e   3", 25);
    expected += SerialLine("\x0e 123456", 25);
    // Split for the same reason as the conveyor command: the 8 would otherwise become part of the
    // escape.
    expected += SerialLine("\x1b" "8Last Name, First", 25);
    expected += SerialLine("\n\x1b" "8MON  99/99/99  AM", 25);
    expected += SerialLine("\x10\x1bZ", 25);
  }
  EXPECT_EQ(AwaitFile(bytes, expected.size()), expected);
  EXPECT_EQ(AwaitFile(settings, 1), "line: 9600 8N1\n");
  Leave(session);
}

TEST_F(DevicesEndToEnd, PrinterTestPageBarCodeScans) {
  AssignDevices({"9", "0", "0", "0", "0"});
  const std::string printer = shop_.File("printer.out");
  TmuxSession session = StartUtilities({{"QOR_PRINTER", printer}});
  OpenDeviceMenu(session);
  session.Type("1");
  ASSERT_TRUE(session.WaitFor("Ready Printer with Paper...Press <->")) << session.ScreenText();
  session.Type("-");
  Leave(session);

  const std::string job = ReadFile(printer);
  EXPECT_NE(job.find("PRINTER: "), std::string::npos) << job;
  EXPECT_EQ(job.substr(job.size() - 3), "\f\r\n");
  const std::string pdf = shop_.File("page.pdf"), png = shop_.File("page");
  // The bar code is checked by reading it back: the print file becomes a PDF, the PDF an image,
  // and zbarimg decodes the image. The printer type 9 has to agree with the code assigned above,
  // as the job was made for that printer.
  CommandResult preview = RunCommand(BinDirectory() + "/qor-print-preview --printer 9 " + ShellQuoted(printer) + " " +
                                     ShellQuoted(pdf));
  ASSERT_EQ(preview.status, 0) << preview.output;
  // With -singlefile pdftoppm adds .png to the name but no page number, which is why the scan
  // below opens page.png.
  CommandResult image = RunCommand("pdftoppm -r 200 -png -singlefile " + ShellQuoted(pdf) + " " + ShellQuoted(png));
  ASSERT_EQ(image.status, 0) << image.output;
  CommandResult scanned = RunCommand("zbarimg --nodbus --raw -q " + ShellQuoted(png + ".png"));
  // With --raw only the decoded data is printed, one line per code, so a second code on the page
  // would fail the comparison as well.
  EXPECT_EQ(scanned.output, "9999991A\n");
}

TEST_F(DevicesEndToEnd, PortThatCannotBeOpenedIsNamedAndTheMenuComesBack) {
  AssignDevices({"9", "0", "12", "0", "0"});
  TmuxSession session = StartUtilities({{"QOR_COM2", "/nonexistent"}});
  OpenDeviceMenu(session);
  session.Type("3");
  ASSERT_TRUE(session.WaitFor("Ready Tag Printer...Press <->")) << session.ScreenText();
  session.Type("-");
  // The port's name, its path and the system's error text are all expected, and only after the
  // ready prompt has been answered.
  ASSERT_TRUE(session.WaitFor("COM2 (/nonexistent) cannot be opened: No such file or directory"))
      << session.ScreenText();
  session.Key("Escape");
  Leave(session);
}

// The simulator's terminal opens like a serial port but has no modem control lines, so the drawer
// test must end in a message and return to the menu.
TEST_F(DevicesEndToEnd, CashDrawerOnAPseudoTerminalHasNoModemLines) {
  AssignDevices({"9", "0", "0", "0", "20"});
  DeviceSimulator drawer({"capture", "--output", shop_.File("drawer.out"), "--settings", shop_.File("drawer.line")});
  TmuxSession session = StartUtilities({{"QOR_COM4", drawer.path()}});
  OpenDeviceMenu(session);
  session.Type("5");
  ASSERT_TRUE(session.WaitFor("Ready Cash Drawer...Press <->")) << session.ScreenText();
  session.Type("-");
  ASSERT_TRUE(session.WaitFor("has no modem lines to open a cash drawer")) << session.ScreenText();
  // The terminal's path differs from run to run, so this part of the message is built from the
  // simulator's own path.
  EXPECT_TRUE(session.WaitFor("COM4 (" + drawer.path())) << session.ScreenText();
  session.Key("Escape");
  Leave(session);
}

}  // namespace
}  // namespace qor::e2e
