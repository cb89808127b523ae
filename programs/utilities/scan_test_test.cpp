/*
 * Drives the wand test from its first screen with scripted keys and a fake serial port that holds
 * a ready-made transmission, then compares screen rows, colours and printed bytes with what is
 * expected. A run starts the whole dialogue anew and either ends or stops where the keys run out,
 * so a test that looks at several stages repeats the keys up to each of them, with a new keyboard
 * and a refilled wand. One test puts a pseudo-terminal behind the real port code, to show that a
 * second reception works after the first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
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

// Used both for the port handed to ScanTest and for the fake device that is filled; the two must
// match or the test would wait on a silent port.
constexpr int kWandPort = 2;

// A Datawand I transmission of these records.
std::string Transmission(const std::vector<std::string>& records) {
  // A start byte and a header line open the transmission, and each record ends in a carriage
  // return. The escape \x02 stops before the I, which is no hexadecimal digit.
  std::string bytes = "\x02IDATAWAND\r";
  for (const std::string& record : records) bytes += record + "\r";
  // The end byte is what makes a transmission complete. With no records this still gives a valid
  // one that holds no scans.
  return bytes + "\x03";
}

// `count` tickets 100001 to 1000nn, department digit 1, letter A.
std::vector<std::string> Tickets(int count) {
  std::vector<std::string> tickets;
  // The digit after the six of the ticket is the department less one, so "1000011A" is listed as
  // ticket 100001 in Dept 2.
  for (int i = 1; i <= count; ++i) tickets.push_back(std::to_string(100000 + i) + "1A");
  return tickets;
}

// Adds to the general screen fixture what this dialogue needs, and gives the tests short forms for
// running it and for reaching the wand's device.
class ScanTestScreens : public test::ScreenTest {
 protected:
  ScanTestScreens() {
    // Without key tables the input fields could not tell which keys they accept.
    test::LoadDefaultKeyTables(station);
    ctx.system.station = StationNumber{1};
    // A fixed date, since the printed heading contains it and is compared character by character.
    ctx.system.start_date = "01/15/26";
    ClearFrom(ctx, 1, 1);
  }

  void Run() { ScanTest(ctx, platform::SerialPortNumber(kWandPort)); }
  // This hides the inherited function of the same name, which is why the call inside has to name
  // ScreenTest.
  void RunUntilWaiting(const std::string& script) { ScreenTest::RunUntilWaiting(script, [&] { Run(); }); }
  void RunToEnd(const std::string& script) { ScreenTest::RunToEnd(script, [&] { Run(); }); }
  // A reference, so that assigning {} clears everything the device has gathered and setting a
  // member takes effect on the next opening.
  platform::FakeSerialPorts::Device& Wand() { return station.serial.device(kWandPort); }
};

// In sequence 1 the records are taken in pairs of bin and ticket, so six records make three
// results. The pair of "12A" and "1" is the faulty one, reported for its bin.
const std::vector<std::string> kTwoGoodOneBad = {"0012", "1234567K", "0013", "7654321M", "12A", "1"};

TEST_F(ScanTestScreens, SequenceScreen) {
  RunUntilWaiting("");
  EXPECT_EQ(Shown(2, 25), Golden({
                              "", "", "",
                              "           ╔═══════════════════════════════════════════════════════╗",
                              "           ║                                                       ║",
                              "           ║            1  Bin, Ticket, Bin, Ticket, etc...        ║",
                              "           ║                                                       ║",
                              "           ║            2  Ticket, Ticket, Ticket, etc...          ║",
                              "           ║                                                       ║",
                              "           ╚═══════════════════════════════════════════════════════╝",
                              "", "", "", "", "", "", "", "", "", "",
                              "                                 <Esc>=Cancel",
                              "",
                              "",
                              "Select Scanning Sequence _                                     Stn: 1   9:30 AM",
                          }));
}

// The 2 is taken without Enter. The location is asked for before the instructions, because it
// applies to every ticket of the transmissions that follow.
TEST_F(ScanTestScreens, SequenceTwoAsksForTheCommonLocation) {
  RunUntilWaiting("2");
  EXPECT_EQ(Shown(22, 25), Golden({
                               "           Common Assignment For All Tickets Scanned     <Esc>=Abort",
                               "",
                               "",
                               "Enter Location ______                                          Stn: 1   9:30 AM",
                           }));
}

TEST_F(ScanTestScreens, InstructionScreenNamesTheSequence) {
  RunUntilWaiting("1");
  EXPECT_EQ(Shown(2, 25), Golden({
                              "", "",
                              "╔══════════════════════════════════════════════════════════════════════════════╗",
                              "║                           COMMAND CARD INSTRUCTIONS                          ║",
                              "╠══════════════════════════════════════════════════════════════════════════════╣",
                              "║                                                                              ║",
                              "║                 TO BEGIN SCANNING: Scan (Clear-All-Data) Twice               ║",
                              "║                                                                              ║",
                              "║                 SCANNING SEQUENCE: Bin, Ticket, Bin, Ticket, etc...          ║",
                              "║                                                                              ║",
                              "║                 TO END SCANNING  : Scan (Transmit Direct) once               ║",
                              "║                                                                              ║",
                              "║                           Scan 50 Tickets Maximum                            ║",
                              "║                                                                              ║",
                              "╚══════════════════════════════════════════════════════════════════════════════╝",
                              "", "", "", "", "",
                              "                                     <Esc>",
                              "",
                              "",
                              "Press <+> Wait For Wand  _                                     Stn: 1   9:30 AM",
                          }));
  // The line starts at column 18 and is 53 characters long with its outer blanks, 20 for the label
  // and 33 for the sequence. That leaves 17 columns before it and 10 after it, frame included.
  EXPECT_EQ(station.terminal.shown.RowAttributes(10), Runs({{0x02, 17}, {0x70, 53}, {0x02, 10}}));
  station.keyboard = platform::ScriptedKeyboard();
  // Sequence 2 needs a location before the instructions appear, so the script supplies an x and
  // Enter.
  RunUntilWaiting("2x{ENTER}");
  EXPECT_EQ(Shown(10, 10),
            Golden({"║                 SCANNING SEQUENCE: Ticket, Ticket, Ticket, etc...            ║"}));
}

// No transmission is waiting, so the run stops in the reception itself. The message has to be on
// the terminal by then, although no input field has been reached that would show it.
TEST_F(ScanTestScreens, TheWandWaitSaysSoAndEscGivesItUp) {
  RunUntilWaiting("1+");
  EXPECT_EQ(Shown(22, 25), Golden({
                               "          Insert Wand ...   If using a Datawand I, Press Scan Trigger",
                               "",
                               "",
                               "Waiting For The Wand...Press <Esc> To Give Up                  Stn: 1   9:30 AM",
                           }));
  // One entry in the list also proves that the port was opened just once for the wait.
  EXPECT_EQ(Wand().openings, std::vector<platform::LineSettings>{platform::kWandLine});
  // Keys other than Esc are dropped; Esc brings the instruction screen back.
  station.keyboard = platform::ScriptedKeyboard();
  // Giving up the wait leads back to the instructions of the same sequence, not to the choice of
  // sequence and not out of the test.
  RunUntilWaiting("1+x{ENTER}{ESC}");
  EXPECT_EQ(Shown(25, 25), Golden({"Press <+> Wait For Wand  _                                     Stn: 1   9:30 AM"}));
}

// Where each script leaves the test, from the first screen.
TEST_F(ScanTestScreens, EscAndWrongAnswersLeadWhereTheyShould) {
  const std::string sequence = "Select Scanning Sequence _                                     Stn: 1   9:30 AM";
  const std::string plus = "Press <+> Wait For Wand  _                                     Stn: 1   9:30 AM";
  const std::string menu = "Select Option  _                                               Stn: 1   9:30 AM";
  // Esc means different things by place: at the location it goes back to the choice of sequence,
  // at the wand prompt it ends the test. "1+{ENTER}{ESC}{ESC}" passes through the list, the menu
  // and the wand prompt, and ends there.
  struct Case {
    const char* keys;
    std::string incoming;
    std::string prompt;  // row 25 where the test waits; empty: it has ended
  } cases[] = {
      {"{ESC}", "", ""},
      {"3", "", sequence},
      {"2{ESC}", "", sequence},
      {"1{ESC}", "", ""},
      {"1x{ENTER}", "", plus},                                        // only <+> goes on
      {"1+{ENTER}", Transmission({"0012", "1234567"}), plus},          // every result an error: scan again
      {"1+{ENTER}", Transmission({}), plus},                           // nothing scanned
      {"1+{ENTER}", Transmission(kTwoGoodOneBad), menu},
      {"1+{ENTER}3", Transmission(kTwoGoodOneBad), menu},              // not an option: asked again
      {"1+{ENTER}{ESC}", Transmission(kTwoGoodOneBad), plus},          // retransmit
      {"1+{ENTER}{ESC}{ESC}", Transmission(kTwoGoodOneBad), ""},
      {"1+{ENTER}2{ESC}", Transmission(kTwoGoodOneBad), menu},         // printer not ready
  };
  for (const Case& c : cases) {
    station.keyboard = platform::ScriptedKeyboard();
    // Bytes that a case left unread would otherwise be received by the next one.
    Wand() = {};
    Wand().incoming = c.incoming;
    ClearFrom(ctx, 1, 1);
    // An empty prompt selects the helper that expects the dialogue to return; the others expect it
    // to be waiting for a key.
    if (c.prompt.empty()) {
      RunToEnd(c.keys);
    } else {
      RunUntilWaiting(c.keys);
      EXPECT_EQ(Shown(25, 25), Golden({c.prompt})) << c.keys;
    }
    // Holds for the last case as well: Esc at the printer prompt returns before a print job is
    // created.
    EXPECT_TRUE(station.printer.jobs.empty()) << c.keys;
  }
}

// The real ports, on a pseudo-terminal for the wand: as soon as the port
// is opened for a reception, the wand sends its next transmission.
class WandOnAPseudoTerminal : public platform::SerialPorts {
 public:
  // Four port names are given and the second is the pseudo-terminal, in line with kWandPort being
  // 2.
  explicit WandOnAPseudoTerminal(std::vector<std::string> transmissions)
      : transmissions_(std::move(transmissions)), ports_({"", wand_.path(), "", ""}) {}
  // The real port is opened first and the wand sends after that, so the bytes arrive on a line
  // that is already set up.
  std::unique_ptr<platform::SerialPort> Open(platform::SerialPortNumber port,
                                             const platform::LineSettings& line) override {
    std::unique_ptr<platform::SerialPort> open = ports_.Open(port, line);
    // Once the transmissions are used up a further opening gets a silent port, which a test would
    // see as a wait.
    if (sent_ < transmissions_.size()) {
      EXPECT_TRUE(wand_.Send(transmissions_[sent_++]));
    }
    return open;
  }
  std::string Describe(platform::SerialPortNumber port) const override { return ports_.Describe(port); }

 private:
  // Must stay declared before ports_: members are initialised in the order of declaration, and
  // ports_ is built from this one's path.
  platform::PseudoTerminalPair wand_;
  std::vector<std::string> transmissions_;
  std::size_t sent_ = 0;
  platform::DeviceSerialPorts ports_;
};

TEST_F(ScanTestScreens, TwoTransmissionsInARowOnAPseudoTerminal) {
  WandOnAPseudoTerminal wand({Transmission({"0012", "1234567K"}), Transmission({"0014", "2222221B"})});
  // A context of its own is needed because the serial ports are part of the services it is made
  // with; the station's state and key tables are then copied over.
  Context real(station.ServicesWith(wand));
  real.system = ctx.system;
  real.input = ctx.input;
  // Enter leaves the first list, Esc leaves the menu for the wand prompt, and the second + opens
  // the port again.
  station.keyboard.Type("1+{ENTER}{ESC}+");
  // The keys run out at the list of the second transmission, which is where the test wants to
  // look.
  EXPECT_THROW(ScanTest(real, platform::SerialPortNumber(kWandPort)), platform::KeyboardScriptExhausted);
  // Location 14 can only come from the second transmission, and the empty row below shows that
  // nothing of the first was received again or left on the screen.
  EXPECT_EQ(test::ScreenRows(real.screen, 3, 5), Golden({
                                                     "           Loctn    Ticket   Department     Error Scans",
                                                     "       1:     14    222222   Dept 2",
                                                     "",
                                                 }));
}

// The seventh character gives the department plus one: 1234567K is Dept 8 and 7654321M is Dept 2.
// The closing letter is not listed. A faulty scan has no department and shows its reason in the
// last column.
TEST_F(ScanTestScreens, ResultsScreenMarksTheFaultyScans) {
  Wand().incoming = Transmission(kTwoGoodOneBad);
  RunUntilWaiting("1+");
  EXPECT_EQ(Shown(2, 7), Golden({
                             "",
                             "           Loctn    Ticket   Department     Error Scans",
                             "       1:     12    123456   Dept 8",
                             "       2:     13    765432   Dept 2",
                             "       3:    12A                            Bin?    12A",
                             "",
                         }));
  EXPECT_EQ(Shown(22, 25), Golden({"", "", "",
                                   "No More Tickets...Press <Enter>                                Stn: 1   9:30 AM"}));
  // The heading is 52 characters from column 5, which leaves 4 columns before it and 24 after it.
  EXPECT_EQ(station.terminal.shown.RowAttributes(3), Runs({{0x02, 4}, {0x70, 52}, {0x02, 24}}));
  EXPECT_EQ(station.terminal.shown.RowAttributes(4).substr(4, 52), Runs({{0x0F, 52}}));
}

// The menu appears because at least one scan is good. The two blanks before each number are one
// from the label and one put in front of the number.
TEST_F(ScanTestScreens, ResultsMenuCountsScansAndErrors) {
  Wand().incoming = Transmission(kTwoGoodOneBad);
  RunUntilWaiting("1+{ENTER}");
  EXPECT_EQ(Shown(2, 25), Golden({
                              "",
                              "                     ╔════════════════════════════════╗",
                              "                     ║       Scan Results Menu        ║",
                              "                     ╠════════════════════════════════╣",
                              "                     ║                                ║",
                              "                     ║  1  Display Scan Results       ║",
                              "                     ║                                ║",
                              "                     ║  2  Print Scan Results         ║",
                              "                     ║                                ║",
                              "                     ╚════════════════════════════════╝",
                              "", "", "", "", "",
                              "                  Total Scans=  3          Error Scans=  1",
                              "", "", "", "",
                              "                            <Esc>=Retransmit/Abort",
                              "",
                              "",
                              "Select Option  _                                               Stn: 1   9:30 AM",
                          }));
  // 1 shows the results again.
  station.keyboard = platform::ScriptedKeyboard();
  // The run before has consumed the transmission, and this one begins again at the first screen,
  // so the wand is refilled.
  Wand() = {};
  Wand().incoming = Transmission(kTwoGoodOneBad);
  RunUntilWaiting("1+{ENTER}1");
  EXPECT_EQ(Shown(6, 6), Golden({"       3:    12A                            Bin?    12A"}));
  EXPECT_EQ(Shown(25, 25), Golden({"No More Tickets...Press <Enter>                                Stn: 1   9:30 AM"}));
}

// The b12 typed is listed as B12 for both scans, the faulty one too. A ticket without its letter
// is one character short and is placed behind a blank, so its first six characters read " 76543".
TEST_F(ScanTestScreens, SequenceTwoGivesEveryScanTheCommonLocationInUpperCase) {
  Wand().incoming = Transmission({"1234567K", "7654321"});
  RunUntilWaiting("2b12{ENTER}+");
  EXPECT_EQ(Shown(4, 5), Golden({
                             "       1: B12       123456   Dept 8",
                             "       2: B12        76543                  Tk? 7654321",
                         }));
}

// The results fill rows 4 to 18. After the fifteenth the list waits for Esc and starts again at
// row 4, so 31 results take two pauses and leave one line for the last screen. The three runs stop
// at these three places, each with one Esc more.
TEST_F(ScanTestScreens, TheListPausesAfterEveryFifteenResults) {
  Wand().incoming = Transmission(Tickets(31));
  RunUntilWaiting("2b12{ENTER}+");
  EXPECT_EQ(Shown(4, 4), Golden({"       1: B12       100001   Dept 2"}));
  // Row 18 is 4 + 14, the fifteenth result; row 19 is checked to be empty because the list must
  // stop there.
  EXPECT_EQ(Shown(18, 19), Golden({"      15: B12       100015   Dept 2", ""}));
  EXPECT_EQ(Shown(25, 25), Golden({"Press  <Esc>   _"}));
  station.keyboard = platform::ScriptedKeyboard();
  Wand() = {};
  Wand().incoming = Transmission(Tickets(31));
  RunUntilWaiting("2b12{ENTER}+{ESC}");
  EXPECT_EQ(Shown(4, 4), Golden({"      16: B12       100016   Dept 2"}));
  EXPECT_EQ(Shown(18, 19), Golden({"      30: B12       100030   Dept 2", ""}));
  EXPECT_EQ(Shown(25, 25), Golden({"Press  <Esc>   _"}));
  station.keyboard = platform::ScriptedKeyboard();
  Wand() = {};
  Wand().incoming = Transmission(Tickets(31));
  RunUntilWaiting("2b12{ENTER}+{ESC}{ESC}");
  // The empty row after result 31 shows that the fifteen lines of the screen before were cleared.
  EXPECT_EQ(Shown(4, 5), Golden({"      31: B12       100031   Dept 2", ""}));
  EXPECT_EQ(Shown(25, 25), Golden({"No More Tickets...Press <Enter>                                Stn: 1   9:30 AM"}));
}

// The first case begins properly but has no end byte, the second has an end byte without a
// beginning. In both the list is empty and its heading still appears, with the reason in the
// message bar.
TEST_F(ScanTestScreens, ATransmissionWithoutScansSaysWhy) {
  struct Case {
    std::string incoming;
    std::string message;
  } cases[] = {
      {"\x02IH\r0012\r" + std::string(5000, '1'), "Transmission Incomplete - Transmit Again"},
      {"NOISE\x03", "Not A Wand Transmission - Transmit Again"},
  };
  for (const Case& c : cases) {
    station.keyboard = platform::ScriptedKeyboard();
    Wand() = {};
    Wand().incoming = c.incoming;
    RunUntilWaiting("1+");
    EXPECT_EQ(Shown(3, 4), Golden({"           Loctn    Ticket   Department     Error Scans", ""}));
    // The program's texts have a blank at either end, which the case table leaves out. The
    // centring therefore counts two characters more, and the visible text begins one column
    // further right.
    EXPECT_EQ(Shown(22, 22), Golden({Row({{CentreColumn(static_cast<int>(c.message.size()) + 2) + 1, c.message}})}));
    EXPECT_EQ(Shown(25, 25), Golden({"No More Tickets...Press <Enter>                                Stn: 1   9:30 AM"}));
  }
}

// The error is shown instead of escaping from the dialogue, and the port's own text reaches the
// user unchanged.
TEST_F(ScanTestScreens, APortThatCannotBeOpenedIsReportedAndTheTestEnds) {
  Wand().refusal = "COM2 (/dev/ttyS1) cannot be opened: No such file or directory";
  RunUntilWaiting("1+");
  EXPECT_EQ(Shown(22, 25), Golden({
                               "         COM2 (/dev/ttyS1) cannot be opened: No such file or directory",
                               "",
                               "",
                               "Press  <Esc>   _",
                           }));
  station.keyboard = platform::ScriptedKeyboard();
  // Esc only acknowledges the message; the test then ends, without another attempt at the port or
  // a return to the instructions. The refusal set above still applies to this run.
  RunToEnd("1+{ESC}");
}

// A printed result line as the picture lays it out.
std::string PrintedLine(int number, const std::string& location, const std::string& ticket,
                        const std::string& department, const std::string& error) {
  // The line comes to 49 characters, 5 + 6 + 3 + 6 + 3 + 10 + 3 + 13, which fits the buffer with
  // its closing zero. It is formatted without the program's own picture, so a change in that
  // picture is noticed.
  char line[64];
  std::snprintf(line, sizeof line, "%3d: %-6s   %-6s   %-10s   %-13s", number, location.c_str(), ticket.c_str(),
                department.c_str(), error.c_str());
  return line;
}

// The printer controls end no line and so stand in front of the clock on the first page; the
// second page passes none. The title starts at column (49 - 12 + 1) / 2 = 19 and the date at 49 -
// 8 = 41.
std::vector<std::string> PrintedHeading(const std::string& controls) {
  return {controls + " 9:30 AM          SCAN RESULTS          01/15/26",
          "      Loctn   Ticket   Department   Error Scans", std::string(49, '=')};
}

TEST_F(ScanTestScreens, ThirtyOneResultsPrintOnTwoPages) {
  // Readable marks in place of real control sequences, so that the order in which they are sent
  // can be compared as text.
  ctx.printer.form_length22 = "<FL22>";
  ctx.printer.elite = "<ELITE>";
  ctx.printer.pica = "<PICA>";
  std::vector<std::string> tickets = Tickets(31);
  // The last result is made faulty so that the second page has an error line and the two totals
  // differ.
  tickets[30] = "1000311";  // no letter
  Wand().incoming = Transmission(tickets);
  // After the + two Esc pass the pauses at 15 and 30 and Enter leaves the list. Then 2 and -
  // print, one Esc leaves the menu and the last one ends the test at the wand prompt.
  RunToEnd("2b12{ENTER}+{ESC}{ESC}{ENTER}2-{ESC}{ESC}");
  // Stops the test if there is no job, since the lines below read the first one.
  ASSERT_EQ(station.printer.jobs.size(), 1u);

  std::vector<std::string> expected = PrintedHeading("<FL22><ELITE>");
  for (int i = 1; i <= 30; ++i) expected.push_back(PrintedLine(i, "B12", std::to_string(100000 + i), "Dept 2", ""));
  // The page breaks after thirty results, so result 31 is printed below a second heading.
  expected.push_back("<FF>");
  for (const std::string& line : PrintedHeading("")) expected.push_back(line);
  // The ticket without its letter is placed behind a blank, which leaves " 10003" as its first six
  // characters; the department stays empty for a faulty scan.
  expected.push_back(PrintedLine(31, "B12", " 10003", "", "Tk? 1000311"));
  expected.push_back(std::string(49, '='));
  expected.push_back("TOTAL SCANS         31");
  expected.push_back("ERROR SCANS IGNORED 1");
  expected.push_back("<FF>");  // the line reader shows the form feed before the text it follows
  expected.push_back("<PICA>");
  EXPECT_EQ(test::JobLines(station.printer.jobs[0]), expected);
  // The job's bytes: the page break is a form feed and a line end.
  EXPECT_NE(station.printer.jobs[0].find("100030   Dept 2                    \r\n\f\r\n 9:30 AM"), std::string::npos);
  // The printer is set back to its normal type before the last form feed, so the next job doesn't
  // start in the narrow one.
  EXPECT_TRUE(station.printer.jobs[0].ends_with("ERROR SCANS IGNORED 1\r\n<PICA>\f\r\n"));
}

// A refused job must not lose the scans: after Esc the menu is back with the same results, and
// printing can be tried again without another transmission.
TEST_F(ScanTestScreens, APrinterThatRefusesTheJobIsReportedAndTheMenuComesBack) {
  station.printer.refusal = "Printer /dev/lp0 cannot be opened: Permission denied";
  Wand().incoming = Transmission(kTwoGoodOneBad);
  RunUntilWaiting("1+{ENTER}2-");
  EXPECT_EQ(Shown(22, 22), Golden({"             Printer /dev/lp0 cannot be opened: Permission denied"}));
  station.keyboard = platform::ScriptedKeyboard();
  Wand() = {};
  Wand().incoming = Transmission(kTwoGoodOneBad);
  RunUntilWaiting("1+{ENTER}2-{ESC}");
  EXPECT_EQ(Shown(25, 25), Golden({"Select Option  _                                               Stn: 1   9:30 AM"}));
}

TEST_F(ScanTestScreens, TheMenuSaysWhereAPrintedJobWent) {
  // A delivery names either the file that was written or, with an empty name and the flag set, the
  // printer command. The menu puts its own reminder about Esc behind the note.
  const struct {
    platform::Delivery delivery;
    std::string message;
  } cases[] = {
      {{"PRINT/JOB0001.PRN"}, "             Printed to PRINT/JOB0001.PRN   <Esc>=Retransmit/Abort"},
      {{"", true}, "             Sent to the printer command   <Esc>=Retransmit/Abort"},
  };
  for (const auto& c : cases) {
    station.keyboard = platform::ScriptedKeyboard();
    station.printer.delivery = c.delivery;
    Wand() = {};
    Wand().incoming = Transmission(kTwoGoodOneBad);
    // The keys end at the menu, the first place where the note can be seen. It replaces the usual
    // message for one showing of the menu.
    RunUntilWaiting("1+{ENTER}2-");
    EXPECT_EQ(Shown(22, 22), Golden({c.message}));
  }
}

}  // namespace
}  // namespace qor
