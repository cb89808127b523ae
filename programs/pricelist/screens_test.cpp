/*
 * Drives the price list program's screens with scripted keys on a fake station and compares the
 * terminal's rows and attributes, and the raw bytes of the department, price and change files.
 * PriceListScreens opens the way to those files; DepartmentScreens and CategoryScreens build on it
 * with records of their own. Tests use RunUntilWaiting to look at a screen that waits for a key,
 * and RunToEnd when the keys lead out of the job. Saves are checked for what they write, for what
 * they keep of another station's save, and for leaving everything alone when the disk fails or the
 * program is killed half-way.
 */
#include "programs/pricelist/screens.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/hex_for_tests.h"
#include "context/fake_station.h"
#include "filetable/file_table.h"
#include "forms/test_support.h"
#include "network/record_journal.h"
#include "platform/faulty_files.h"
#include "screen/screen.h"

namespace qor {
namespace {

using test::Golden;

constexpr int kLength = 128;  // row 13's record length
// Row 3's record length, as the messages on damaged price records name it.
constexpr int kPriceLength = 338;

// The station is started and its data files lie on drive C under their default names. The tests
// reach the files in two ways: as raw bytes, and through the record classes.
class PriceListScreens : public test::ScreenTest {
 protected:
  PriceListScreens() {
    test::StartStation(station);
    ctx.file_table = DefaultFileTable('C');
  }

