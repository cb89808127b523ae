/*
 * Checks the password and level saves of the utilities job, first the functions that merge edits
 * into a record, then the screens that call them. The screen tests share a fixture that seeds a
 * fake station's files, feed scripted keys to a screen, and compare the drawn rows and the stored
 * bytes with what is expected. Several let another station write or hold a lock while the screen
 * is open, because a save must carry over the entries typed and leave the rest as the file has it
 * by then. The last test works in a real directory, since it is about file permissions.
 */
#include "programs/utilities/passwords.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "base/hex_for_tests.h"
#include "context/fake_station.h"
#include "forms/test_support.h"
#include "programs/utilities/utilities.h"
#include "screen/screen.h"

namespace qor {
namespace {

using test::Golden;

// Both halves of the pair count: option 1 under menu 5 is as empty as option 4 under menu 6, and
// -6 must not pass for 6.
TEST(UtilitiesOption, OnlyMenuSixOptionsOneToThreeNameAJob) {
  const struct {
    HandOver hand_over;
    // Empty stands for a pair that names no job, so no number has to be set aside for that.
    std::optional<int> option;
  } cases[] = {
      {{6, 1}, 1}, {{6, 2}, 2}, {{6, 3}, 3},
      {{6, 0}, std::nullopt}, {{6, 4}, std::nullopt}, {{5, 1}, std::nullopt},
      {{0, 0}, std::nullopt}, {{-6, 1}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UtilitiesOption(c.hand_over), c.option) << c.hand_over.menu << "," << c.hand_over.option;
}

// Blanks go from the two ends and stay inside, so "Mi x9!  " becomes "MI X9!", and a cell of eight
// blanks becomes the empty password.
TEST(StoredPassword, TrimmedAndUpperCase) {
  const struct {
    const char* cell;
    const char* stored;
  } cases[] = {
      {"secret  ", "SECRET"}, {"  ab    ", "AB"}, {"        ", ""}, {"", ""},
      {"Mi x9!  ", "MI X9!"}, {"ABCDEFGH", "ABCDEFGH"},
  };
  for (const auto& c : cases) EXPECT_EQ(StoredPassword(c.cell), c.stored) << '"' << c.cell << '"';
}

// An edit is told by comparing each cell with its own starting value, not with the file. In the
// first case MINE is unchanged although the file now says THEIRS, so THEIRS stays. A cell blanked
// by the user is an edit too and stores an empty password, as the third case shows.
TEST(WithChangedPasswords, OnlyTheEditedCellReplacesWhatTheFileHoldsNow) {
  // These passwords differ from the starting values of the cells, so writing back an unedited cell
  // would show up as MINE or BOSS.
  const StationCountRecord now{"4", "THEIRS", "OTHER"};
  const struct {
    PasswordCells cells;
    StationCountRecord saved;
  } cases[] = {
      {{"MINE    ", "MINE    ", "BOSS    ", "BOSS    "}, {"4", "THEIRS", "OTHER"}},
      {{"MINE    ", "new     ", "BOSS    ", "BOSS    "}, {"4", "NEW", "OTHER"}},
      {{"MINE    ", "MINE    ", "BOSS    ", "        "}, {"4", "THEIRS", ""}},
      {{"        ", " x      ", "        ", "y       "}, {"4", "X", "Y"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WithChangedPasswords(now, c.cells), c.saved) << c.cells.manager_now << "/" << c.cells.comptroller_now;
}

// Menus and entries are numbered from 1 in Set and from 0 in the arrays: Set(5, 4, 0) must land in
// level[4][3].
TEST(WithChangedLevels, OnlyTheTypedEntriesReplaceWhatTheFileHoldsNow) {
  PasswordLevels now;
  // A 9 is neither a typed level nor the default 0, so an entry wrongly taken from the untyped
  // part of the changes would be noticed.
  for (auto& menu : now.level) menu.fill(9);
  LevelChanges changes;
  changes.Set(5, 1, 1);
  // Typing 0 is a change like any other. This would fail if the merge went by the level being
  // non-zero instead of by the changed flag.
  changes.Set(5, 4, 0);
  PasswordLevels expected = now;
  expected.level[4][0] = 1;
  expected.level[4][3] = 0;
  EXPECT_EQ(WithChangedLevels(now, changes), expected);
  EXPECT_EQ(WithChangedLevels(now, LevelChanges{}), now);
}

// Gives every test a station with both records of "Qd2.Mas" in place: the count with the two
// passwords, and the devices of station 1. The level file is left to the tests that need one.
class PasswordScreens : public test::ScreenTest {
 protected:
  // The station has to be started before the records are written, and each test gets this state
  // afresh because the fixture is built anew for it.
  PasswordScreens() {
    test::StartStation(station);
    PutCount({"3", "OLDPASS", "BOSS"});
    PutDevices(StationNumber{1}, {{"13", "", "", "", "", ""}});
  }
  // The same station with keys that let another station save meanwhile.
  void RunWithMeanwhile(const std::string& script, int before, const std::function<void()>& meanwhile,
                        const std::function<void(Context&)>& screens) {
    // The keyboard runs the callback in the course of the script, which puts the other station's
    // write between the opening of the screen and its save.
    platform::MeanwhileKeyboard keys(script, before, meanwhile);
    // The second context works on the same station's files but begins with its own state, so the
    // key tables have to be copied before a field can read keys.
    Context other(station.ServicesWith(keys));
    other.input.key_tables = ctx.input.key_tables;
    // A script that runs out of keys throws, so this also proves that the screen ended by itself
    // and got as far as its save.
    EXPECT_NO_THROW(screens(other));
  }

  // The file object is a temporary that is gone at the end of the statement, so the fixture keeps
  // nothing open while a screen runs.
  void PutCount(const StationCountRecord& record) {
    PeripheralFile(station.files, platform::Access::kReadWrite).WriteCount(record);
  }
  // The devices of station n are in record n + 1, because record 1 is taken by the count and
  // passwords: station 1 is read back with StationRecord(2).
  void PutDevices(StationNumber number, const StationDevicesRecord& record) {
    PeripheralFile(station.files, platform::Access::kReadWrite).WriteDevices(number, record);
  }
  // Records are 64 bytes and numbered from 1, so record 2 is bytes 64 to 127.
  std::string StationRecord(long number) { return station.files.Bytes("C:Qd2.Mas").substr((number - 1) * 64, 64); }
  // Returns a reference, so a test can replace the whole file by assignment as well as read it.
  std::string& Levels() { return station.files.Bytes("C:Qd4.Mas"); }
};

// ---- passwords

TEST_F(PasswordScreens, PasswordFormShowsOnlyAsterisks) {
  // The script stops without Enter, which leaves the cell open: six characters typed over OLDPASS
  // give six asterisks and two free places of the eight.
  RunUntilWaiting("secret", [&] { SetPasswords(ctx); });
  EXPECT_EQ(Shown(7, 25), Golden({
                              "                        ╓──────────────────────────────────╖",
                              "                        ║Set Passwords                     ║",
                              "                        ╟──────────────────────────────────╢",
                              "                        ║      Manager Password: ******__  ║",
                              "                        ║                                  ║",
                              "                        ║  Comptroller Password: ****      ║",
                              "                        ╙──────────────────────────────────╜",
                              "", "", "", "", "", "", "", "",
                              "                                     <Esc>",
                              "",
                              "",
                              "Edit Passwords, then press <Esc>                               Stn: 1   9:30 AM_",
                          }));
}

// With no key typed the cells still hold the stored values: OLDPASS gives seven asterisks and BOSS
// four. The length shows, the letters don't.
TEST_F(PasswordScreens, StoredPasswordsShowAsOneAsteriskPerCharacter) {
  RunUntilWaiting("", [&] { SetPasswords(ctx); });
  EXPECT_EQ(Shown(10, 12), Golden({
                               "                        ║      Manager Password: *******   ║",
                               "                        ║                                  ║",
                               "                        ║  Comptroller Password: ****      ║",
                           }));
}

// Leaving with Esc alone saves the record unchanged, and a single blank followed by Enter clears a
// password. The count "3" has no cell on the form and must come through every case.
TEST_F(PasswordScreens, SavingWritesRecordOneWithTheStationCountAsItWas) {
  const struct {
    const char* keys;
    StationCountRecord saved;
  } cases[] = {
      {"{ESC}", {"3", "OLDPASS", "BOSS"}},
      {"secret{ENTER}{ESC}", {"3", "SECRET", "BOSS"}},
      {"  ab  {ENTER}{ESC}", {"3", "AB", "BOSS"}},
      {"{DOWN}Mgr2{ENTER}{ESC}", {"3", "OLDPASS", "MGR2"}},
      {" {ENTER}{DOWN} {ENTER}{ESC}", {"3", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    // Each case saves into the same file, so the record is put back first; otherwise a case would
    // start from the passwords of the one before.
    PutCount({"3", "OLDPASS", "BOSS"});
    // Kept to show that the save leaves the neighbouring device record alone.
    const std::string devices = StationRecord(2);
    RunToEnd(c.keys, [&] { SetPasswords(ctx); });
    EXPECT_EQ(Hex(StationRecord(1)), Hex(EncodeStationCountRecord(c.saved)));
    EXPECT_EQ(StationRecord(2), devices);
    // The running program holds the two passwords in system texts 10 and 11. They must follow the
    // save, or this station would go on asking for the old ones.
    EXPECT_EQ(ctx.system.text[10], c.saved.manager_password);
    EXPECT_EQ(ctx.system.text[11], c.saved.comptroller_password);
  }
}

// The form was opened with BOSS in the comptroller cell. Saving the whole form would put BOSS back
// over THEIRS; the expected record joins this station's NEW with the other's THEIRS.
TEST_F(PasswordScreens, PasswordSaveKeepsWhatAnotherStationSavedMeanwhile) {
  // While this station edits the manager password, another one changes
  // the comptroller password and its devices.
  RunWithMeanwhile("new{ENTER}{ESC}", 1, [&] {
    PutCount({"3", "OLDPASS", "THEIRS"});
    PutDevices(StationNumber{1}, {{"14", "2", "", "", "", ""}});
  }, [](Context& other) { SetPasswords(other); });
  EXPECT_EQ(Hex(StationRecord(1)), Hex(EncodeStationCountRecord({"3", "NEW", "THEIRS"})));
  EXPECT_EQ(Hex(StationRecord(2)), Hex(EncodeStationDevicesRecord({{"14", "2", "", "", "", ""}}, StationNumber{1})));
}

// Record 1 with bytes after its items, as another program may leave it:
// the password save changes the password typed and keeps the rest.
TEST_F(PasswordScreens, PasswordSaveKeepsTheBytesItDoesNotChangeAsStored) {
  // The bytes are set directly, since the encoder used elsewhere in these tests gives no control
  // over what follows the items.
  station.files.Bytes("C:Qd2.Mas").replace(0, 64, FromHex("01 33 07 4F 4C 44 50 41 53 53 04 42 4F 53 53 EE FF", 64));
  RunToEnd("new{ENTER}{ESC}", [&] { SetPasswords(ctx); });
  // The new password is four characters shorter than the old one, so what follows it moves up by
  // four bytes, the EE FF at the end included.
  EXPECT_EQ(Hex(StationRecord(1)), Hex(FromHex("01 33 03 4E 45 57 04 42 4F 53 53 EE FF", 64)));
}

// A device job at another station holds record 1 of "Qd2.Mas" for as long
// as its user stays in it: the password save goes on beside it, at once,
// and the job's station records stay as they are.
TEST_F(PasswordScreens, PasswordSaveDoesNotWaitForADeviceJobAtAnotherStation) {
  // Stands for the other station: it works on the same lock table as the station under test but
  // logs and holds its own keys.
  platform::MemoryRecordLocks device_job(station.own_locks);
  device_job.Log(platform::RecordLockKey::FromName("CQD2     MAS0100"));
  // An assertion that stops the test, because without the lock held the rest would pass and prove
  // nothing.
  ASSERT_TRUE(device_job.LockAll(false));
  const std::string devices = StationRecord(2);
  // Called if the save has to wait. It records the failure and then releases the lock, so that a
  // wrong save ends in a failed test instead of a wait without end.
  LocksWithAWait locks(station.locks, [&] {
    ADD_FAILURE() << "the save waited";
    device_job.ClearAll();
  });
  platform::ScriptedKeyboard keys("new{ENTER}{ESC}");
  Context other(station.ServicesWith(keys, locks));
  other.input.key_tables = ctx.input.key_tables;
  SetPasswords(other);
  EXPECT_EQ(Hex(StationRecord(1)), Hex(EncodeStationCountRecord({"3", "NEW", "BOSS"})));
  EXPECT_EQ(StationRecord(2), devices);
  // The save must not release a lock that belongs to the other job either.
  EXPECT_EQ(device_job.Logged(), std::vector<std::string>{"CQD2     MAS0100"}) << "the job still holds record 1";
}

// Runs through UtilitiesJob rather than SetPasswords, because reporting the failed write is part
// of what is checked.
TEST_F(PasswordScreens, PasswordSaveThatCannotWriteSaysSoAndKeepsTheOldPasswords) {
  const std::string before = StationRecord(1);
  // Set by hand so that the last check can tell an untouched text from one that the failed save
  // has changed.
  ctx.system.text[10] = "OLDPASS";
  station.faults.RefuseWriting("Qd2.Mas");
  station.keyboard.Type("1secret{ENTER}{ESC}");
  // Running out of keys is the expected end: the job caught the file error and is waiting for the
  // user instead of passing the error on.
  EXPECT_THROW(UtilitiesJob(ctx, 3), platform::KeyboardScriptExhausted);
  const std::string shown = Shown(1, 25);
  EXPECT_NE(Shown(22, 23).find("Qd2.Mas"), std::string::npos) << shown;
  // Neither the typed nor the stored spelling of the password may be left on any row, the error
  // message included.
  EXPECT_EQ(shown.find("SECRET"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("secret"), std::string::npos) << shown;
  EXPECT_EQ(StationRecord(1), before);
  // File and memory still agree on the old password, so the user is not asked for one that was
  // never stored.
  EXPECT_EQ(ctx.system.text[10], "OLDPASS");
}

// ---- levels

// Every level 0 but menu 1 entry 1 (2) and menu 5 (7 everywhere), and
// the unused bytes 0xEE.
std::string StoredLevels() {
  PasswordLevels levels;
  levels.level[0][0] = 2;
  levels.level[4].fill(7);
  // The encoder writes the levels over these bytes, so a byte that belongs to no level still reads
  // 0xEE afterwards and any stray write shows.
  levels.stored.bytes = std::string(128, '\xEE');
  return EncodePasswordLevelsRecord(levels);
}

// The stored levels with entries 1 to 4 of menu 5 as given.
std::string WithMenuFive(std::array<int, 4> first) {
  std::string bytes = StoredLevels();
  for (int entry = 0; entry < 4; ++entry) {
    // A level takes two bytes, low byte first, and menu 5 begins at byte 80, so its entry 4 is
    // bytes 86 and 87. The offsets are written out instead of using the encoder, which makes this
    // a check on the layout too.
    bytes[80 + 2 * entry] = static_cast<char>(first[entry]);
    bytes[81 + 2 * entry] = 0;
  }
  return bytes;
}

// Menu 5 holds 7 in all its entries, yet four are shown, the ones with a label. A stored level
// above 3 is shown as it is, although it could not be typed.
TEST_F(PasswordScreens, LevelScreenShowsEveryMenusLevels) {
  Levels() = StoredLevels();
  RunUntilWaiting("", [&] { SetPasswordLevels(ctx); });
  EXPECT_EQ(Shown(2, 25), Golden({
      "╔══════════════════════════════════════════════════════════════════════════════╗",
      "║                            PASSWORD LEVEL NUMBERS                            ║",
      "║                                                                              ║",
      "║                        0 = No Password Required                              ║",
      "║                        1 = Manager Password Required                         ║",
      "║                        2 = Comptroller Password Required                     ║",
      "║                        3 = Both 1 & 2 Required                               ║",
      "╠══════════════════════════════════════════════════════════════════════════════╣",
      "║MENU #        1          2          3          4          5          6        ║",
      "║            Daily       File      Report      A/R       Period    Utilities   ║",
      "║         Dtrn:2     Cust:0    CustS:0     Post:0     TClk:7    StDev:0        ║",
      "║         Rtrn:0    Price:0    CustI:0     Bill:0      EOW:7     Oper:0        ║",
      "║          EOD:0    RCntl:0    OvrDu:0    ACntl:0      EOM:7     Pass:0        ║",
      "║                   Messg:0    Loctn:0    CredL:0      EOY:7     CInf:0        ║",
      "║                  SlsTax:0    Aging:0    Terms:0                Recv:0        ║",
      "║                  DptSls:0    PhyIn:0                           Inst:0        ║",
      "║                                                                              ║",
      "╚══════════════════════════════════════════════════════════════════════════════╝",
      "", "",
      "                                     <Esc>",
      "", "",
      "Select Menu # (1-6) _                                          Stn: 1   9:30 AM",
  }));
  // Labels in colour 0, levels in colour 1.
  EXPECT_EQ(station.terminal.shown.RowAttributes(12),
            Runs({{0x02, 15}, {0x0F, 1}, {0x02, 10}, {0x0F, 1}, {0x02, 10}, {0x0F, 1}, {0x02, 10}, {0x0F, 1},
                  {0x02, 10}, {0x0F, 1}, {0x02, 10}, {0x0F, 1}, {0x02, 9}}));
  // The substring counts from 0, so this is the 35 columns from column 25 on, in the title and in
  // the first line of the legend.
  EXPECT_EQ(station.terminal.shown.RowAttributes(3).substr(24, 35), Runs({{0x70, 35}}));
  EXPECT_EQ(station.terminal.shown.RowAttributes(5).substr(24, 35), Runs({{0x70, 35}}));
}

// A level is taken at its first key, and a bare Enter means 0 rather than "leave as it is". In the
// fourth case 4 is refused, 2 and 3 are taken, Enter gives 0, 9 is refused and Enter gives 0; the
// 8 then falls to the menu prompt, which refuses it too.
TEST_F(PasswordScreens, LevelsOfTheChosenMenuLandInTheirBytes) {
  const struct {
    const char* keys;
    std::string saved;
  } cases[] = {
      {"{ESC}", StoredLevels()},
      {"51230{ESC}", WithMenuFive({1, 2, 3, 0})},
      {"5{ENTER}{ENTER}{ENTER}{ENTER}{ESC}", WithMenuFive({0, 0, 0, 0})},
      {"5423{ENTER}9{ENTER}8{ENTER}{ESC}", WithMenuFive({2, 3, 0, 0})},  // above 3 is asked again
      {"70{ENTER}51230{ESC}", WithMenuFive({1, 2, 3, 0})},             // menus outside 1 to 6 too
      {"5000051230{ESC}", WithMenuFive({1, 2, 3, 0})},                  // the later pass wins
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Levels() = StoredLevels();
    RunToEnd(c.keys, [&] { SetPasswordLevels(ctx); });
    // Compares the whole file, so the other menus, the later entries of menu 5 and the unused
    // bytes are checked as well.
    EXPECT_EQ(Hex(Levels()), Hex(c.saved));
  }
}

// Entry n of a menu is on row 11 + n. The cursor therefore tells which entry is being asked for:
// after "524" it is still on row 13, entry 2, because the 4 was refused.
TEST_F(PasswordScreens, MenuFiveAsksForFourLevelsAndShowsThemAgain) {
  Levels() = StoredLevels();
  RunUntilWaiting("5", [&] { SetPasswordLevels(ctx); });
  EXPECT_EQ(Shown(22, 22), Golden({"               (0-3) New Password Level Number for this Sub-Menu"}));
  EXPECT_EQ(station.terminal.shown.cursor_row, 12);
  // The run before used up its script, so each further run needs a new keyboard.
  station.keyboard = platform::ScriptedKeyboard();
  RunUntilWaiting("524", [&] { SetPasswordLevels(ctx); });  // 4 is asked for again
  EXPECT_EQ(station.terminal.shown.cursor_row, 13);
  EXPECT_EQ(station.terminal.shown.cursor_column, 60);
  station.keyboard = platform::ScriptedKeyboard();
  RunUntilWaiting("5123", [&] { SetPasswordLevels(ctx); });
  EXPECT_EQ(station.terminal.shown.cursor_row, 15);
  EXPECT_EQ(station.terminal.shown.cursor_column, 60);
  station.keyboard = platform::ScriptedKeyboard();
  RunUntilWaiting("51230", [&] { SetPasswordLevels(ctx); });
  EXPECT_EQ(Shown(12, 16), Golden({
                               "║         Dtrn:2     Cust:0    CustS:0     Post:0     TClk:1    StDev:0        ║",
                               "║         Rtrn:0    Price:0    CustI:0     Bill:0      EOW:2     Oper:0        ║",
                               "║          EOD:0    RCntl:0    OvrDu:0    ACntl:0      EOM:3     Pass:0        ║",
                               "║                   Messg:0    Loctn:0    CredL:0      EOY:0     CInf:0        ║",
                               "║                  SlsTax:0    Aging:0    Terms:0                Recv:0        ║",
                           }));
}

TEST_F(PasswordScreens, MissingLevelFileShowsZerosAndIsCreatedOnSave) {
  ASSERT_FALSE(station.files.Exists("Qd4.Mas"));
  RunUntilWaiting("", [&] { SetPasswordLevels(ctx); });
  EXPECT_EQ(Shown(12, 12),
            Golden({"║         Dtrn:0     Cust:0    CustS:0     Post:0     TClk:0    StDev:0        ║"}));
  // Looking at the levels must not create the file; that is left to the save.
  EXPECT_FALSE(station.files.Exists("Qd4.Mas"));
  station.keyboard = platform::ScriptedKeyboard();
  RunToEnd("{ESC}", [&] { SetPasswordLevels(ctx); });
  // The save writes a full 128-byte record even though no level was typed.
  EXPECT_EQ(Hex(Levels()), Hex(std::string(128, '\0')));
}

// Both stations change menu 5 entry 1, and the one that saves last wins with its 1 over the 2.
// Menu 1 entry 1 was not typed here, so the other station's 3 stays.
TEST_F(PasswordScreens, LevelSaveKeepsTheEntriesAnotherStationSavedMeanwhile) {
  Levels() = StoredLevels();
  RunWithMeanwhile("51230{ESC}", 1, [&] {
    std::string theirs = StoredLevels();
    theirs[0] = 3;   // menu 1 entry 1
    theirs[80] = 2;  // menu 5 entry 1, which this station types anew
    Levels() = theirs;
  }, [](Context& other) { SetPasswordLevels(other); });
  std::string expected = WithMenuFive({1, 2, 3, 0});
  expected[0] = 3;
  EXPECT_EQ(Hex(Levels()), Hex(expected));
}

// The level file this station makes or saves is one every station's user
// of the shop's group may write, as after every other save, even in a
// directory that does not pass group write on and under umask 022.
TEST_F(PasswordScreens, LevelSaveLeavesTheFileToTheShopsGroup) {
  namespace fs = std::filesystem;
  const fs::path home = fs::current_path();
  // The process number keeps test runs going on at the same time out of each other's directory.
  const fs::path shop = fs::temp_directory_path() / ("qor-levels-" + std::to_string(getpid()));
  const fs::path levels = shop / "Qd4.Mas";
  // The mask belongs to the whole process, so the old one is kept and put back at the end for the
  // tests that follow.
  const mode_t old_mask = umask(0022);
  const struct {
    const char* what;
    std::optional<fs::perms> before;  // nothing: no file yet
  } cases[] = {
      {"made by the save", std::nullopt},
      {"kept from the owner alone", fs::perms::owner_read | fs::perms::owner_write},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(shop);
    // The group may read and enter the directory but not write, so the file can't owe its group
    // permission to the directory.
    fs::permissions(shop, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    if (c.before) {
      std::ofstream(levels) << std::string(128, '\0');
      fs::permissions(levels, *c.before);
    }
    fs::current_path(shop);
    DiskStation disk(shop.string());
    disk.context.input.key_tables = ctx.input.key_tables;
    disk.keyboard.Type("{ESC}");
    // An exception that got out of the test body would skip the steps that restore the working
    // directory and the mask.
    EXPECT_NO_THROW(SetPasswordLevels(disk.context));
    // Back out of the directory before it is removed, and before the next case builds it again.
    fs::current_path(home);
    const fs::perms group = fs::perms::group_read | fs::perms::group_write;
    // Both bits have to be set; comparing with the mask itself rather than with zero rules out
    // read permission alone.
    EXPECT_EQ(fs::status(levels).permissions() & group, group);
    fs::remove_all(shop);
  }
  umask(old_mask);
}

}  // namespace
}  // namespace qor
