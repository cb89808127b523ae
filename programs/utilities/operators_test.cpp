/*
 * Runs the operator editor against a fake station and compares the file's bytes and the screen
 * rows with exact expectations. The helpers write records in the file's own form, so a test can
 * state the saved file as forty lines put together from them. A script that runs out freezes the
 * screen for inspection, while one that ends the form with Esc lets the editor save and return.
 * Tests with two stations give them one lock table, and the save tests the same files too, to show
 * how their locks and edits meet.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "context/fake_station.h"
#include "filetable/file_table.h"
#include "forms/test_support.h"
#include "network/shared_files.h"
#include "programs/utilities/utilities.h"
#include "records/operators.h"
#include "screen/keys.h"
#include "screen/screen.h"

namespace qor {
namespace {

using test::Golden;

constexpr const char* kOperatorFile = "C:QdO1.Trn";

// Gives one stored record: the text in quotes, a comma, the id and CR LF. The text is not padded,
// so to match a saved slot the caller must pass the full 20 characters, 4 of initials and 16 of
// name, as in "DEFGMary Jones      ".
std::string Line(const std::string& text, int id) { return "\"" + text + "\"," + std::to_string(id) + "\r\n"; }
// An empty slot is saved as 20 blanks and id 0, not as an empty line, so a file of three operators
// needs 37 of these to reach 40.
std::string EmptyLines(int count) {
  std::string lines;
  for (int n = 0; n < count; ++n) lines += Line(std::string(20, ' '), 0);
  return lines;
}
// Three operators, the second with four initials; the file ends after them.
const std::string kShortFile =
    Line("ABC John Smith      ", 12) + Line("DEFGMary Jones      ", 7) + Line("H   Hal             ", 300);

class Operators : public test::ScreenTest {
 protected:
  Operators() {
    test::LoadDefaultKeyTables(station);
    ctx.file_table = DefaultFileTable('C');
    ctx.system.station = StationNumber{1};
    station.files.Bytes(kOperatorFile) = kShortFile;
  }
  // For scripts that end the editor. The lock log is checked after each run, because a lock left
  // by the load or the save would keep other stations out of the file.
  void Run(const std::string& keys) {
    RunToEnd(keys, [&] { EditOperators(ctx); });
    EXPECT_TRUE(station.locks.Logged().empty()) << "the operator lock must be cleared";
  }
};

TEST_F(Operators, FormShowsFifteenOfTheFortySlotsFourInitialsCutToThree) {
  station.keyboard.Type("");
  EXPECT_THROW(EditOperators(ctx), platform::KeyboardScriptExhausted);
  EXPECT_EQ(Shown(2, 25), Golden({
      "                ╔══════════════╦══════════════════╦═════════╗",
      "                ║    Initials  ║Operator Name     ║Id Number║",
      "                ╠══════════════╬══════════════════╬═════════╣",
      "                ║ 1: ABC       ║John Smith        ║ 12      ║",
      "                ║ 2: DEF       ║Mary Jones        ║  7      ║",
      "                ║ 3: H         ║Hal               ║300      ║",
      "                ║ 4:           ║                  ║  0      ║",
      "                ║ 5:           ║                  ║  0      ║",
      "                ║ 6:           ║                  ║  0      ║",
      "                ║ 7:           ║                  ║  0      ║",
      "                ║ 8:           ║                  ║  0      ║",
      "                ║ 9:           ║                  ║  0      ║",
      "                ║10:           ║                  ║  0      ║",
      "                ║11:           ║                  ║  0      ║",
      "                ║12:           ║                  ║  0      ║",
      "                ║13:           ║                  ║  0      ║",
      "                ║14:           ║                  ║  0      ║",
      "                ║15:           ║                  ║  0      ║",
      "                ╚══════════════╩══════════════════╩═════════╝",
      "",
      "                               <PgDn>    <PgUp>",
      "",
      "",
      "Edit Operators, then press <Esc>                               Stn: 1   9:30 AM_"}));
}

TEST_F(Operators, PageDownShowsTheLastSlots) {
  // The form shows 15 rows, so the last page begins at slot 40 - 15 + 1 = 26 rather than 31; the
  // second PgDn stops there.
  station.keyboard.Type("{PGDN}{PGDN}");
  EXPECT_THROW(EditOperators(ctx), platform::KeyboardScriptExhausted);
  EXPECT_EQ(Shown(5, 19), Golden({
      "                ║26:           ║                  ║  0      ║",
      "                ║27:           ║                  ║  0      ║",
      "                ║28:           ║                  ║  0      ║",
      "                ║29:           ║                  ║  0      ║",
      "                ║30:           ║                  ║  0      ║",
      "                ║31:           ║                  ║  0      ║",
      "                ║32:           ║                  ║  0      ║",
      "                ║33:           ║                  ║  0      ║",
      "                ║34:           ║                  ║  0      ║",
      "                ║35:           ║                  ║  0      ║",
      "                ║36:           ║                  ║  0      ║",
      "                ║37:           ║                  ║  0      ║",
      "                ║38:           ║                  ║  0      ║",
      "                ║39:           ║                  ║  0      ║",
      "                ║40:           ║                  ║  0      ║"}));
}

// Saving goes cell by cell over the file's own slots. DEFG shows as DEF: typing DEX changes the
// initials cell and stores "DEX " with a blank fourth, while typing a new name leaves the initials
// cell as it was loaded, so all four letters stay.
TEST_F(Operators, LeavingSavesExactlyFortyLinesWithWhatTheUserChanged) {
  const std::string john = Line("ABC John Smith      ", 12);
  const std::string mary = Line("DEFGMary Jones      ", 7);
  const std::string hal = Line("H   Hal             ", 300);
  // The paging cases count slots: two PgDn put the cursor on slot 40, a third stays there, and
  // PgUp goes back 15 to slot 25. The expected file then has 3 operators, 21 empty lines, the ZZ
  // line and 15 more empty ones, 40 in all.
  struct Case {
    const char* what;
    std::string keys;
    std::string saved;
  } cases[] = {
      {"unchanged: the short file becomes 40 lines", "{ESC}", kShortFile + EmptyLines(37)},
      {"edited initials lose the fourth", "{DOWN}DEX{ENTER}{ESC}",
       john + Line("DEX Mary Jones      ", 7) + hal + EmptyLines(37)},
      {"a new name keeps four initials", "{DOWN}{RIGHT}Maria{ENTER}{ESC}",
       john + Line("DEFGMaria           ", 7) + hal + EmptyLines(37)},
      {"new initials", "XY{ENTER}{ESC}", Line("XY  John Smith      ", 12) + mary + hal + EmptyLines(37)},
      {"an id for an empty slot", "{DOWN}{DOWN}{DOWN}{RIGHT}{RIGHT}5{ENTER}{ESC}",
       kShortFile + Line(std::string(20, ' '), 5) + EmptyLines(36)},
      {"the id takes no blank", "{RIGHT}{RIGHT} {ENTER}{ESC}", kShortFile + EmptyLines(37)},
      {"slot 16 on the second page", "{PGDN}ZZ{ENTER}{ESC}",
       kShortFile + EmptyLines(12) + Line("ZZ                  ", 0) + EmptyLines(24)},
      {"slot 40 on the last page", "{PGDN}{PGDN}ZZ{ENTER}{ESC}",
       kShortFile + EmptyLines(36) + Line("ZZ                  ", 0)},
      {"and back a page", "{PGDN}{PGDN}{PGDN}{PGUP}ZZ{ENTER}{ESC}",
       kShortFile + EmptyLines(21) + Line("ZZ                  ", 0) + EmptyLines(15)},
  };
  for (const Case& c : cases) {
    // Each run has rewritten the file as 40 lines and used up its keys, so both are set afresh;
    // otherwise a case would start from what the one before it left.
    station.files.Bytes(kOperatorFile) = kShortFile;
    station.keyboard = platform::ScriptedKeyboard();
    Run(c.keys);
    EXPECT_EQ(station.files.Bytes(kOperatorFile), c.saved) << c.what;
  }
}

TEST_F(Operators, AMissingFileIsAnEmptyListAndSavedAsFortyEmptySlots) {
  station.files.Remove(kOperatorFile);
  Run("{ESC}");
  EXPECT_EQ(station.files.Bytes(kOperatorFile), EmptyLines(40));
}

TEST_F(Operators, UnreadLinesAreNamedShowEmptyAndAreKeptUnlessTheirSlotIsEdited) {
  const std::string content = "junk\r\n" + kShortFile + "\"A   Al\",1000\r\n";
  station.files.Bytes(kOperatorFile) = content;
  station.keyboard.Type("");
  EXPECT_THROW(EditOperators(ctx), platform::KeyboardScriptExhausted);
  EXPECT_EQ(Shown(22, 25), Golden({"  C:QdO1.Trn: lines 1 and 5 could not be read and show as empty; a slot left",
                                   "unchanged keeps its line", "", "Press  <Esc>   _"}));
  EXPECT_EQ(Shown(5, 5), Golden({""})) << "no form yet";

  station.keyboard = platform::ScriptedKeyboard();
  // The first Esc answers the notice, and four DOWN reach slot 5.
  Run("{ESC}{DOWN}{DOWN}{DOWN}{DOWN}AL{ENTER}{ESC}");
  EXPECT_EQ(station.files.Bytes(kOperatorFile), content.substr(0, content.size() - 15) +
                                                    Line("AL                  ", 0) + EmptyLines(35));
}

TEST_F(Operators, TheUnreadLinesMessageFitsItsTwoRows) {
  std::string every_line;
  // With all 40 lines unread, the numbers 1 to 40 and their separators take 152 characters, and
  // the words around them push the message past two rows, so UnreadMessage gives the count
  // instead.
  for (int n = 0; n < kOperatorSlots; ++n) every_line += "junk\r\n";
  struct Case {
    const char* what;
    std::string content;
    std::string rows_22_to_23[2];
  } cases[] = {
      {"one line", Line("ABC", 1) + "\"B\",x\r\n",
       {"C:QdO1.Trn: line 2 could not be read and shows as empty; a slot left unchanged", "keeps its line"}},
      {"every line, counted", every_line,
       {"C:QdO1.Trn: 40 lines could not be read and show as empty; a slot left unchanged", "keeps its line"}},
  };
  for (const Case& c : cases) {
    station.files.Bytes(kOperatorFile) = c.content;
    station.keyboard = platform::ScriptedKeyboard();
    EXPECT_THROW(EditOperators(ctx), platform::KeyboardScriptExhausted);
    EXPECT_EQ(Shown(22, 23), Golden({c.rows_22_to_23[0], c.rows_22_to_23[1]})) << c.what;
  }
}

TEST_F(Operators, AFileAnotherStationIsLoadingIsLeftAloneWithItsMessage) {
  platform::LockTable locks;
  // Both stations are built on the same lock table, so the lock taken here, and not released in
  // this test, is one the second station meets.
  FakeStation loading({}, &locks);
  loading.context.file_table = ctx.file_table;
  LogRecordLock(loading.context, kOperatorFile, 1);
  ASSERT_EQ(LockLoggedRecords(loading.context, 0), 0);

  FakeStation waiting({}, &locks);
  test::LoadDefaultKeyTables(waiting);
  waiting.context.file_table = ctx.file_table;
  waiting.context.system.station = StationNumber{2};
  waiting.files.Bytes(kOperatorFile) = kShortFile;
  waiting.keyboard.Type("");
  EXPECT_THROW(EditOperators(waiting.context), platform::KeyboardScriptExhausted);
  EXPECT_EQ(test::ScreenRows(waiting.terminal.shown, 25, 25),
            Golden({"  * Operator File Locked * ...Press <Esc>   _"}));

  // The same attempt again, now with an Esc for the notice: the editor returns without calling
  // ReplaceText, so a refused load does not lead to a save.
  waiting.keyboard = platform::ScriptedKeyboard();
  waiting.keyboard.Type("{ESC}");
  EXPECT_NO_THROW(EditOperators(waiting.context));
  EXPECT_TRUE(waiting.keyboard.Empty());
  EXPECT_TRUE(waiting.locks.Logged().empty()) << "its own log is empty afterwards";
  EXPECT_EQ(waiting.faults.Calls(platform::FileCall::kReplaceText), 0);
  EXPECT_EQ(waiting.files.Bytes(kOperatorFile), kShortFile);
}

// Station 3 loads the list and shows its form; station 2 then edits and
// saves; then station 3 goes on with its keys and leaves.
std::string AfterTwoStations(const std::string& station_2_keys, const std::string& station_3_keys) {
  platform::LockTable locks;
  FakeStation second({}, &locks);
  test::LoadDefaultKeyTables(second);
  second.context.file_table = DefaultFileTable('C');
  second.context.system.station = StationNumber{2};
  second.files.Bytes(kOperatorFile) = kShortFile;

  // Station 2's whole session, load to save, runs while station 3 sits in its form. That works
  // because LoadOperators clears its lock before the form appears; a lock held during editing
  // would stop station 2 with the locked notice.
  platform::MeanwhileKeyboard keyboard(station_3_keys, 0, [&] {
    second.keyboard.Type(station_2_keys);
    EditOperators(second.context);
  });
  StationOnFilesOf station_3(second, keyboard, locks);
  Context& third = station_3.context;
  third.file_table = second.context.file_table;
  third.system.station = StationNumber{3};
  LoadKeyTables(third, "Qd3.Mas");
  EditOperators(third);
  EXPECT_TRUE(second.locks.Logged().empty() && station_3.locks.Logged().empty()) << "both clear the operator lock";
  return second.files.Bytes(kOperatorFile);
}

// ChangedSlots compares each cell with what its own station loaded, and SaveOperators lays the
// differences over the file as it then is. In the case with other cells of slot 1, station 2
// stores XY and station 3 then adds just id 99, giving "XY  John Smith      ",99. For the same
// cell QQ replaces XY, since station 3 saves last.
TEST(OperatorSave, TwoStationsKeepEachOthersCellsAndTheLaterSaveWinsACell) {
  const std::string john = Line("ABC John Smith      ", 12);
  const std::string mary = Line("DEFGMary Jones      ", 7);
  const std::string hal = Line("H   Hal             ", 300);
  struct Case {
    const char* what;
    std::string station_2_keys;
    std::string station_3_keys;
    std::string saved;
  } cases[] = {
      {"station 3 leaves unchanged", "XY{ENTER}{ESC}", "{ESC}",
       Line("XY  John Smith      ", 12) + mary + hal + EmptyLines(37)},
      {"different slots", "XY{ENTER}{ESC}", "{PGDN}{PGDN}ZZ{ENTER}{ESC}",
       Line("XY  John Smith      ", 12) + mary + hal + EmptyLines(36) + Line("ZZ                  ", 0)},
      {"different slots, one far down", "{PGDN}ZZ{ENTER}{ESC}", "{DOWN}{RIGHT}{RIGHT}8{ENTER}{ESC}",
       john + Line("DEFGMary Jones      ", 8) + hal + EmptyLines(12) + Line("ZZ                  ", 0) +
           EmptyLines(24)},
      {"the same slot, other cells", "XY{ENTER}{ESC}", "{RIGHT}{RIGHT}99{ENTER}{ESC}",
       Line("XY  John Smith      ", 99) + mary + hal + EmptyLines(37)},
      {"the same cell", "XY{ENTER}{ESC}", "QQ{ENTER}{ESC}",
       Line("QQ  John Smith      ", 12) + mary + hal + EmptyLines(37)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AfterTwoStations(c.station_2_keys, c.station_3_keys), c.saved) << c.what;
  }
}

TEST_F(Operators, ADiskThatFailsTheRewriteIsShownAndTheOldFileStaysWhole) {
  station.faults.FailCall(platform::FileCall::kReplaceText, 1);
  station.keyboard.Type("XY{ENTER}{ESC}");
  EXPECT_THROW(EditOperators(ctx), platform::KeyboardScriptExhausted);
  EXPECT_EQ(Shown(22, 25), Golden({"     File QdO1.Trn on drive C: cannot be written: No space left on device", "",
                                   "", "Press  <Esc>   _"}));
  // The script ran out while the notice of the failed save was still waiting, so the lock had been
  // given up before the user was told.
  EXPECT_TRUE(station.locks.Logged().empty()) << "the operator lock must be cleared";
  EXPECT_EQ(station.files.Bytes(kOperatorFile), kShortFile);
}

}  // namespace
}  // namespace qor