  // A reference to the bytes the fake disk holds: a test can damage or restore the file through
  // it, and has to copy it to remember an earlier state. The two below work the same way.
  std::string& Departments() { return station.files.Bytes("C:QdP11.Trn"); }
  std::string& Prices() { return station.files.Bytes("C:QdP1.Mas"); }
  std::string& Changes() { return station.files.Bytes("C:QdP0.Trn"); }
  // Record numbers start at 1: price record 14 starts at byte 13 x 338 = 4394.
  static std::string RecordOf(const std::string& file, long number, int length) {
    return file.substr((number - 1) * length, length);
  }
  // Goes through a file object that lives for this statement alone, so no test keeps the file open
  // by preparing a record.
  void PutDepartment(long number, const DepartmentRecord& record) {
    DepartmentFile(station.files, ctx.file_table, platform::Access::kReadWrite).Write(number, record);
  }
  void PutPrice(CategoryKey key, const PriceRecord& record) {
    PriceFile(station.files, ctx.file_table, platform::Access::kReadWrite).Write(key, record);
  }
  // Stores the same mark, "U", that a category save writes, with the category's name and zero
  // numbers.
  void PutChange(CategoryKey key, const std::string& name) {
    PriceChangeFile(station.files, ctx.file_table, platform::Access::kReadWrite).Write(key, {"U", name, 0, Decimal()});
  }
};

// ---- the menu

TEST_F(PriceListScreens, MenuScreen) {
  RunUntilWaiting("", [&] { PriceListMaintenance(ctx); });
  // All 25 rows are compared, so anything left over elsewhere on the screen fails too.
  EXPECT_EQ(Shown(1, 25), Golden({
                              " Price List Maintenance           ACME CLEANERS                        01/15/26",
                              "",
                              "",
                              "                          ╔══════════════════════════╗",
                              "                          ║Price List Maintenance    ║",
                              "                          ╠══════════════════════════╣",
                              "                          ║1  Edit Departments       ║",
                              "                          ║                          ║",
                              "                          ║2  Edit Price List        ║",
                              "                          ║                          ║",
                              "                          ║3  Print Price List       ║",
                              "                          ╚══════════════════════════╝",
                              "", "", "", "", "", "", "", "", "",
                              "                                     <Esc>",
                              "",
                              "",
                              "Select Option                                                  Stn: 1   9:30 AM_",
                          }));
  EXPECT_EQ(station.terminal.shown.RowAttributes(1), Runs({{0x70, 80}}));
  // The bar is on the first option at the start, and the second option, on row 9, has no bar.
  EXPECT_EQ(station.terminal.shown.RowAttributes(7), Runs({{0x02, 27}, {0x70, 26}, {0x02, 27}}));
  EXPECT_EQ(station.terminal.shown.RowAttributes(9), Runs({{0x02, 27}, {0x0F, 26}, {0x02, 27}}));
}

TEST_F(PriceListScreens, EscAtTheMenuEndsTheProgram) {
  RunToEnd("{ESC}", [&] { PriceListMaintenance(ctx); });
}

TEST_F(PriceListScreens, PrintingAsksForTheFirstDepartmentAndEscReturnsToTheMenu) {
  RunUntilWaiting("3", [&] { PriceListMaintenance(ctx); });
  EXPECT_EQ(Shown(25, 25), Golden({"Select FIRST Department to Print                               Stn: 1   9:30 AM_"}));
  // The first run stopped while waiting for a key; the second begins with a new script and the
  // menu from the start.
  station.keyboard = platform::ScriptedKeyboard();
  // The 3 starts the printing job, the first Esc leaves it for the menu, and the second Esc ends
  // the program.
  RunToEnd("3{ESC}{ESC}", [&] { PriceListMaintenance(ctx); });
}

// ---- departments

DepartmentRecord Shirts() {
  // A department with a value in every field, so that a save which loses or mixes up a field shows
  // in the bytes.
  DepartmentRecord record;
  record.carried = "C1";
  record.name = "SHIRTS        ";
  record.tax_code = 3;
  record.sequence = "100";
  // Not zero on purpose: the tests expect a save to write these items as zero.
  record.unused.fill(Decimal(7));
  record.max_pieces = 25;
  record.tag_printing = kSwitchOn;
  record.ticket_printing = kSwitchOn;
  // The number 0 means on for this switch, unlike the two text switches above; off is stored as
  // -1.
  record.ticket_sequencing = 0;
  return record;
}

class DepartmentScreens : public PriceListScreens {
 protected:
  DepartmentScreens() { PutShirts(); }
  // Puts the file and the name list back to a known state, which the tests with several cases need
  // before each one. Clearing the file first removes whatever the last case wrote to other
  // records.
  void PutShirts() {
    Departments().clear();
    PutDepartment(3, Shirts());
    DepartmentRecord master;
    master.name = "LAST SAVED";
    master.sequence = "5000";
    // Record 20 is not a department: its sequence field holds the master sequence, and a save
    // fills its other items from the department just saved.
    PutDepartment(kMasterSequenceRecord, master);
    names[3] = "SHIRTS        ";
  }
  // Adds the Esc that leaves the pick list, so the keys given must end with the form closed.
  void EditAndLeave(const std::string& keys) {
    RunToEnd(keys + "{ESC}", [&] { EditDepartments(ctx, names); });
  }
  std::string Record(long number) { return RecordOf(Departments(), number, kLength); }
  // The whole record as a save should store it, for comparison byte by byte.
  static std::string Bytes(const DepartmentRecord& record, long number) {
    return EncodeDepartmentRecord(record, "", number, kLength);
  }
  DepartmentNames names;
};

TEST_F(DepartmentScreens, PickListAndFormShowTheDepartment) {
  // Only the name list has a tenth department; the pick list shows it as 0 in its last row,
  // without reading the file.
  names[10] = "HOUSEHOLD     ";
  // The digit opens the form at once, without Enter, and the list stays on the screen beside it.
  RunUntilWaiting("3", [&] { EditDepartments(ctx, names); });
  EXPECT_EQ(Shown(4, 25), Golden({
                              "┌──────────────────────┐   ┌──────────────────────────────────────────────────┐",
                              "│Edit Departments      │   │Department 3                                      │",
                              "├──────────────────────┤   ├──────────────────────────────────────────────────┤",
                              "│1                     │   │                   Department Name: SHIRTS        │",
                              "│2                     │   │      Enable Ticket Printing (Y,N): Y             │",
                              "│3  SHIRTS             │   │         Enable Tag Printing (Y,N): Y             │",
                              "│4                     │   │    Enable Ticket Sequencing (Y,N): Y             │",
                              "│5                     │   │    Department Sequence (0-990000):    100        │",
                              "│6                     │   │        Master Sequence (0-990000):   5000        │",
                              "│7                     │   │       Sales Tax Table Code (0-10):  3            │",
                              "│8                     │   │    Max Pieces Per Ticket (0-9999):   25          │",
                              "│9                     │   └──────────────────────────────────────────────────┘",
                              "│0  HOUSEHOLD          │",
                              "└──────────────────────┘",
                              "", "", "", "",
                              "                                     <Esc>",
                              "Set Sequence=0 to disable.  Master Sequence can be edited from any department.",
                              "",
                              "Edit Department Parameters, then press <Tab>                   Stn: 1   9:30 AM_",
                          }));
  // The form's cells in reverse, the current one (the name) bright.
  EXPECT_EQ(station.terminal.shown.RowAttributes(7),
            Runs({{0x02, 1}, {0x0F, 17}, {0x02, 10}, {0x70, 36}, {0x0F, 14}, {0x02, 2}}));
}

TEST_F(DepartmentScreens, SwitchesShowOnlyTheirEnabledEncodingAsY) {
  DepartmentRecord odd = Shirts();
  odd.ticket_printing = "";     // only the text "0" is on
  odd.tag_printing = "00";
  odd.ticket_sequencing = Decimal::FromText("0.5");  // only the number 0 is on
  // Replaces record 3 alone; the master sequence record from the fixture stays, since the form
  // shows it too.
  PutDepartment(3, odd);
  RunUntilWaiting("3", [&] { EditDepartments(ctx, names); });
  EXPECT_EQ(Shown(8, 10), Golden({
                              "│2                     │   │      Enable Ticket Printing (Y,N): N             │",
                              "│3  SHIRTS             │   │         Enable Tag Printing (Y,N): N             │",
                              "│4                     │   │    Enable Ticket Sequencing (Y,N): N             │",
                          }));
}

TEST_F(DepartmentScreens, SavingFollowsTheKeysAndTheRules) {
  DepartmentRecord saved = Shirts();
  // What a save without any change leaves: the same department with its unused items at zero.
  saved.unused.fill(Decimal());
  // The form starts on the name, and each Down moves one row: three reach ticket sequencing, four
  // the department sequence, six the tax code. A tax code of 11 or 99 is refused and the form
  // starts on the name again, which is why one case types six Downs twice.
  struct Case {
    const char* keys;
    bool writes;
    std::function<void(DepartmentRecord&, std::string&)> change;  // of the record and master sequence
  } cases[] = {
      {"{TAB}", true, [](DepartmentRecord&, std::string&) {}},
      {"{ESC}N", false, nullptr},
      {"{ESC}Y", true, [](DepartmentRecord&, std::string&) {}},
      {"{ESC}{ENTER}", true, [](DepartmentRecord&, std::string&) {}},
      {"pants{ENTER}NN{TAB}", true,
       [](DepartmentRecord& r, std::string&) {
         // Typed in lower case, stored in upper case and filled with blanks to 14 characters. The
         // two N keys need no Enter: each answers its row and moves to the next.
         r.name = "PANTS         ";
         r.ticket_printing = kSwitchOff;
         r.tag_printing = kSwitchOff;
       }},
      {"{DOWN}{DOWN}{DOWN}N{TAB}", true,
       [](DepartmentRecord& r, std::string&) {
         // Switching ticket sequencing off also sets the department's sequence to 0, although only
         // the N was typed.
         r.ticket_sequencing = -1;
         r.sequence = "0";
       }},
      {"{DOWN}{DOWN}{DOWN}{DOWN}0{ENTER}0{ENTER}{TAB}", true,
       [](DepartmentRecord& r, std::string& master) {
         // The other way round: a 0 typed as the department sequence switches ticket sequencing
         // off.
         r.ticket_sequencing = -1;
         r.sequence = "0";
         master = "0";
       }},
      {"{DOWN}{DOWN}{DOWN}{DOWN}123456990000{ENTER}9999{TAB}", true,
       [](DepartmentRecord& r, std::string& master) {
         // Six digits fill a sequence row and move on without Enter, so the twelve digits fill
         // both rows. The Enter then passes the tax code, and 9999 goes into the pieces.
         r.sequence = "123456";
         master = "990000";
         r.max_pieces = 9999;
       }},
      {"{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}10{TAB}", true,
       [](DepartmentRecord& r, std::string&) { r.tax_code = 10; }},
      {"{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}11{TAB}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}0{ENTER}{TAB}", true,
       [](DepartmentRecord& r, std::string&) { r.tax_code = 0; }},
      {"{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}99{ESC}Y{ESC}N", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    PutShirts();
    const std::string before = Departments();
    // The 3 opens the form, the case's keys close it, and EditAndLeave leaves the list.
    EditAndLeave(std::string("3") + c.keys);
    // After an N nothing may change, neither a byte of the file nor the name list.
    if (!c.writes) {
      EXPECT_EQ(Departments(), before);
      EXPECT_EQ(names[3], "SHIRTS        ");
      continue;
    }
    DepartmentRecord expected = saved;
    std::string master = "5000";
    c.change(expected, master);
    EXPECT_EQ(Record(3), Bytes(expected, 3));
    // Record 20 takes every item of the saved department but keeps a sequence of its own, the
    // master sequence.
    DepartmentRecord expected_master = expected;
    expected_master.sequence = master;
    EXPECT_EQ(Record(kMasterSequenceRecord), Bytes(expected_master, kMasterSequenceRecord));
    // The name list is updated with the save, so the pick list need not read the file again.
    EXPECT_EQ(names[3], expected.name);
  }
}

// Another station saves the department while this one has it on the
// form: only the rows this station changed go over what the file holds at
// the save; for the same row the later save wins.
TEST_F(DepartmentScreens, ASaveKeepsWhatAnotherStationSavedMeanwhile) {
  struct Case {
    const char* what;
    std::string keys;
    std::function<void(DepartmentRecord&)> meanwhile;
    std::function<void(DepartmentRecord&)> expected;  // over the other station's save
  } cases[] = {
      {"another row", "pants{ENTER}{TAB}", [](DepartmentRecord& r) { r.max_pieces = 77; },
       [](DepartmentRecord& r) { r.name = "PANTS         "; }},
      {"the same row", "pants{ENTER}{TAB}", [](DepartmentRecord& r) { r.name = "COATS         "; },
       [](DepartmentRecord& r) { r.name = "PANTS         "; }},
      {"nothing changed here", "{TAB}", [](DepartmentRecord& r) { r.name = "JACKETS       "; }, [](DepartmentRecord&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutShirts();
    DepartmentRecord other = Shirts();
    // This station's save writes the unused items as zero, so they are zero here already and the
    // comparison shows only the rows that matter.
    other.unused.fill(Decimal());
    c.meanwhile(other);
    // The callback plays the other station: it writes record 3 while the form here still shows the
    // record as it was before.
    platform::MeanwhileKeyboard keyboard(c.keys, 0, [&] { PutDepartment(3, other); });
    // A second context on the same files and locks. It has its own keyboard, file table and key
    // tables, and works as station 2.
    Context second(station.ServicesWith(keyboard));
    second.file_table = ctx.file_table;
    second.system.station = StationNumber{2};
    LoadKeyTables(second, "Qd3.Mas");
    DepartmentFile file(station.faults, second.file_table, platform::Access::kReadWrite);
    // Called without the pick list, so the keys begin on the form and Tab ends the call.
    EditDepartment(second, names, file, 3);

    // Starts from the other station's record, not from Shirts(): whatever this station left alone
    // must come out as the other one saved it.
    DepartmentRecord expected = other;
    c.expected(expected);
    EXPECT_EQ(Hex(Record(3)), Hex(Bytes(expected, 3)));
    EXPECT_TRUE(station.locks.Logged().empty()) << "the save clears its lock";
  }
}

// A department as another program may store it: the tax code with a
// leading zero digit, a zero in another form, bytes after the last item,
// and record 20 with its own. A new name changes the bytes of the name
// alone; record 20 gets the department's items over what it holds.
TEST_F(DepartmentScreens, ASaveKeepsTheBytesItDoesNotChangeAsStored) {
  const std::string zeros = " 00 00 00 00 00 00 00 00 00 00 00";
  // All 20 records have to exist first, because put replaces bytes in place: record 3 starts at
  // byte 256.
  Departments() = std::string(20 * kLength, '\0');
  auto put = [&](long number, const std::string& hex) { Departments().replace((number - 1) * kLength, kLength, FromHex(hex, kLength)); };
  const std::string shirts = "0E 53 48 49 52 54 53 20 20 20 20 20 20 20 20";
  const std::string pants = "0E 50 41 4E 54 53 20 20 20 20 20 20 20 20 20";
  const std::string after_name = " 03 40 00 03 03 31 30 30 02 40 00" + zeros + " 19 00 01 30 01 30 02 C0 00 D1 D2";
  put(3, "02 43 31 " + shirts + after_name);
  put(kMasterSequenceRecord, "00 0A 4C 41 53 54 20 53 41 56 45 44 00 04 35 30 30 30 00" + zeros + " 00 00 00 00 00 E1");
  EditAndLeave("3pants{ENTER}{TAB}");
  // Only the name differs from what was stored; the same after_name is expected behind it.
  EXPECT_EQ(Hex(Record(3)), Hex(FromHex("02 43 31 " + pants + after_name, kLength)));
  EXPECT_EQ(Hex(Record(kMasterSequenceRecord)),
            Hex(FromHex("02 43 31 " + pants + " 02 40 03 04 35 30 30 30 00" + zeros + " 19 00 01 30 01 30 00 E1", kLength)));
}

TEST_F(DepartmentScreens, ATaxCodeAboveTenKeepsTheUserInTheFormAsLeft) {
  // Enter moves from the name to the second row, and five Downs from there reach the tax code. The
  // Tab is refused and the form goes on waiting.
  RunUntilWaiting("3pants{ENTER}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}11{TAB}", [&] { EditDepartments(ctx, names); });
  // The form keeps the name as typed, in lower case, while the list beside it still shows the name
  // in the file.
  EXPECT_EQ(Shown(7, 14), Golden({
                              "│1                     │   │                   Department Name: pants         │",
                              "│2                     │   │      Enable Ticket Printing (Y,N): Y             │",
                              "│3  SHIRTS             │   │         Enable Tag Printing (Y,N): Y             │",
                              "│4                     │   │    Enable Ticket Sequencing (Y,N): Y             │",
                              "│5                     │   │    Department Sequence (0-990000):    100        │",
                              "│6                     │   │        Master Sequence (0-990000):   5000        │",
                              "│7                     │   │       Sales Tax Table Code (0-10): 11            │",
                              "│8                     │   │    Max Pieces Per Ticket (0-9999):   25          │",
                          }));
  EXPECT_EQ(Record(3), Bytes(Shirts(), 3));
}

TEST_F(DepartmentScreens, ATaxCodeAboveTenAfterTheSaveQuestionLeavesNoBoxBehind) {
  // Here the refusal comes by the other way out: Esc brings up the save question and Y asks for
  // the save.
  RunUntilWaiting("3{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}12{ESC}Y", [&] { EditDepartments(ctx, names); });
  // Compares down to row 25, so that a piece of the question's box left on the form or below it
  // would show.
  EXPECT_EQ(Shown(13, 25), Golden({
                               "│7                     │   │       Sales Tax Table Code (0-10): 12            │",
                               "│8                     │   │    Max Pieces Per Ticket (0-9999):   25          │",
                               "│9                     │   └──────────────────────────────────────────────────┘",
                               "│0                     │",
                               "└──────────────────────┘",
                               "",
                               "",
                               "",
                               "",
                               "                                     <Esc>",
                               "Set Sequence=0 to disable.  Master Sequence can be edited from any department.",
                               "",
                               "Edit Department Parameters, then press <Tab>                   Stn: 1   9:30 AM_",
                           }));
  EXPECT_EQ(Record(3), Bytes(Shirts(), 3));
}

TEST_F(DepartmentScreens, ALowerCaseNameIsListedInUpperCase) {
  RunUntilWaiting("3pants{ENTER}{TAB}", [&] { EditDepartments(ctx, names); });
  // Row 7 is department 1, so department 3 is on row 9.
  EXPECT_EQ(Shown(9, 9), Golden({"│3  PANTS              │"}));
}

TEST_F(DepartmentScreens, ZeroPicksDepartmentTen) {
  // The fixture never wrote record 10, so the form opens on an empty department and Tab saves it
  // as it is.
  EditAndLeave("0{TAB}");
  // An empty department is not saved as empty items: the two text switches are written as off, the
  // name as 14 blanks and the sequence as "0". Ticket sequencing stays 0, which is on: a sequence
  // that was 0 all along does not switch it off.
  DepartmentRecord empty_saved;
  empty_saved.tag_printing = empty_saved.ticket_printing = kSwitchOff;
  empty_saved.name = std::string(14, ' ');
  empty_saved.sequence = "0";
  empty_saved.ticket_sequencing = 0;
  EXPECT_EQ(Record(10), Bytes(empty_saved, 10));
  EXPECT_EQ(names[10], std::string(14, ' '));
}

TEST_F(DepartmentScreens, AfterSavingThePickListReturnsToTheDepartment) {
  RunUntilWaiting("4{TAB}", [&] { EditDepartments(ctx, names); });
  // The row of the pick list is left in ctx.grid, and the bar on screen row 10 agrees with it: 7
  // for department 1, plus 3.
  EXPECT_EQ(ctx.grid.row, 4);
  EXPECT_EQ(station.terminal.shown.RowAttributes(10), Runs({{0x02, 1}, {0x70, 17}, {0x02, 62}}));
}

TEST_F(DepartmentScreens, ADamagedRecordIsNamedShownBlankAndSavedWhole) {
  PutShirts();
  Departments()[2 * kLength] = '\xFF';  // record 3: item 1 runs past the record
  const std::string before = Departments();
  // The damage is named before the form appears, so the run stops at the notice.
  RunUntilWaiting("3", [&] { EditDepartments(ctx, names); });
  EXPECT_EQ(Shown(22, 25), Golden({
                               "Damaged record 3 of C:QdP11.Trn: a text runs past the record at byte 1; record",
                               "length 128 from row 13 of Qd1.Mas: it shows blank, and saving writes it anew",
                               "",
                               "Press  <Esc>   _",
                           }));
  // A new script for a new run: the Esc closes the notice and the blank form comes up.
  station.keyboard = platform::ScriptedKeyboard();
  RunUntilWaiting("3{ESC}", [&] { EditDepartments(ctx, names); });
  EXPECT_EQ(Shown(7, 7), Golden({"│1                     │   │                   Department Name:               │"}));

  station.keyboard = platform::ScriptedKeyboard();
  // The first Esc closes the notice, the second leaves the form, and N declines the save.
  EditAndLeave("3{ESC}{ESC}N");
  EXPECT_EQ(Departments(), before) << "N leaves the damaged record as it is";

  station.keyboard = platform::ScriptedKeyboard();
  EditAndLeave("3{ESC}pants{ENTER}{TAB}");
  // Decoding the stored record again proves that it is whole: a damaged one would throw.
  const DepartmentRecord repaired = DecodeDepartmentRecord(Record(3), "C:QdP11.Trn", 3);
  EXPECT_EQ(repaired.name, "PANTS         ");
  // Shirts() had "C1" here. A repair starts from a blank record, so nothing of the damaged one
  // comes along.
  EXPECT_EQ(repaired.carried, "");
  EXPECT_EQ(DecodeDepartmentRecord(Record(kMasterSequenceRecord), "C:QdP11.Trn", 20).name, "PANTS         ");
  EXPECT_EQ(names[3], "PANTS         ");
}

TEST_F(DepartmentScreens, ARecordThatDoesNotFitIsRefusedAndNothingIsWritten) {
  DepartmentRecord long_one = Shirts();
  long_one.carried = std::string(88, 'c');  // with a sequence of one digit, record 3 fills 128 bytes
  long_one.sequence = "1";
  long_one.unused.fill(Decimal());
  PutDepartment(3, long_one);
  const std::string before = Departments();
  // Five Downs reach the master sequence. Record 20 copies the department's items, so with "1" as
  // its sequence it would fill 128 bytes as well; the six digits of 123456 make it 133.
  RunUntilWaiting("3{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}123456{TAB}", [&] { EditDepartments(ctx, names); });
  EXPECT_EQ(Shown(22, 23),
            Golden({"  Cannot write record 20 of C:QdP11.Trn: its items take 133 bytes, the record",
                    "holds 128; record length 128 from row 13 of Qd1.Mas"}));
  // Record 3 would have fitted, yet it is not written either: both records are encoded before the
  // first write.
  EXPECT_EQ(Departments(), before);
  EXPECT_EQ(names[3], "SHIRTS        ");
}

TEST_F(DepartmentScreens, ASaveTheDiskFailsChangesNeitherRecordAndIsShown) {
  // n counts calls of one kind during the save. The journal comes first, so write 1 is the
  // journal, writes 2 and 3 are records 3 and 20, and flush 2 is the department file.
  struct Case {
    platform::FileCall call;
    int n;
    const char* shown;
  } cases[] = {
      {platform::FileCall::kWrite, 1, "File QJOURNAL.1: cannot write record 1: No space left on device; nothing of the"},
      {platform::FileCall::kWrite, 2, "File QdP11.Trn: cannot write record 3: No space left on device; nothing of the"},
      {platform::FileCall::kWrite, 3, "File QdP11.Trn: cannot write record 20: No space left on device; nothing of the"},
      {platform::FileCall::kFlush, 2, "File QdP11.Trn: cannot flush: Input/output error; nothing of the save was kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    PutShirts();
    const std::string before = Departments();
    station.keyboard = platform::ScriptedKeyboard();
    // Set after the file is prepared, so that the failure falls into the save.
    station.faults.FailCall(c.call, c.n);
    RunUntilWaiting("3pants{ENTER}{TAB}", [&] { EditDepartments(ctx, names); });
    EXPECT_EQ(Shown(22, 22), Golden({c.shown}));
    // Compared with == inside EXPECT_TRUE, so a failure prints the message and not the raw bytes
    // of the file.
    EXPECT_TRUE(Departments() == before) << "records 3 and 20 as they were";
    EXPECT_EQ(names[3], "SHIRTS        ");
  }
}

TEST_F(DepartmentScreens, UnreadableNamesAreShownAtStartAndTheOthersLoad) {
  // Record 6 starts at byte 5 x 128 = 640.
  Departments()[5 * kLength] = '\xFF';  // record 6
  RunUntilWaiting("", [&] { names = LoadDepartmentNames(ctx); });
  EXPECT_EQ(Shown(22, 23), Golden({"Damaged record 6 of C:QdP11.Trn: a text runs past the record at byte 1; record",
                                   "length 128 from row 13 of Qd1.Mas"}));
  // The first run used up its empty script; this Esc closes the notice in the second, and the
  // loading goes on to the end.
  station.keyboard.Type("{ESC}");
  names = LoadDepartmentNames(ctx);
  EXPECT_EQ(names[3], "SHIRTS        ");
  // The damaged record costs its own name and no other.
  EXPECT_EQ(names[6], "");
}

// ---- the price list

PriceRecord Coats() {
  // A category with one full item, and a second that has numbers but no name, which is the case
  // the form and the save treat specially.
  PriceRecord record;
  record.carried = "P";
  record.name[0] = "COATS";
  record.name[1] = "LONG COAT";
  record.pieces[1] = 2;
  record.amount[1] = Decimal::FromText("12.5");
  record.pieces[2] = 3;  // numbers of an item without a name
  record.amount[2] = 9;
  return record;
}

// Prices and changes are separate files here: the pick list takes its category names from the
// change file, the form from the price file. The marks cover the first and last category of
// department 1 and the very last category of all.
class CategoryScreens : public PriceListScreens {
 protected:
  CategoryScreens() {
    names[1] = "SHIRTS        ";
    names[2] = "OUTERWEAR     ";
    names[10] = "HOUSEHOLD     ";
    // Departments have ten categories each, so this is record (2 - 1) x 10 + 4 = 14, the number
    // the tests below use in both files.
    PutPrice({.department = 2, .category = 4}, Coats());
    PutChange({.department = 1, .category = 1}, "DRESS SHIRT         ");
    PutChange({.department = 1, .category = 10}, "POLO                ");
    PutChange({.department = 2, .category = 4}, "COATS               ");
    PutChange({.department = 10, .category = 10}, "RUGS                ");
  }
  // Runs the pick list to its end and returns its answer; the department and category it ended on
  // are left in key.
  bool Pick(const std::string& keys) {
    bool picked = false;
    RunToEnd(keys, [&] { picked = PickCategory(ctx, names, key); });
    return picked;
  }
  // Opens record 14's form directly, without the pick list. The keys must close the form, or the
  // run does not end.
  void EditCoats(const std::string& keys) {
    PriceFile file(station.files, ctx.file_table, platform::Access::kReadWrite);
    RunToEnd(keys, [&] { EditCategory(ctx, file, {.department = 2, .category = 4}); });
  }
  std::string PriceRecordAt(long number) { return RecordOf(Prices(), number, kPriceLength); }
  std::string ChangeRecordAt(long number) { return RecordOf(Changes(), number, kPriceChangeRecordLength); }

  DepartmentNames names;
  // Starts as department 1, category 1, which is where the pick list first puts its bar.
  CategoryKey key;
};

TEST_F(CategoryScreens, PickListShowsDepartmentsAndTheirCategories) {
  RunUntilWaiting("", [&] { PickCategory(ctx, names, key); });
  EXPECT_EQ(Shown(2, 14), Golden({
                              "┌──────────────────┬───────────────────────┐",
                              "│Edit Departments  │SHIRTS                 │",
                              "├──────────────────┼───────────────────────┤",
                              "│1  SHIRTS         │1  DRESS SHIRT         │",
                              "│2  OUTERWEAR      │2                      │",
                              "│3                 │3                      │",
                              "│4                 │4                      │",
                              "│5                 │5                      │",
                              "│6                 │6                      │",
                              "│7                 │7                      │",
                              "│8                 │8                      │",
                              "│9                 │9                      │",
                              "│0  HOUSEHOLD      │0  POLO                │",
                          }));
  // The bar is in the right column on the first category, because the list starts among the
  // categories; Left leads to the departments.
  EXPECT_EQ(station.terminal.shown.RowAttributes(5), Runs({{0x02, 1}, {0x0F, 18}, {0x02, 1}, {0x70, 23}, {0x02, 37}}));
  EXPECT_EQ(Shown(25, 25), Golden({"Select Department/Category                                     Stn: 1   9:30 AM_"}));
}

TEST_F(CategoryScreens, ChoosingADepartmentShowsItsCategoriesWithTheBarOnTheFirst) {
  // A category far down the list, to show that choosing a department does not keep it.
  key.category = 7;
  // Left moves to the departments and 2 chooses one at once; the right column then changes to its
  // categories.
  RunUntilWaiting("{LEFT}2", [&] { PickCategory(ctx, names, key); });
  EXPECT_EQ(Shown(3, 8), Golden({
                             "│Edit Departments  │OUTERWEAR              │",
                             "├──────────────────┼───────────────────────┤",
                             "│1  SHIRTS         │1                      │",
                             "│2  OUTERWEAR      │2                      │",
                             "│3                 │3                      │",
                             "│4                 │4  COATS               │",
                         }));
  EXPECT_EQ(station.terminal.shown.RowAttributes(5), Runs({{0x02, 1}, {0x0F, 18}, {0x02, 1}, {0x70, 23}, {0x02, 37}}));
}

TEST_F(CategoryScreens, ADamagedChangeRecordIsNamedAndTheOtherCategoriesAreListed) {
  // The list for department 1 reads records 1 to 10, so the damage in record 5 is met at once.
  Changes()[4 * kPriceChangeRecordLength] = '\xFF';  // record 5: the mark runs past the record
  RunUntilWaiting("", [&] { PickCategory(ctx, names, key); });
  EXPECT_EQ(Shown(22, 25), Golden({
                               "     Damaged record 5 of C:QdP0.Trn: a text runs past the record at byte 1",
                               "",
                               "",
                               "Press  <Esc>   _",
                           }));
  station.keyboard = platform::ScriptedKeyboard();
  RunUntilWaiting("{ESC}", [&] { PickCategory(ctx, names, key); });
  // Category 5 shows blank like one that was never named, and category 1 still has its name.
  EXPECT_EQ(Shown(5, 9), Golden({
                             "│1  SHIRTS         │1  DRESS SHIRT         │",
                             "│2  OUTERWEAR      │2                      │",
                             "│3                 │3                      │",
                             "│4                 │4                      │",
                             "│5                 │5                      │",
                         }));
  EXPECT_EQ(Shown(25, 25), Golden({"Select Department/Category                                     Stn: 1   9:30 AM_"}));
}

TEST_F(CategoryScreens, PickingFollowsTheKeys) {
  // A digit picks at once in either column, and Enter takes the row under the bar. Choosing a
  // department moves on to its first category: Left, 0 and Enter give department 10, category 1.
  // After Left, 2 and Esc the answer is false but the department stays 2.
  struct Case {
    const char* keys;
    bool picked;
    int department, category;
  } cases[] = {
      {"{ENTER}", true, 1, 1},
      {"5", true, 1, 5},
      {"0", true, 1, 10},
      {"{LEFT}2{DOWN}{DOWN}{DOWN}{ENTER}", true, 2, 4},
      {"{LEFT}0{ENTER}", true, 10, 1},
      {"{LEFT}0{RIGHT}0", true, 10, 10},
      {"{LEFT}{DOWN}{DOWN}{ENTER}3", true, 3, 3},
      {"{ESC}", false, 1, 1},
      {"{LEFT}2{ESC}", false, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The pick list starts from the key it is given, so each case needs a fresh one.
    key = {};
    EXPECT_EQ(Pick(c.keys), c.picked);
    EXPECT_EQ(key.department, c.department);
    EXPECT_EQ(key.category, c.category);
  }
}

TEST_F(CategoryScreens, FormShowsTheRecordWithLockedAndBlankCells) {
  // Opened for reading only, which is enough because the run stops before any save.
  PriceFile file(station.files, ctx.file_table, platform::Access::kRead);
  RunUntilWaiting("", [&] { EditCategory(ctx, file, {.department = 2, .category = 4}); });
  // Item 2 has 3 pieces and an amount of 9 in the record, but no name, so its row shows blank.
  EXPECT_EQ(Shown(4, 19), Golden({
                              "                                ┌──────────────────────────┬───────┬───────┐",
                              "                                │      Category 4          │Pieces │Amount │",
                              "                                ├──────────────────────────┼───────┼───────┤",
                              "                                │Name: COATS               │¤¤¤    │¤¤¤¤¤¤¤│",
                              "                                │   1: LONG COAT           │  2    │  12.50│",
                              "                                │   2:                     │       │       │",
                              "                                │   3:                     │       │       │",
                              "                                │   4:                     │       │       │",
                              "                                │   5:                     │       │       │",
                              "                                │   6:                     │       │       │",
                              "                                │   7:                     │       │       │",
                              "                                │   8:                     │       │       │",
                              "                                │   9:                     │       │       │",
                              "                                │  10:                     │       │       │",
                              "                                └──────────────────────────┴───────┴───────┘",
                              "",
                          }));
  // Golden shows the character 1 as ¤; this checks the character itself. Position 60 is column 61,
  // the first cell of the pieces column, and position 68 the first of the amounts.
  EXPECT_EQ(station.terminal.shown.RowText(7).substr(60, 3), "\x01\x01\x01");
  EXPECT_EQ(station.terminal.shown.RowText(7).substr(68, 7), std::string(7, '\x01'));
  EXPECT_EQ(station.terminal.shown.RowText(23), Row("\x01 fields cannot be edited"));
  EXPECT_EQ(Shown(25, 25), Golden({"Edit Category Items, then press <Tab>                          Stn: 1   9:30 AM_"}));
}

TEST_F(CategoryScreens, SavingWritesThePriceRecordAndTheChangeRecord) {
  // What a save without changes leaves of Coats().
  PriceRecord unchanged = Coats();
  unchanged.pieces[2] = 0;  // an item without a name keeps no numbers
  unchanged.amount[2] = 0;
  struct Case {
    const char* keys;
    bool writes;
    std::function<void(PriceRecord&)> change;
  } cases[] = {
      {"{TAB}", true, [](PriceRecord&) {}},
      {"{ESC}Y", true, [](PriceRecord&) {}},
      {"{ESC}{ENTER}", true, [](PriceRecord&) {}},
      {"{ESC}N", false, nullptr},
      {"{RIGHT}9{RIGHT}9{TAB}", true, [](PriceRecord&) {}},  // the category row's numbers are locked
      {"{DOWN}{DOWN}  vest  {ENTER}{UP}{RIGHT}-9{ENTER}{UP}{RIGHT}4.5{ENTER}{TAB}", true,
       [](PriceRecord& r) {
         // The blanks around the name are dropped. Enter moves down a row, so each {UP}{RIGHT}
         // goes back to item 2 and on to its next cell: name, pieces, amount.
         r.name[2] = "vest";
         r.pieces[2] = -9;
         r.amount[2] = Decimal::FromText("4.5");
       }},
      {"  Parkas{ENTER}{RIGHT}99{ENTER}{UP}{RIGHT}-999.99{TAB}", true,
       [](PriceRecord& r) {
         // Unlike a department's name, a category's keeps its small letters. Tab saves the amount
         // just typed without an Enter after it.
         r.name[0] = "Parkas";
         r.pieces[1] = 99;
         r.amount[1] = Decimal::FromText("-999.99");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    PutPrice({.department = 2, .category = 4}, Coats());
    // Emptied so that the checks below see only what this save puts into the change file.
    Changes().clear();
    const std::string before = Prices();
    EditCoats(c.keys);
    if (!c.writes) {
      EXPECT_EQ(Prices(), before);
      // Without a save there is no change mark either.
      EXPECT_EQ(Changes(), "");
      continue;
    }
    PriceRecord expected = unchanged;
    c.change(expected);
    EXPECT_EQ(PriceRecordAt(14), EncodePriceRecord(expected, "", 14, kPriceLength));
    // The price record stores the category's name at its own length, the change record filled with
    // blanks to 20.
    std::string name = expected.name[0];
    name.resize(20, ' ');
    // Writing record 14 into an empty file makes it 14 records long.
    EXPECT_EQ(Changes().size(), 14u * kPriceChangeRecordLength);
    EXPECT_EQ(ChangeRecordAt(14), EncodePriceChangeRecord({"U", name, 0, Decimal()}, "", 14));
  }
}

// Another station saves the category while this one has it on the form:
// the cells this station changed go over what the file holds at the save,
// every other cell keeps what the other station saved; for the same cell
// the later save wins.
// A category as another program may store it: 12.50 with its trailing
// zero, bytes after the last item, a change record with a zero in another
// form and a byte after it. A new name for item 1 changes its bytes and
// item 2 (always written as 0) alone; the change record gets the mark and
// name it holds, so it stays as it is.
TEST_F(CategoryScreens, ASaveKeepsTheBytesItDoesNotChangeAsStored) {
  const std::string empty_items = " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
  const std::string after_names = " 03 3E 12 50" + empty_items + " 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 AB CD";
  // Replaces exactly one record, number 14, so the length of the file and its other records stay.
  Prices().replace(13 * kPriceLength, kPriceLength,
                   FromHex("01 50 07 00 05 43 4F 41 54 53 09 4C 4F 4E 47 20 43 4F 41 54" + after_names, kPriceLength));
  std::string blanks;  // after COATS, to 20 characters
  for (int n = 0; n < 15; ++n) blanks += " 20";
  const std::string change = FromHex("01 55 14 43 4F 41 54 53" + blanks + " 00 00 02 40 00 5A", kPriceChangeRecordLength);
  Changes().replace(13 * kPriceChangeRecordLength, kPriceChangeRecordLength, change);
  // Down goes from the category's name to item 1, whose name is the only cell changed.
  EditCoats("{DOWN}jacket{ENTER}{TAB}");
  // The same after_names stands in both records, so any byte changed behind the names fails here.
  EXPECT_EQ(Hex(PriceRecordAt(14)),
            Hex(FromHex("01 50 00 00 05 43 4F 41 54 53 06 6A 61 63 6B 65 74" + after_names, kPriceLength)));
  EXPECT_EQ(Hex(ChangeRecordAt(14)), Hex(change));
}

TEST_F(CategoryScreens, ASaveKeepsWhatAnotherStationSavedMeanwhile) {
  // Down reaches item 1, and two Rights go past the pieces to its amount.
  const std::string first_amount = "{DOWN}{RIGHT}{RIGHT}7.25{ENTER}{TAB}";
  struct Case {
    const char* what;
    std::string keys;
    std::function<void(PriceRecord&)> meanwhile;
    std::function<void(PriceRecord&)> expected;  // over the other station's save
  } cases[] = {
      {"another item", first_amount,
       [](PriceRecord& r) {
         r.name[2] = "VEST";
         r.amount[2] = 4;
       },
       [](PriceRecord& r) { r.amount[1] = Decimal::FromText("7.25"); }},
      {"the category name", first_amount, [](PriceRecord& r) { r.name[0] = "JACKETS"; },
       [](PriceRecord& r) { r.amount[1] = Decimal::FromText("7.25"); }},
      {"the same cell", first_amount, [](PriceRecord& r) { r.amount[1] = 1; },
       [](PriceRecord& r) { r.amount[1] = Decimal::FromText("7.25"); }},
      {"nothing changed here", "{TAB}", [](PriceRecord& r) { r.pieces[1] = 5; }, [](PriceRecord&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutPrice({.department = 2, .category = 4}, Coats());
    PriceRecord other = Coats();
    c.meanwhile(other);
    // Saves the other station's version while the form here still shows Coats().
    platform::MeanwhileKeyboard keyboard(c.keys, 0, [&] { PutPrice({.department = 2, .category = 4}, other); });
    Context second(station.ServicesWith(keyboard));
    second.file_table = ctx.file_table;
    second.system.station = StationNumber{2};
    LoadKeyTables(second, "Qd3.Mas");
    PriceFile file(station.faults, second.file_table, platform::Access::kReadWrite);
    // Works on a file of its own, opened through the second context's file table, as another
    // station would.
    EditCategory(second, file, {.department = 2, .category = 4});

    PriceRecord expected = other;
    c.expected(expected);
    // The save applies this rule to the merged record. With the other station's VEST, item 2 has a
    // name and keeps its 3 pieces and amount of 4; in the other cases it has none, and both become
    // 0.
    expected.pieces[2] = expected.name[2].empty() ? 0 : expected.pieces[2];  // an item without a name keeps no numbers
    expected.amount[2] = expected.name[2].empty() ? Decimal() : expected.amount[2];
    EXPECT_EQ(Hex(PriceRecordAt(14)), Hex(EncodePriceRecord(expected, "", 14, kPriceLength)));
    EXPECT_TRUE(station.locks.Logged().empty()) << "the save clears the record's lock";
  }
}

TEST_F(CategoryScreens, ASaveTheDiskFailsChangesNeitherThePricesNorTheChangeMarkAndIsShown) {
  // Calls of each kind go to the journal first, then the price file, then the change file. Write 2
  // is therefore price record 14, and flush 3 is the change file.
  struct Case {
    platform::FileCall call;
    int n;
    const char* shown;
  } cases[] = {
      {platform::FileCall::kFlush, 1, "File QJOURNAL.1: cannot flush: Input/output error; nothing of the save was kept"},
      {platform::FileCall::kWrite, 2, "File QdP1.Mas: cannot write record 14: No space left on device; nothing of the"},
      {platform::FileCall::kFlush, 2, " File QdP1.Mas: cannot flush: Input/output error; nothing of the save was kept"},
      {platform::FileCall::kWrite, 3, "File QdP0.Trn: cannot write record 14: No space left on device; nothing of the"},
      {platform::FileCall::kFlush, 3, " File QdP0.Trn: cannot flush: Input/output error; nothing of the save was kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    PutPrice({.department = 2, .category = 4}, Coats());
    const std::string prices = Prices();
    const std::string changes = Changes();
    station.keyboard = platform::ScriptedKeyboard();
    station.faults.FailCall(c.call, c.n);
    // Left and 2 choose the department, three Downs and Enter open category 4, then the name is
    // changed and Tab saves.
    RunUntilWaiting("{LEFT}2{DOWN}{DOWN}{DOWN}{ENTER}  Parkas{ENTER}{TAB}", [&] { EditPriceList(ctx, names); });
    EXPECT_EQ(Shown(22, 22), Golden({c.shown}));
    EXPECT_TRUE(Prices() == prices) << "the price record as it was";
    EXPECT_TRUE(Changes() == changes) << "the change record as it was";
    // A journal left behind would make the next start complete a save that the user was told had
    // failed.
    EXPECT_EQ(ReadStationJournal(station.files, StationNumber{1}).state, StationJournal::State::kNone)
        << "no save waits";
  }
}

// A program killed between the two writes of a save leaves its journal;
// the next start on the station completes the save: the files then hold
// what an uninterrupted save writes.
TEST_F(CategoryScreens, AKillBetweenThePriceAndTheChangeRecordIsCompletedAtTheNextStart) {
  const std::string keys = "{LEFT}2{DOWN}{DOWN}{DOWN}{ENTER}  Parkas{ENTER}{TAB}";
  // Copies, since Prices() and Changes() refer to the live files that the next run changes.
  const std::string prices = Prices(), changes = Changes();
  // A first run without a fault, to learn the bytes that a completed save leaves.
  RunUntilWaiting(keys, [&] { EditPriceList(ctx, names); });
  const std::string saved_prices = Prices(), saved_changes = Changes();

  // Both files go back to their state before that save, so the second run does the same work and
  // is killed in it.
  Prices() = prices;
  Changes() = changes;
  station.keyboard = platform::ScriptedKeyboard();
  station.faults.KillAtCall(platform::FileCall::kWrite, 3);  // the change record, after the journal and the price
  station.keyboard.Type(keys);
  // The kill is not a platform::Error, so it passes through the screens to the test instead of
  // ending in a notice.
  EXPECT_THROW(EditPriceList(ctx, names), platform::SimulatedKill);
  EXPECT_NE(Prices(), prices) << "the price record was written before the kill";
  EXPECT_EQ(Changes(), changes) << "its change mark was not";

  // Takes the place of the next start: it reads the journal of station 1 and writes what the
  // killed save still owed.
  const JournalReplay replay = ReplayRecordJournal(station.files, station.locks, StationNumber{1});
  // The price record is written again although it had reached the disk; the journal holds both
  // records of the save.
  EXPECT_EQ(replay.records, 2);
  EXPECT_EQ(Prices(), saved_prices);
  EXPECT_EQ(Changes(), saved_changes);
  // The journal is cleared after the replay, so a further start has nothing to repeat.
  EXPECT_EQ(ReadStationJournal(station.files, StationNumber{1}).state, StationJournal::State::kNone);
}

TEST_F(CategoryScreens, ADamagedPriceRecordIsNamedShownBlankAndSavedWhole) {
  // Record 14, department 2 category 4: the category name runs past the record.
  Prices().replace(13 * kPriceLength, kPriceLength, std::string(kPriceLength, '\xFF'));
  RunUntilWaiting("{LEFT}2{DOWN}{DOWN}{DOWN}{ENTER}", [&] { EditPriceList(ctx, names); });
  EXPECT_EQ(Shown(22, 23), Golden({"Damaged record 14 of C:QdP1.Mas: a text runs past the record at byte 259; record",
                                   "length 338 from row 3 of Qd1.Mas: it shows blank, and saving writes it anew"}));
  station.keyboard = platform::ScriptedKeyboard();
  // The Esc after Enter closes the notice, the name is typed into the blank form, Tab saves, and
  // the last Esc leaves the pick list.
  RunToEnd("{LEFT}2{DOWN}{DOWN}{DOWN}{ENTER}{ESC}Parkas{ENTER}{TAB}{ESC}", [&] { EditPriceList(ctx, names); });
  const PriceRecord repaired = DecodePriceRecord(PriceRecordAt(14), "C:QdP1.Mas", 14);
  EXPECT_EQ(repaired.name[0], "Parkas");
  // The fixture's record had "P" here; the repaired one starts from nothing.
  EXPECT_EQ(repaired.carried, "");
  // The repair marks the category as changed like any other save, under its new name.
  EXPECT_EQ(DecodePriceChangeRecord(ChangeRecordAt(14), "C:QdP0.Trn", 14).category_name,
            "Parkas              ");
}

TEST_F(CategoryScreens, EditPriceListReturnsToThePickListOnTheCategoryJustEdited) {
  RunUntilWaiting("{LEFT}2{DOWN}{DOWN}{DOWN}{ENTER}{TAB}", [&] { EditPriceList(ctx, names); });
  // The list is read again after the save, and category 4 is on row 8, three below category 1 on
  // row 5.
  EXPECT_EQ(Shown(8, 8), Golden({"│4                 │4  COATS               │"}));
  EXPECT_EQ(station.terminal.shown.RowAttributes(8), Runs({{0x02, 1}, {0x0F, 18}, {0x02, 1}, {0x70, 23}, {0x02, 37}}));
  station.keyboard = platform::ScriptedKeyboard();
  // A new call starts on department 1, category 1 again, so Enter opens that category and Tab
  // saves it.
  RunToEnd("{ENTER}{TAB}{ESC}", [&] { EditPriceList(ctx, names); });
  // The mark said DRESS SHIRT, but the price record of this category was never written: the name
  // saved comes from the form, here 20 blanks.
  EXPECT_EQ(ChangeRecordAt(1), EncodePriceChangeRecord({"U", std::string(20, ' '), 0, Decimal()}, "", 1));
}

TEST_F(CategoryScreens, AnUnmappedDataDriveIsNamedAndTheMenuComesBack) {
  // Row 3 of the file table is the price file, and this field its drive; the other files stay on
  // C.
  ctx.file_table.fields[3][1] = "H";
  station.files.Unmap('H');
  RunUntilWaiting("2", [&] { PriceListMaintenance(ctx); });
  EXPECT_EQ(Shown(22, 23), Golden({
                               "    File QdP1.Mas on drive H: drive H is not mapped; set QOR_DRIVE_H to its",
                               "directory",
                           }));
  station.keyboard = platform::ScriptedKeyboard();
  // The 2 fails to open the file again, the first Esc closes the notice and brings back the menu,
  // and the second ends the program.
  RunToEnd("2{ESC}{ESC}", [&] { PriceListMaintenance(ctx); });
}

}  // namespace
}  // namespace qor
