/*
 * Checks the device assignment by typing key scripts at a fake station and comparing screen rows,
 * file bytes and logged locks with what is expected. The first tests call the functions for names,
 * headings and the station count directly. Those on the StationDevices fixture install a station
 * file and run the whole job, either until it waits for a key, to look at the screen, or to its
 * end, to look at the file. The last ones run something else from inside a key wait, to show what
 * another station's work does to a job under way.
 */
#include "programs/utilities/station_devices.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <tuple>

#include "base/hex_for_tests.h"
#include "context/fake_station.h"
#include "devices/printer_types.h"
#include "forms/test_support.h"
#include "programs/utilities/utilities.h"
#include "screen/screen.h"

namespace qor {
namespace {

using test::Golden;

// A record as the file keeps it: each text as its length byte and its
// characters, the rest zero bytes.
std::string RecordOf(std::initializer_list<std::string_view> items) {
  // For example "09" and an empty text become 02 30 39 00. Items left out at the end look the same
  // as empty ones, since both are zero bytes.
  std::string bytes;
  for (std::string_view item : items) {
    bytes += static_cast<char>(item.size());
    bytes += item;
  }
  bytes.resize(kStationRecordLength, '\0');
  return bytes;
}

// An installation of `stations` stations, each with the given items.
void Install(Context& ctx, platform::FileSystem& files, int stations, const StationDevicesRecord& devices) {
  // The count goes to two places: the system text, from which the job takes the number of
  // stations, and the first record of the file, which the job must leave as it is.
  ctx.system.text[6] = std::to_string(stations);
  PeripheralFile file(files, platform::Access::kReadWrite);
  file.WriteCount({std::to_string(stations), "BOSS", "AUDIT"});
  for (int s = 1; s <= stations; ++s) file.WriteDevices(StationNumber{s}, devices);
}

// A keyboard that lets something else happen just before the program
// reads key number `at` (counting from 0): another station's job, say.
class KeyboardWithInterlude : public platform::ScriptedKeyboard {
 public:
  platform::KeyStroke WaitKey() override {
    // The count goes up with each key and so equals `at` once at most, which makes the interlude
    // run a single time. It runs before the key is handed over, while the program is still inside
    // its wait.
    if (keys_read_++ == at && interlude) interlude();
    return ScriptedKeyboard::WaitKey();
  }
  // No key has the number -1, so a keyboard left as it is behaves like a plain scripted one.
  int at = -1;
  std::function<void()> interlude;

 private:
  int keys_read_ = 0;
};

// Runs the job through AssignStationDevices, so lock, menus and file are tested together. The
// screen and file stay as they are between runs in one test, so loops over cases clear and install
// again.
class StationDevices : public test::ScreenTest {
 protected:
  StationDevices() {
    test::LoadDefaultKeyTables(station);
    ClearFrom(ctx, 1, 1);
  }

  void Install(int stations, const StationDevicesRecord& devices) {
    // The qualifier is needed: inside the class the member Install hides the free function of that
    // name.
    qor::Install(ctx, station.files, stations, devices);
  }
  // A reference to the stored bytes themselves, so a test can change the file in place before a
  // run.
  std::string& File() { return station.files.Bytes("C:Qd2.Mas"); }
  // Records count from 1 and the first holds the station count, so station 1 is Record(2) and
  // station s is Record(s + 1).
  std::string Record(long number) { return File().substr((number - 1) * kStationRecordLength, kStationRecordLength); }

