/*
 * Runs the whole file setup program against a simulated station and compares screens, the stored
 * table, printer jobs and locks with what is expected. A test prepares the station's files, types
 * a string of keys into FileSetup, and then looks either at the screen on which the program waits
 * or at what is left once it has ended. FileSetup keeps its state in a local variable, so a second
 * run in the same test starts afresh, while the station's files carry over from the first. A
 * second run also needs a new scripted keyboard.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "context/fake_station.h"
#include "forms/test_support.h"
#include "programs/filesetup/file_setup.h"
#include "screen/screen.h"

namespace qor {
namespace {

using namespace file_column;
using test::Golden;

// Gives a test a station whose stored table is the default one for drive C, so FileSetup goes
// straight to the menu. The key tables and the start date are set here because the tests call
// FileSetup directly, and it relies on both being there already.
class FileSetupScreens : public test::ScreenTest {
 protected:
  FileSetupScreens() {
    test::LoadDefaultKeyTables(station);
    ctx.system.start_date = "01/15/26";
    station.files.ReplaceText(kFileTableName, FormatFileTable(DefaultFileTable('C')));
  }
};

// ---- the start and the menu

TEST_F(FileSetupScreens, MenuScreen) {
  RunUntilWaiting("", [&] { FileSetup(ctx); });
  EXPECT_EQ(Shown(1, 25), Golden({
                              " QOR System Setup                QOR Back Office                       01/15/26",
                              "",
                              "╔══════════════════════════════════════════════════════════════════════════════╗",
                              "║                            QOR SYSTEM FILE SETUP                             ║",
                              "╠══════════════════════════════════════════════════════════════════════════════╣",
                              "║                                                                              ║",
                              "║                         1  Display File Parameters                           ║",
                              "║                                                                              ║",
                              "║                         2  Change File Parameters                            ║",
                              "║                                                                              ║",
                              "║                         3  Print File Parameters                             ║",
                              "║                                                                              ║",
                              "║                         4  Assign Data Drive (A-Z)                           ║",
                              "║                                                                              ║",
                              "╚══════════════════════════════════════════════════════════════════════════════╝",
                              "", "", "", "", "", "",
                              "                                     <Esc>",
                              "",
                              "",
                              "Enter Option  _                                                Stn:   9:30 AM",
                          }));
  // The title is 27 characters wide, so centring leaves 26 columns before it and 27 after: 26 + 27
  // + 27 = 80. Its reversed colour covers the blanks around the words too.
  EXPECT_EQ(station.terminal.shown.RowAttributes(4), Runs({{0x02, 26}, {0x70, 27}, {0x02, 27}}));
  // Columns 27 to 52, the first option without its trailing blank: options are drawn in the normal
  // colour.
  EXPECT_EQ(station.terminal.shown.RowAttributes(7).substr(26, 26), Runs({{0x02, 26}}));
}

TEST_F(FileSetupScreens, EscAtTheMenuEndsAndOtherAnswersAskAgain) {
  // The option field is one character wide and ends as soon as it is full. The 9 is therefore
  // answered before {ENTER}, which gives the next asking an empty answer. That counts as 0 and is
  // ignored, like the typed 0 after it.
  RunToEnd("9{ENTER}0{ESC}", [&] { FileSetup(ctx); });
  EXPECT_EQ(station.faults.Calls(platform::FileCall::kReplaceText), 0);
}

// Without a table (missing or empty) the program asks for the data drive
// at once, and no key but a drive letter leaves the question.
TEST_F(FileSetupScreens, WithoutATableTheDataDriveIsAssignedFirst) {
  // An existing table of zero bytes has to be treated like a missing one, so both are put through
  // the same steps.
  for (bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "empty");
    station.keyboard = platform::ScriptedKeyboard();
    if (missing) station.files.Remove(kFileTableName);
    else station.files.Bytes(kFileTableName).clear();
    // Neither Esc nor a digit is taken, and the question is still open afterwards.
    RunUntilWaiting("{ESC}7", [&] { FileSetup(ctx); });
    EXPECT_EQ(Shown(12, 12), Golden({"                             Setup File Not Found"}));
    EXPECT_EQ(station.terminal.shown.RowAttributes(12), Runs({{0x02, 28}, {0x70, 22}, {0x02, 30}}));
    EXPECT_EQ(Shown(25, 25), Golden({"Drive Where Data Files Will Reside (A-Z)  _                    Stn:   9:30 AM"}));
    // Asking alone must not create a table: the file is still absent or still empty.
    EXPECT_FALSE(station.files.Exists(kFileTableName) && !station.files.Bytes(kFileTableName).empty());

    station.keyboard = platform::ScriptedKeyboard();
    // Set up again, so that the second run starts from the same state whatever the first one did.
    if (missing) station.files.Remove(kFileTableName);
    else station.files.Bytes(kFileTableName).clear();
    // The lower-case f is taken as drive F and the complete table is written. The last {ESC} is
    // typed at the menu, which shows that the program goes on there after the assignment.
    RunToEnd("{ESC}7f{ESC}", [&] { FileSetup(ctx); });
    EXPECT_EQ(station.files.Bytes(kFileTableName), FormatFileTable(DefaultFileTable('F')));
    EXPECT_TRUE(ctx.services.locks.Logged().empty());
  }
}

// ---- display

class DisplayScreens : public FileSetupScreens {
 protected:
  // Row 1 gets 28672 bytes, 112 records of 256. Row 11 gets 1000 bytes, 7.8125 records of 128,
  // shown as 8. The totals are taken before rounding: 119.8125 records print as 120 and 28.98K as
  // 29K.
  DisplayScreens() {
    station.files.Bytes("C:QdC2.Mas") = std::string(25600, 'x');
    station.files.Bytes("C:QdC2.IDX") = std::string(2048, 'x');
    station.files.Bytes("C:QdC2.MAP") = std::string(1024, 'x');
    station.files.Bytes("C:QdO1.Trn") = std::string(1000, 'x');
  }
};

// The totals cover both pages, not just the ten rows in view. They also add unrounded figures: the
// KByte limits as printed on the two pages add up to 11697, but the total reads 11699.
TEST_F(DisplayScreens, PageOneShowsRowsOneToTen) {
  RunUntilWaiting("1", [&] { FileSetup(ctx); });
  EXPECT_EQ(Shown(1, 25), Golden({
      " QOR System Setup               QOR System Files                       01/15/26",
      "╔══════════════════════════════════════════════════════════════════════════════╗",
      "║    File                Data Index Record  KByte      Records  KByte          ║",
      "║    Description        Drive Drive  Limit  Limit       Used    Used           ║",
      "╠══════════════════════════════════════════════════════════════════════════════╣",
      "║  1 Customer Master      |C|  |C|  |15000|  3750K        112     28K          ║",
      "║  2 Ticket Master        |C|  |C|  |15000|  3750K          0      0K          ║",
      "║  3 Price List Master    |C|  | |  |  110|    36K          0      0K          ║",
      "║  4 Daily Transactions   |C|  |C|  | 2000|   500K          0      0K          ║",
      "║  5 Summ. Transactions   |C|  | |  | 2000|   250K          0      0K          ║",
      "║  6 Pick Up Journal      |C|  | |  |15000|   938K          0      0K          ║",
      "║  7 Batch File           |C|  | |  | 1000|   125K          0      0K          ║",
      "║  8 A/R Open Items       |C|  |C|  | 8000|  1000K          0      0K          ║",
      "║  9 A/R Postings         |C|  |C|  | 8000|  1000K          0      0K          ║",
      "║ 10 Cash Control         |C|  |C|  | 2000|   250K          0      0K          ║",
      "╠══════════════════════════════════════════════════════════════════════════════╣",
      "║    File Totals                     69010  11699K        120     29K          ║",
      "║                                                                              ║",
      "║                                                                              ║",
      "║                                                                              ║",
      "╚══════════════════════════════════════════════════════════════════════════════╝",
      "",
      "",
      "",
      "Press <Enter>                                                  Stn:   9:30 AM",
  }));
  // The border and a blank, the two-digit row number reversed, a gap, then the 66 characters of
  // the row line in the bright colour. The border keeps the normal colour.
  EXPECT_EQ(station.terminal.shown.RowAttributes(6).substr(0, 74), Runs({{0x02, 2}, {0x70, 2}, {0x02, 1}, {0x0F, 66}, {0x02, 3}}));
}

// {ENTER} turns the page, and on the last page a second {ENTER} returns to the menu. Row 11 on
// this page supplies the 8 records that the totals on page one already included.
TEST_F(DisplayScreens, PageTwoShowsRowsElevenToTwentyThenTheMenu) {
  RunUntilWaiting("1{ENTER}", [&] { FileSetup(ctx); });
  EXPECT_EQ(Shown(6, 17), Golden({
      "║ 11 Operators            |C|  | |  |   50|     6K          8      1K          ║",
      "║ 12 Retail Control       |C|  | |  |   50|     6K          0      0K          ║",
      "║ 13 Departments          |C|  | |  |   50|     6K          0      0K          ║",
      "║ 14 Tax Table            |C|  | |  |   50|     3K          0      0K          ║",
      "║ 15 Credit Limit Table   |C|  | |  |   50|     3K          0      0K          ║",
      "║ 16 Terms Table          |C|  | |  |   50|     3K          0      0K          ║",
      "║ 17 Message Table        |C|  | |  |   50|     6K          0      0K          ║",
      "║ 18 Cash Sales           |C|  | |  |  250|    31K          0      0K          ║",
      "║ 19 A/R Control          |C|  | |  |   50|     3K          0      0K          ║",
      "║ 20 Accrual Sales        |C|  | |  |  250|    31K          0      0K          ║",
      "╠══════════════════════════════════════════════════════════════════════════════╣",
      "║    File Totals                     69010  11699K        120     29K          ║",
  }));
  station.keyboard = platform::ScriptedKeyboard();
  RunUntilWaiting("1{ENTER}{ENTER}", [&] { FileSetup(ctx); });
  EXPECT_EQ(Shown(25, 25), Golden({"Enter Option  _                                                Stn:   9:30 AM"}));
  EXPECT_EQ(station.faults.Calls(platform::FileCall::kReplaceText), 0) << "showing writes nothing";
  EXPECT_EQ(station.faults.Calls(platform::FileCall::kWrite), 0);
  // Reading the table for a job must not leave it locked for other stations.
  EXPECT_TRUE(ctx.services.locks.Logged().empty());
}

// A stored record length loses to the built-in one, and a data drive
// outside A to J moves to drive C, on screen and in what is saved.
TEST_F(DisplayScreens, TheBuiltInListAndTheDriveResetHoldOnScreenAndInTheSave) {
  FileTable stored = DefaultFileTable('C');
  // At 128 bytes the row would show 1875K; the expected 3750K comes from the built-in 256.
  stored.fields[2][kRecordLength] = "128";
  stored.fields[5][kDataDrive] = stored.fields[5][kIndexDrive] = "M";
  station.files.ReplaceText(kFileTableName, FormatFileTable(stored));
  RunUntilWaiting("1", [&] { FileSetup(ctx); });
  EXPECT_EQ(Shown(7, 7), Golden({"║  2 Ticket Master        |C|  |C|  |15000|  3750K          0      0K          ║"}));
  EXPECT_EQ(Shown(10, 10), Golden({"║  5 Summ. Transactions   |C|  | |  | 2000|   250K          0      0K          ║"}));
  station.keyboard = platform::ScriptedKeyboard();
  // No row is edited here, and still the corrections are saved. ReadTableForJob copies the table
  // to as_read before sizing corrects it, so the corrected drives differ from what was read.
  RunToEnd("2{ESC}Y{ESC}", [&] { FileSetup(ctx); });
  EXPECT_EQ(station.files.Bytes(kFileTableName), FormatFileTable(DefaultFileTable('C')));
}

// ---- change

struct ChangeCase {
  const char* name;
  const char* keys;  // from the menu's "2" up to the save question
  // Alters a default table for drive C into what the save should leave; an empty body means that
  // the keys change nothing.
  std::function<void(FileTable&)> expected;
};

// One run of the test below for each ChangeCase, on top of the same stored table as the other
// tests.
class ChangeScreens : public FileSetupScreens, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeScreens, SavesTheChangedRow) {
  FileTable expected = DefaultFileTable('C');
  GetParam().expected(expected);
  // The added {ESC} leaves the row selection, Y answers the save question, and the last {ESC}
  // leaves the menu. The whole stored text is compared, so a change to a row that was not meant to
  // be touched fails too.
  RunToEnd(std::string("2") + GetParam().keys + "{ESC}Y{ESC}", [&] { FileSetup(ctx); });
  EXPECT_EQ(station.files.Bytes(kFileTableName), FormatFileTable(expected));
  EXPECT_TRUE(ctx.services.locks.Logged().empty()) << "the table's lock is cleared";
}

// A field ends when it is full, so "12" or "15000" needs no {ENTER}, while "5" or "100" does. Rows
// with a key, such as 1, 4, 8 and 10, also ask for the index drive; in row 10 the {ENTER} after D
// answers that question and keeps C. In the limits case 36001 fills the field and is refused, then
// 0 and an empty answer, before 36000 is taken. The last case ends with its own {ESC}, so the
// test's {ESC} falls on the save question, which is asked again until Y.
INSTANTIATE_TEST_SUITE_P(
    Keys, ChangeScreens,
    ::testing::Values(
        ChangeCase{"RowTwelveOnlyFromPageTwo", "12{TAB}12f9{ENTER}100{ENTER}",
                   [](FileTable& t) { t.fields[12][kDataDrive] = "F", t.fields[12][kRecordLimit] = "100"; }},
        ChangeCase{"RowTenOfPageOne", "10D{ENTER}2000{ENTER}", [](FileTable& t) { t.fields[10][kDataDrive] = "D"; }},
        ChangeCase{"RowTwentyAfterTab", "{TAB}20G250{ENTER}", [](FileTable& t) { t.fields[20][kDataDrive] = "G"; }},
        ChangeCase{"TabTwiceIsPageOneAgain", "{TAB}{TAB}12{TAB}{TAB}5{ENTER}H2000{ENTER}",
                   [](FileTable& t) { t.fields[5][kDataDrive] = "H"; }},
        ChangeCase{"KeyedRowAsksForTheIndexDrive", "08de8000{ENTER}",
                   [](FileTable& t) { t.fields[8][kDataDrive] = "D", t.fields[8][kIndexDrive] = "E"; }},
        ChangeCase{"ANonLetterKeepsTheDrive", "01#{ENTER}15000", [](FileTable&) {}},
        ChangeCase{"LimitsOutsideTenTo36000AreAskedAgain", "03C360010{ENTER}{ENTER}36000",
                   [](FileTable& t) { t.fields[3][kRecordLimit] = "36000"; }},
        ChangeCase{"TenIsTaken", "03C10{ENTER}", [](FileTable& t) { t.fields[3][kRecordLimit] = "10"; }},
        ChangeCase{"TheDigitsAreStoredAsTyped", "03C00010", [](FileTable& t) { t.fields[3][kRecordLimit] = "00010"; }},
        ChangeCase{"ADriveOutsideAToJIsTaken", "04QR2000{ENTER}",
                   [](FileTable& t) { t.fields[4][kDataDrive] = "Q", t.fields[4][kIndexDrive] = "R"; }},
        ChangeCase{"NoRowAndRowZeroAreIgnored", "{ENTER}0{ENTER}00{ESC}", [](FileTable&) {}}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// Row 12 is the second row of page two, and (12 - 1) % 10 = 1 puts it one line below the first row
// line, 6. An edit field drawn on the wrong line would overwrite another row.
TEST_F(FileSetupScreens, RowTwelveIsEditedOnLineSevenOfPageTwo) {
  RunUntilWaiting("212", [&] { FileSetup(ctx); });
  EXPECT_EQ(Shown(25, 25), Golden({"Select File Option  __                                         Stn:   9:30 AM"}))
      << "row 12 is not on page 1";
  station.keyboard = platform::ScriptedKeyboard();
  // The page has to be turned first; then the same two digits open the row, and the cursor stands
  // in its data drive.
  RunUntilWaiting("2{TAB}12", [&] { FileSetup(ctx); });
  EXPECT_EQ(Shown(6, 8), Golden({
                             "║ 11 Operators            |C|  | |  |   50|     6K          0      0K          ║",
                             "║ 12 Retail Control       |_|  | |  |   50|     6K          0      0K          ║",
                             "║ 13 Departments          |C|  | |  |   50|     6K          0      0K          ║",
                         }));
  EXPECT_EQ(Shown(23, 23), Golden({"Drive Letter A-Z"}));
  station.keyboard = platform::ScriptedKeyboard();
  // The accepted drive is shown in upper case at once. The limit field is empty again after the
  // refused 9, and the KByte columns keep their old figures until the page is redrawn after the
  // edit.
  RunUntilWaiting("2{TAB}12f9{ENTER}", [&] { FileSetup(ctx); });
  EXPECT_EQ(Shown(7, 7), Golden({"║ 12 Retail Control       |F|  | |  |_____|     6K          0      0K          ║"}))
      << "9 is asked again";
  EXPECT_EQ(Shown(23, 23), Golden({"Record Limit (10 Thru 36000) Records"}));
}

// The file exists on F alone, so the 30 records prove that the row was measured again after the
// drive changed. Its 3840 bytes are 3.75K, shown as 4K. Raising the limit from 50 to 100 adds 50
// to the total of 69010 and 6.25K to the KByte limits.
TEST_F(FileSetupScreens, AChangedRowIsMeasuredOnItsNewDriveAndTheTotalsFollow) {
  station.files.Bytes("F:QdT1.Trn") = std::string(128 * 30, 'x');
  RunUntilWaiting("2{TAB}12F100{ENTER}", [&] { FileSetup(ctx); });
  EXPECT_EQ(Shown(7, 7), Golden({"║ 12 Retail Control       |F|  | |  |  100|    13K         30      4K          ║"}));
  EXPECT_EQ(Shown(17, 17), Golden({"║    File Totals                     69060  11705K         30      4K          ║"}));
  // The key hints are back, so the program waits for another row and not for the save question.
  EXPECT_EQ(Shown(22, 22), Golden({"                          <Tab>=Next Screen     <Esc>"}));
}

// "N" forgets the change: the next option shows the table as stored.
TEST_F(FileSetupScreens, NoAtTheSaveQuestionKeepsTheStoredTable) {
  const std::string stored = station.files.Bytes(kFileTableName);
  // Neither x nor an empty answer settles the question; it is repeated until Y or N. After N,
  // option 1 reads the table from disk again, which drops the edited copy in memory, and {ENTER}
  // turns to the page with row 12.
  RunUntilWaiting("2{TAB}12F100{ENTER}{ESC}x{ENTER}N1{ENTER}", [&] { FileSetup(ctx); });
  EXPECT_EQ(Shown(7, 7), Golden({"║ 12 Retail Control       |C|  | |  |   50|     6K          0      0K          ║"}));
  EXPECT_EQ(station.files.Bytes(kFileTableName), stored);
  EXPECT_EQ(station.faults.Calls(platform::FileCall::kReplaceText), 0);
}

// The save puts this station's changes over the table as it is at the
// moment of the save: another station's change to another row stays.
TEST_F(FileSetupScreens, TheSaveKeepsAnotherStationsChangeMadeMeanwhile) {
  const std::string keys = "2{TAB}12F100{ENTER}{ESC}Y{ESC}";
  // The keyboard runs the function during the typing, which puts another station's save in the
  // middle of this station's change. Row 12 is changed by both stations, row 3 by the other one
  // alone.
  platform::MeanwhileKeyboard keyboard(keys, 3, [&] {
    FileTable other = DefaultFileTable('C');
    other.fields[3][kRecordLimit] = "200";
    other.fields[12][kDataDrive] = "E";
    station.files.ReplaceText(kFileTableName, FormatFileTable(other));
  });
  // A separate context is needed because the services take this special keyboard. The fixture
  // loaded the key tables into its own context, so they are copied over; without them the keys
  // could not be interpreted.
  Context second(station.ServicesWith(keyboard));
  second.input.key_tables = ctx.input.key_tables;
  EXPECT_NO_THROW(FileSetup(second));
  FileTable expected = DefaultFileTable('C');
  expected.fields[3][kRecordLimit] = "200";
  // Both stations set this drive. The later save wins, so this station's F replaces the other's E,
  // while the limit of 200 in row 3 survives.
  expected.fields[12][kDataDrive] = "F";
  expected.fields[12][kRecordLimit] = "100";
  EXPECT_EQ(station.files.Bytes(kFileTableName), FormatFileTable(expected));
}

// A disk that refuses the new table leaves the old one whole and says why.
TEST_F(FileSetupScreens, AFailedSaveLeavesTheOldTableAndShowsTheError) {
  const std::string stored = station.files.Bytes(kFileTableName);
  // Makes the first table replacement fail as if the disk were full. The fixture's own write of
  // the table is not hit, as it came before.
  station.faults.FailCall(platform::FileCall::kReplaceText, 1);
  RunUntilWaiting("2{TAB}12F100{ENTER}{ESC}Y", [&] { FileSetup(ctx); });
  EXPECT_EQ(Shown(22, 22), Golden({"      File Qd1.Mas on drive C: cannot be written: No space left on device"}));
  EXPECT_EQ(station.files.Bytes(kFileTableName), stored);
  // The lock has to be released on the failing path as well, or other stations would be kept from
  // the table.
  EXPECT_TRUE(ctx.services.locks.Logged().empty()) << "the table's lock is cleared";
}

// ---- the data drive

TEST_F(FileSetupScreens, AssigningDriveFWritesACompleteNewTable) {
  FileTable stored = DefaultFileTable('C');
  stored.fields[1][kRecordLimit] = "99";
  stored.fields[7][kDataDrive] = "D";
  station.files.ReplaceText(kFileTableName, FormatFileTable(stored));
  station.files.Bytes("F:QdR5.Trn") = std::string(128 * 3, 'x');
  // From the menu Esc does leave the drive question, unlike at a start without a table. The second
  // 4 opens it again and the 7 is refused, so nothing has been written by then.
  RunUntilWaiting("4{ESC}47", [&] { FileSetup(ctx); });
  EXPECT_EQ(station.files.Bytes(kFileTableName), FormatFileTable(stored)) << "Esc changes nothing";
  EXPECT_EQ(Shown(25, 25), Golden({"Drive Where Data Files Will Reside (A-Z)  _                    Stn:   9:30 AM"}));

  station.keyboard = platform::ScriptedKeyboard();
  RunUntilWaiting("4f1", [&] { FileSetup(ctx); });
  EXPECT_EQ(station.files.Bytes(kFileTableName), FormatFileTable(DefaultFileTable('F')));
  EXPECT_EQ(Shown(12, 12), Golden({"║  7 Batch File           |F|  | |  | 1000|   125K          3      0K          ║"}))
      << "the files measured on the new drive";
  EXPECT_TRUE(ctx.services.locks.Logged().empty());
}

// The old table is never deleted first: a program killed while the new
// one is written leaves the old one whole.
TEST_F(FileSetupScreens, AnAssignmentKilledWhileWritingLeavesTheOldTable) {
  const std::string stored = station.files.Bytes(kFileTableName);
  // Ends the program at the moment the new table would replace the old one.
  station.faults.KillAtCall(platform::FileCall::kReplaceText, 1);
  station.keyboard.Type("4F");
  // The simulated kill has to pass through the program's error handlers, which catch Error, and
  // come out of FileSetup. A handler that swallowed it would let the program run on and hide what
  // a real kill leaves behind.
  EXPECT_THROW(FileSetup(ctx), platform::SimulatedKill);
  EXPECT_EQ(station.files.Bytes(kFileTableName), stored);
  // The old table must survive until the replacement succeeds, so the program may not remove a
  // file on the way.
  EXPECT_EQ(station.faults.Calls(platform::FileCall::kRemove), 0);
}

TEST_F(FileSetupScreens, AFailedAssignmentLeavesTheOldTableAndShowsTheError) {
  const std::string stored = station.files.Bytes(kFileTableName);
  station.faults.FailCall(platform::FileCall::kReplaceText, 1);
  RunUntilWaiting("4F", [&] { FileSetup(ctx); });
  // The progress line is still up beneath the error, since the program waits for a key before it
  // returns to the menu.
  EXPECT_EQ(Shown(12, 12), Golden({"                        Assigning Data Files To Drive F"}));
  EXPECT_EQ(Shown(22, 22), Golden({"      File Qd1.Mas on drive C: cannot be written: No space left on device"}));
  EXPECT_EQ(station.files.Bytes(kFileTableName), stored);
  station.keyboard = platform::ScriptedKeyboard();
  // Armed a second time, because the earlier setting was spent on the first run's write.
  station.faults.FailCall(platform::FileCall::kReplaceText, 1);
  // {ESC} dismisses the error and 1 displays the table. Drive C in the row shows that the display
  // follows the stored table and not the assignment that failed.
  RunUntilWaiting("4F{ESC}1", [&] { FileSetup(ctx); });
  EXPECT_EQ(Shown(6, 6), Golden({"║  1 Customer Master      |C|  |C|  |15000|  3750K          0      0K          ║"}));
}

// ---- print

TEST_F(DisplayScreens, PrintingSendsTheTableAsOneJob) {
  FileTable stored = DefaultFileTable('C');
  // The refresh corrects data drives and blanks the index drive of rows without a key. Row 8 has a
  // key and a valid data drive, so the damaged byte reaches the print routine, which prints it as
  // a question mark.
  stored.fields[8][kIndexDrive] = "\x1b";  // damaged: never sent to the printer as it is
  station.files.ReplaceText(kFileTableName, FormatFileTable(stored));
  // The first {ESC} declines at the printer question and goes back to the menu without sending a
  // job; only the second 3, confirmed with {ENTER}, prints. Hence exactly one job.
  RunToEnd("3{ESC}3{ENTER}{ESC}", [&] { FileSetup(ctx); });
  ASSERT_EQ(station.printer.jobs.size(), 1u);
  const std::string rule(80, '=');
  const std::vector<std::string> expected = {
      "                                   QOR SYSTEM FILES ",
      rule,
      "    File                Data Index Record  KByte      Records  KByte",
      "    Description        Drive Drive  Limit  Limit       Used    Used ",
      rule,
      " 1  Customer Master      |C|  |C|  |15000|  3750K        112     28K  ",
      " 2  Ticket Master        |C|  |C|  |15000|  3750K          0      0K  ",
      " 3  Price List Master    |C|  | |  |  110|    36K          0      0K  ",
      " 4  Daily Transactions   |C|  |C|  | 2000|   500K          0      0K  ",
      " 5  Summ. Transactions   |C|  | |  | 2000|   250K          0      0K  ",
      " 6  Pick Up Journal      |C|  | |  |15000|   938K          0      0K  ",
      " 7  Batch File           |C|  | |  | 1000|   125K          0      0K  ",
      " 8  A/R Open Items       |C|  |?|  | 8000|  1000K          0      0K  ",
      " 9  A/R Postings         |C|  |C|  | 8000|  1000K          0      0K  ",
      "10  Cash Control         |C|  |C|  | 2000|   250K          0      0K  ",
      "11  Operators            |C|  | |  |   50|     6K          8      1K  ",
      "12  Retail Control       |C|  | |  |   50|     6K          0      0K  ",
      "13  Departments          |C|  | |  |   50|     6K          0      0K  ",
      "14  Tax Table            |C|  | |  |   50|     3K          0      0K  ",
      "15  Credit Limit Table   |C|  | |  |   50|     3K          0      0K  ",
      "16  Terms Table          |C|  | |  |   50|     3K          0      0K  ",
      "17  Message Table        |C|  | |  |   50|     6K          0      0K  ",
      "18  Cash Sales           |C|  | |  |  250|    31K          0      0K  ",
      "19  A/R Control          |C|  | |  |   50|     3K          0      0K  ",
      "20  Accrual Sales        |C|  | |  |  250|    31K          0      0K  ",
      rule,
      "    File Totals                     69010  11699K        120     29K",
      "<FF>",
  };
  // The printout lists the twenty rows without a page break between them, and the form feed comes
  // last, after the totals.
  EXPECT_EQ(test::JobLines(station.printer.jobs[0]), expected);
  // Searches the raw job as well, since the comparison above works on text that has been split
  // into lines.
  EXPECT_EQ(station.printer.jobs[0].find('\x1b'), std::string::npos) << "plain text: no printer set-up, no control byte from the table";
}

TEST_F(FileSetupScreens, ARefusedJobIsShownAndTheMenuFollows) {
  // The printer's own message is shown as it stands, centred on the message line.
  station.printer.refusal = "Printer /dev/lp0 cannot be opened: No such device";
  RunUntilWaiting("3{ENTER}", [&] { FileSetup(ctx); });
  EXPECT_EQ(Shown(22, 22), Golden({"               Printer /dev/lp0 cannot be opened: No such device"}));
  station.keyboard = platform::ScriptedKeyboard();
  // The refusal still holds in this run. The first {ESC} dismisses the error and the second leaves
  // the menu, so a failed print does not end the program.
  RunToEnd("3{ENTER}{ESC}{ESC}", [&] { FileSetup(ctx); });
}

// PrintFileParameters leaves the delivery note in menu_message, and the menu shows it in place of
// the plain <Esc> hint. FileSetupMenu resets the message once it is drawn, so the note appears on
// one menu display.
TEST_F(FileSetupScreens, TheMenuSaysWhereAPrintedJobWent) {
  station.printer.delivery = {"PRINT/JOB0003.PRN"};
  RunUntilWaiting("3{ENTER}", [&] { FileSetup(ctx); });
  EXPECT_EQ(Shown(22, 22), Golden({"                     Printed to PRINT/JOB0003.PRN   <Esc>"}));
  station.keyboard = platform::ScriptedKeyboard();
  // A delivery without a file name: the job went to a printer command, so the note has no path to
  // give.
  station.printer.delivery = {"", true};
  RunUntilWaiting("3{ENTER}", [&] { FileSetup(ctx); });
  EXPECT_EQ(Shown(22, 22), Golden({"                      Sent to the printer command   <Esc>"}));
}

}  // namespace
}  // namespace qor