  // For looking at the job in mid-course: the script ends where the program asks for one more key.
  // The base class is named because this member hides its function.
  void RunUntilWaiting(const std::string& script) {
    ScreenTest::RunUntilWaiting(script, [&] { AssignStationDevices(ctx); });
  }
  void RunToEnd(const std::string& script) {
    ScreenTest::RunToEnd(script, [&] { AssignStationDevices(ctx); });
    // Checked after each complete run, so a path that leaves the lock logged fails whichever test
    // takes it.
    EXPECT_TRUE(station.locks.Logged().empty());
  }
};

// Mixes the spellings an item can have: a leading zero, and an empty text, "0" and "00" for no
// device. The sixth item belongs to none of the five ports and must come through a save unchanged.
const StationDevicesRecord kAsWritten{{"09", "", "0", "20", "00", "X7"}};

// ---- reading the items

TEST(DeviceNames, AnItemIsReadByItsValue) {
  FakeStation station;
  FillDeviceNames(station.context);
  // Leading zeros and blanks do not matter, and an empty item counts as 0. Codes 14 and 19 are
  // within the range looked up but have no device, so their names are empty.
  const struct {
    std::string_view item;
    std::string name;
  } cases[] = {
      {"9", "IBM Printer/80   "}, {"09", "IBM Printer/80   "}, {" 9", "IBM Printer/80   "},
      {"", "None or External "},  {"0", "None or External "},  {"00", "None or External "},
      {"21", "MSI Datawand     "}, {"13", "Standard Printer "}, {"14", ""}, {"19", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DeviceNameOf(station.context.printer, c.item), c.name) << '"' << c.item << '"';
}

TEST(PortList, HeadingAndRows) {
  FakeStation station;
  FillDeviceNames(station.context);
  EXPECT_EQ(PortListHeading(StationNumber{12}), "Station #12                    ");
  const std::array<std::string, kStationPorts> expected = {
      "1  PRINTER: IBM Printer/80   ", "2     COM1: None or External ", "3     COM2: None or External ",
      "4     COM3: Cash Drawer      ", "5     COM4: None or External "};
  // The items "", "0" and "00" must give the same text in rows 2, 3 and 5.
  EXPECT_EQ(PortListRows(station.context.printer, kAsWritten), expected);
}

TEST(InstallationStations, CountOutsideOneToTwentyIsTheNearest) {
  FakeStation station;
  // 20 is the upper bound itself and passes unchanged; 0 and 35 fall outside on either side, and
  // the empty text is read as 0.
  for (auto [text, stations] : {std::pair{"5", 5}, {"20", 20}, {"0", 1}, {"", 1}, {"35", 20}}) {
    station.context.system.text[6] = text;
    EXPECT_EQ(InstallationStations(station.context), stations) << text;
  }
}

// ---- screens

TEST_F(StationDevices, OneStationGoesStraightToItsPorts) {
  Install(1, kAsWritten);
  // No key is typed, so the screen is the first one the job waits on: the port list, with no
  // station menu before it.
  RunUntilWaiting("");
  EXPECT_EQ(Shown(9, 25), Golden({
                              "                      ┌──────────────────────────────┐",
                              "                      │Station #1                    │",
                              "                      ├──────────────────────────────┤",
                              "                      │1  PRINTER: IBM Printer/80    │",
                              "                      │2     COM1: None or External  │",
                              "                      │3     COM2: None or External  │",
                              "                      │4     COM3: Cash Drawer       │",
                              "                      │5     COM4: None or External  │",
                              "                      └──────────────────────────────┘",
                              "",
                              "",
                              "",
                              "",
                              "                                     <Esc>",
                              "",
                              "",
                              "Select Station Port                                            Stn:   9:30 AM  _",
                          }));
}

TEST_F(StationDevices, ThePrinterPortOffersPrintersAndTheSerialPortsSerialDevices) {
  // Port 1 and one serial port cover both lists. "None or External" is the same code 0 in both,
  // yet must carry the letter M in the first and A in the second.
  const struct {
    std::string_view port_key;
    std::string rows_4_to_21;
    std::string prompt;
  } cases[] = {
      {"1",
       Golden({
           "                                                         ┌────────────────────┐",
           "                                                         │Parallel Printers   │",
           "                                                         ├────────────────────┤",
           "                                                         │A  IBM Printer/80   │",
           "                                                         │B  IBM Printer/132  │",
           "                      ┌──────────────────────────────┐   │C  Epson FX80/100   │",
           "                      │Station #1                    │   │D  Dataproducts 8012│",
           "                      ├──────────────────────────────┤   │E  Dataproducts 8010│",
           "                      │1  PRINTER: IBM Printer/80    │   │F  Dataproducts 8020│",
           "                      │2     COM1: None or External  │   │G  Okidata Microline│",
           "                      │3     COM2: None or External  │   │H  Okidata 2410/80  │",
           "                      │4     COM3: Cash Drawer       │   │I  Okidata 2410/132 │",
           "                      │5     COM4: None or External  │   │J  Okidata Laserline│",
           "                      └──────────────────────────────┘   │K  HP LaserJet +    │",
           "                                                         │L  Standard Printer │",
           "                                                         │M  None or External │",
           "                                                         └────────────────────┘",
           "",
       }),
       "Select From Parallel Printers                                  Stn:   9:30 AM  _"},
      {"5",
       Golden({
           "                                                         ┌────────────────────┐",
           "                                                         │Serial Devices      │",
           "                                                         ├────────────────────┤",
           "                                                         │A  None or External │",
           "                                                         │B  Cash Drawer      │",
           "                      ┌──────────────────────────────┐   │C  MSI Datawand     │",
           "                      │Station #1                    │   │D  Tag Printer      │",
           "                      ├──────────────────────────────┤   │E  Reserved         │",
           "                      │1  PRINTER: IBM Printer/80    │   │F  Saratoga         │",
           "                      │2     COM1: None or External  │   │G  Speed Check      │",
           "                      │3     COM2: None or External  │   └────────────────────┘",
           "                      │4     COM3: Cash Drawer       │",
           "                      │5     COM4: None or External  │",
           "                      └──────────────────────────────┘",
           "",
           "",
           "",
           "",
       }),
       "Select From Serial Devices                                     Stn:   9:30 AM  _"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.port_key);
    // The device list drawn in the case before would otherwise still be on the screen.
    ClearFrom(ctx, 1, 1);
    Install(1, kAsWritten);
    RunUntilWaiting(std::string(c.port_key));
    EXPECT_EQ(Shown(4, 21), c.rows_4_to_21);
    EXPECT_EQ(Shown(25, 25), Golden({c.prompt}));
  }
}

TEST_F(StationDevices, EveryPrinterTypeIsOfferedOnThePrinterPortByItsLetter) {
  const std::span<const PrinterType> printers = PrinterTypes();
  for (std::size_t place = 0; place < printers.size(); ++place) {
    const PrinterType& printer = printers[place];
    SCOPED_TRACE(std::string(printer.name));
    ClearFrom(ctx, 1, 1);
    Install(1, kAsWritten);
    // Key 1 opens the printer list and the letter chooses from it, "1A" being the first printer.
    // The stored "09" differs as text from any code written without a leading zero, so even code 9
    // leads to a write.
    RunUntilWaiting("1" + std::string(1, DeviceListLetter(place)));
    // Read through a new file object, so this is what was stored and not the job's own copy.
    EXPECT_EQ(PeripheralFile(station.files, platform::Access::kRead).ReadDevices(StationNumber{1}).item[0],
              std::to_string(printer.code));
    // Screen row 12 is the first port's row. The list is built again after the save and must
    // already show the new name.
    EXPECT_NE(Shown(12, 12).find("│1  PRINTER: " + std::string(printer.name) + " "), std::string::npos)
        << Shown(12, 12);
  }
}

TEST_F(StationDevices, StationMenuPagesFromEightStations) {
  // Twelve stations overflow the window of eight rows, eight just fill it and five leave room.
  // Eight show the same rows and paging keys as twelve, which fixes the limit at eight and not
  // nine.
  const struct {
    int stations;
    std::string rows_9_to_21;
    std::string message;
  } cases[] = {
      {12, Golden({
                   "┌────────────────┐",
                   "│Network Stations│",
                   "├────────────────┤",
                   "│A   Station #1  │",
                   "│B   Station #2  │",
                   "│C   Station #3  │",
                   "│D   Station #4  │",
                   "│E   Station #5  │",
                   "│F   Station #6  │",
                   "│G   Station #7  │",
                   "│H   Station #8  │",
                   "└────────────────┘",
                   "",
               }), "                          <PgUp>    <PgDn>     <Esc>"},
      {8, Golden({
                   "┌────────────────┐",
                   "│Network Stations│",
                   "├────────────────┤",
                   "│A   Station #1  │",
                   "│B   Station #2  │",
                   "│C   Station #3  │",
                   "│D   Station #4  │",
                   "│E   Station #5  │",
                   "│F   Station #6  │",
                   "│G   Station #7  │",
                   "│H   Station #8  │",
                   "└────────────────┘",
                   "",
               }), "                          <PgUp>    <PgDn>     <Esc>"},
      {5, Golden({
                   "┌────────────────┐",
                   "│Network Stations│",
                   "├────────────────┤",
                   "│A   Station #1  │",
                   "│B   Station #2  │",
                   "│C   Station #3  │",
                   "│D   Station #4  │",
                   "│E   Station #5  │",
                   "└────────────────┘",
                   "",
                   "",
                   "",
                   "",
               }), "                                       <Esc>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stations);
    ClearFrom(ctx, 1, 1);
    Install(c.stations, kAsWritten);
    RunUntilWaiting("");
    EXPECT_EQ(Shown(9, 21), c.rows_9_to_21);
    EXPECT_EQ(Shown(22, 22), Golden({c.message}));
    EXPECT_EQ(Shown(25, 25), Golden({"Select Station To Assign                                       Stn:   9:30 AM  _"}));
  }
}

TEST_F(StationDevices, BackFromAStationTheBarIsOnItWithTheSameRowsShown) {
  Install(12, kAsWritten);
  // Page down moves the window to rows 5 to 12, the last eight of the twelve. Enter opens the
  // station under the bar and Esc returns from its ports to the menu, which is then built anew.
  RunUntilWaiting("{PGDN}{ENTER}{ESC}");
  EXPECT_EQ(Shown(9, 21), Golden({
                   "┌────────────────┐",
                   "│Network Stations│",
                   "├────────────────┤",
                   "│E   Station #5  │",
                   "│F   Station #6  │",
                   "│G   Station #7  │",
                   "│H   Station #8  │",
                   "│I   Station #9  │",
                   "│J   Station #10 │",
                   "│K   Station #11 │",
                   "│L   Station #12 │",
                   "└────────────────┘",
                   "",
               }));
  // The rows look alike with or without the bar, so its place is taken from the grid: window 5 to
  // 12, bar on row 12.
  EXPECT_EQ(std::tuple(ctx.grid.top_row, ctx.grid.bottom_row, ctx.grid.row), std::tuple(5, 12, 12));
}

// ---- what the choices write

TEST_F(StationDevices, AChoiceWritesOnlyTheRecordOfItsStation) {
  // In a script the digit picks the port and the letter after it the device; with several stations
  // a station letter comes first. "L2B" is station 12, port 2, second serial device, code 20. In
  // "4B" the port already holds "20", so nothing is written, while "1A" turns "09" into "9".
  const struct {
    int stations;
    std::string script;
    int station;  // whose record changes; 0 none
    std::string record;
  } cases[] = {
      {1, "3C{ESC}", 1, RecordOf({"09", "", "21", "20", "00", "X7"})},       // COM2 the wand
      {1, "1M{ESC}", 1, RecordOf({"0", "", "0", "20", "00", "X7"})},         // no printer
      {1, "1A{ESC}", 1, RecordOf({"9", "", "0", "20", "00", "X7"})},         // chosen anew: digits as written
      {1, "2G5F{ESC}", 1, RecordOf({"09", "24", "0", "20", "23", "X7"})},    // two ports, one visit each
      {1, "1{ESC}{ESC}", 0, ""},                                             // Esc on the list
      {1, "4B{ESC}", 0, ""},                                                 // the code it had
      {5, "C1B{ESC}{ESC}", 3, RecordOf({"10", "", "0", "20", "00", "X7"})},  // station 3 by its letter
      {12, "L2B{ESC}{ESC}", 12, RecordOf({"09", "20", "0", "20", "00", "X7"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // Each case must start from a new file, or choices saved by the case before would count as
    // expected bytes.
    station.files.Remove("C:Qd2.Mas");
    Install(c.stations, kAsWritten);
    // The whole file is compared, so a write that strays into the count or another station's
    // record shows up too.
    std::string expected = File();
    // The count's record comes first, so station s starts s record lengths into the file: station
    // 3 begins after three records.
    if (c.station > 0) expected.replace(c.station * kStationRecordLength, kStationRecordLength, c.record);
    ctx.system.text[8] = "090000200000";  // this program's own codes: read at its start only
    RunToEnd(c.script);
    EXPECT_EQ(Hex(File()), Hex(expected));
    EXPECT_EQ(ctx.system.text[8], "090000200000");
  }
}

// A station record with bytes after its items, as another program may
// leave it: a device choice changes that port's item and keeps the rest.
TEST_F(StationDevices, AChoiceKeepsTheBytesItDoesNotChangeAsStored) {
  Install(1, kAsWritten);
  // These are the items of kAsWritten followed by the bytes 0A 0B, which belong to no item.
  File().replace(kStationRecordLength, kStationRecordLength,
                 FromHex("02 30 39 00 01 30 02 32 30 02 30 30 02 58 37 0A 0B", kStationRecordLength));
  RunToEnd("3C{ESC}");
  // The third item grows from "0" to "21", one byte longer. The items after it and the bytes 0A 0B
  // therefore move up by one place, and none of them is overwritten or lost.
  EXPECT_EQ(Hex(Record(2)), Hex(FromHex("02 30 39 00 02 32 31 02 32 30 02 30 30 02 58 37 0A 0B", kStationRecordLength)));
}

// ---- failures

TEST_F(StationDevices, AFailedWriteSaysSoAndTheListKeepsWhatTheFileHolds) {
  Install(1, kAsWritten);
  const std::string before = File();
  // Set after Install, whose own writes have to succeed; the write that fails is the one that
  // saves the choice.
  station.faults.FailCall(platform::FileCall::kWrite, 1);
  RunUntilWaiting("3C");
  // The job waits with the message on the screen. Record 2 is that of station 1.
  EXPECT_EQ(Shown(22, 22), Golden({"         File Qd2.Mas: cannot write record 2: No space left on device"}));
  EXPECT_EQ(File(), before);

  ClearFrom(ctx, 1, 1);
  station.faults.FailCall(platform::FileCall::kWrite, 1);
  // The same failure again, one key further: Esc takes the message away and the port list comes
  // back.
  RunUntilWaiting("3C{ESC}");
  // Row 14 is the third port. It still shows no device, because the copy is changed only after a
  // write that succeeded.
  EXPECT_EQ(Shown(14, 14), Golden({"                      │3     COM2: None or External  │"}));
  EXPECT_EQ(File(), before);
  // The job was left waiting in its port list and did not reach Leave, so the lock was released by
  // the destructor.
  EXPECT_TRUE(station.locks.Logged().empty());
}

TEST_F(StationDevices, ADamagedStationRecordIsNamedAndTheLockReleased) {
  Install(2, kAsWritten);
  // The first byte of a record is the length of its first item. Station 1 stays readable, so the
  // error comes from the second read.
  File()[2 * kStationRecordLength] = 70;  // station 2's first item runs past its record
  RunUntilWaiting("");
  EXPECT_EQ(Shown(22, 22), Golden({"      Damaged record 3 of Qd2.Mas: a text runs past the record at byte 1"}));
  // One Esc answers the message and must be enough to end the job: the records are read before a
  // menu is shown, so there is none to leave. The run also checks that no lock stays logged.
  RunToEnd("{ESC}");
}

// ---- other stations meanwhile

// A station whose keyboard lets another station work between two keys.
struct StationWithInterlude {
  // Stations given the same lock table see each other's locks, though each has its own files.
  explicit StationWithInterlude(platform::LockTable& locks)
      : station({}, &locks),
        ctx(station.ServicesWith(keys)) {
    // The keys are loaded into this struct's own ctx, which is separate from the context inside
    // the fake station.
    station.files.ReplaceText("Qd3.Mas", test::kDefaultKeyTables);
    LoadKeyTables(ctx, "Qd3.Mas");
    ClearFrom(ctx, 1, 1);
  }
  void Install(int stations, const StationDevicesRecord& devices) {
    qor::Install(ctx, station.files, stations, devices);
  }
  // The order of the members matters: ctx is built from station and keys, and members are
  // constructed in the order they are declared.
  FakeStation station;
  KeyboardWithInterlude keys;
  Context ctx;
};

TEST(TwoStations, TheSecondFindsThePeripheralFileLockedWhileTheFirstAssigns) {
  platform::LockTable locks;
  StationWithInterlude first(locks);
  StationWithInterlude second(locks);
  first.Install(2, kAsWritten);
  // The files are not shared, so the second station needs an installation of its own; the lock
  // table is what the two have in common.
  second.Install(2, kAsWritten);
  const std::string second_file = second.station.files.Bytes("C:Qd2.Mas");
  std::string shown_to_second;
  // Key 0 is the "A" that opens station 1, so key 1 is the first one its port list waits for. The
  // first job holds the lock at that point.
  first.keys.at = 1;  // in the first station's port menu
  first.keys.interlude = [&] {
    // The Esc answers the message that the file is locked. The second job starts and ends within
    // this one key wait of the first.
    second.keys.Type("{ESC}");
    AssignStationDevices(second.ctx);
    shown_to_second = test::ScreenRows(second.station.terminal.shown, 25, 25);
    // A lock that was refused must not stay logged, or it would be tried again with the next one.
    EXPECT_TRUE(second.station.locks.Logged().empty());
    // The single Esc was used, so the job did stop at its message.
    EXPECT_TRUE(second.keys.Empty());
  };
  first.keys.Type("A{ESC}{ESC}");
  AssignStationDevices(first.ctx);
  EXPECT_EQ(shown_to_second, Golden({"  * Peripheral File Locked * ...Press <Esc>   _"}));
  // The refused job must not have touched the file.
  EXPECT_EQ(second.station.files.Bytes("C:Qd2.Mas"), second_file);
  EXPECT_TRUE(first.station.locks.Logged().empty());

  // Once the first has left, the second gets its station menu.
  second.keys.Type("{ESC}");
  // Here the Esc leaves the station menu at once. Its prompt is still on row 25 after the job has
  // ended, and that shows the lock was granted this time.
  AssignStationDevices(second.ctx);
  EXPECT_EQ(test::ScreenRows(second.station.terminal.shown, 25, 25),
            Golden({"Select Station To Assign                                       Stn:   9:30 AM  _"}));
}

TEST(TwoStations, ADeviceSaveKeepsWhatOthersWroteMeanwhile) {
  platform::LockTable locks;
  StationWithInterlude first(locks);
  first.Install(1, kAsWritten);
  // Key 0 is the "3" that picks the port and key 1 the "C" awaited by the device list, so the
  // interlude falls between the first reading of the records and the save.
  first.keys.at = 1;  // the records were read; the device list is next
  first.keys.interlude = [&] {
    PeripheralFile file(first.station.files, platform::Access::kReadWrite);
    file.WriteCount({"1", "NEWBOSS", "AUDIT"});  // a password changed at another station
    StationDevicesRecord devices = kAsWritten;
    // The sixth item is not a port's, so the job has no reason to change it; its new value shows
    // whose version of the record was written.
    devices.item[5] = "Y8";
    file.WriteDevices(StationNumber{1}, devices);
  };
  first.keys.Type("3C{ESC}");
  AssignStationDevices(first.ctx);
  const std::string& file = first.station.files.Bytes("C:Qd2.Mas");
  // The save writes the station's record alone, so the first record keeps what the interlude put
  // there.
  EXPECT_EQ(Hex(file.substr(0, kStationRecordLength)), Hex(RecordOf({"1", "NEWBOSS", "AUDIT"})));
  // Both changes are present: "21" from the choice and "Y8" from the interlude. Writing back the
  // copy read at the start would have restored "X7".
  EXPECT_EQ(Hex(file.substr(kStationRecordLength, kStationRecordLength)),
            Hex(RecordOf({"09", "", "21", "20", "00", "Y8"})));
}

}  // namespace
}  // namespace qor
