/*
 * Drives the menu and the pick-up notice with scripted keys on a fake station, then checks the
 * terminal rows, the programs started and the hand-over file. The fixture writes a fresh
 * installation, and Install adds passwords and levels before start-up, so a menu test calls it
 * first. After that a test either plays keys until RunMenu returns, or lets the script run dry to
 * look at the screen at that point. Either way the next call begins again on the main menu, while
 * files and the list of started programs stay until a test clears them.
 */
#include "tools/menu/menu_screens.h"

#include <gtest/gtest.h>

#include "base/record.h"
#include "context/fake_station.h"
#include "forms/test_support.h"
#include "tools/menu/menu_entries.h"
#include "tools/setup/installation.h"

namespace qor {
namespace {

using test::Golden;

class MenuTest : public ::testing::Test {
 protected:
  MenuTest() {
    WriteInstallation(station.files, FreshInstallation());
    // Gives the company the name that the golden title row of the main menu expects.
    station.files.ReplaceText("QdB1.MAS", CompanyFile({"1", "BRIGHTWAY CLEANERS"}));
  }

  // Passwords in "Qd2.Mas" record 1 and levels in "Qd4.Mas", as the
  // utilities leave them; then the menu's start-up.
  void Install(const char* manager, const char* comptroller, std::initializer_list<std::array<int, 3>> levels) {
    std::string& stations = station.files.Bytes("Qd2.Mas");
    stations.replace(0, 64, RecordWriter("Qd2.Mas", 1, 64).Text("1").Text(manager).Text(comptroller).Bytes());
    std::string& level_record = station.files.Bytes("Qd4.Mas");
    // Menus and entries count from 1, with 20 bytes to a menu and 2 to an entry: menu 6, entry 4
    // lies at 20 * 5 + 2 * 3 = 106. Only the first byte of the pair is written, which is enough
    // for the levels 0 to 3 used here.
    for (auto [menu, entry, level] : levels) level_record[20 * (menu - 1) + 2 * (entry - 1)] = static_cast<char>(level);
    StartUp(ctx, kMenuProgram);
  }

  // Runs the menu on the keys, which must all be used.
  void Run(std::string_view keys) {
    // Too short a script throws out of RunMenu and too long a one leaves keys behind, so a passing
    // run proves exactly how many keys the path takes.
    station.keyboard.Type(keys);
    RunMenu(ctx);
    EXPECT_TRUE(station.keyboard.Empty()) << "keys left over after: " << keys;
  }

  // The screen as it is when the menu waits for the key after these.
  std::string ScreenWaitingAfter(std::string_view keys, int first, int last) {
    station.keyboard.Type(keys);
    // The exception comes when the menu asks for a key the script no longer has, so the terminal
    // then holds what a waiting user would see.
    EXPECT_THROW(RunMenu(ctx), platform::KeyboardScriptExhausted) << keys;
    return test::ScreenRows(station.terminal.shown, first, last);
  }

  // A missing file reads as a plain text, so one comparison covers both its absence and its
  // content.
  std::string HandOverFile() {
    return station.files.Exists("TCALL.1") ? station.files.ReadText("TCALL.1") : "no hand-over";
  }

  // Must stay ahead of ctx, which refers into it: members are initialised in the order they are
  // declared.
  FakeStation station;
  Context& ctx = station.context;
};

// The expected record is 128 bytes, with the menu in byte 0, the option in byte 2 and zeros
// elsewhere: HandOver(6, 4) starts 6, 0, 4, 0. The braced list keeps the zero bytes, at which a C
// string would end.
std::string HandOver(int menu, int option) {
  std::string record = {static_cast<char>(menu), 0, static_cast<char>(option), 0};
  record.resize(128, '\0');
  return record;
}

TEST_F(MenuTest, MainMenuOfTheSixMenus) {
  Install("", "", {});
  EXPECT_EQ(ScreenWaitingAfter("", 1, 25),
            Golden({" Main Menu                  BRIGHTWAY CLEANERS                         01/15/26 ",
                    "",
                    "                     ╔══════════════════════════════════╗",
                    "                     ║Main Menu                         ║",
                    "                     ╠══════════════════════════════════╣",
                    "                     ║1  Daily                          ║",
                    "                     ║                                  ║",
                    "                     ║2  File                           ║",
                    "                     ║                                  ║",
                    "                     ║3  Report                         ║",
                    "                     ║                                  ║",
                    "                     ║4  A/R                            ║",
                    "                     ║                                  ║",
                    "                     ║5  Period                         ║",
                    "                     ║                                  ║",
                    "                     ║6  Utilities                      ║",
                    "                     ╚══════════════════════════════════╝",
                    "", "", "", "",
                    "                                     <Esc>",
                    "", "",
                    "Select Menu                                                    Stn: 1   9:30 AM_"}));
  // The bar covers the 34 columns inside the frame, 23 to 56; the frame itself keeps the normal
  // attribute, which gives 22 columns before the bar and 24 after it.
  EXPECT_EQ(station.terminal.shown.RowAttributes(6), Runs({{0x02, 22}, {0x70, 34}, {0x02, 24}})) << "the bar";
}

TEST_F(MenuTest, AMenuListsItsEntriesAndWhatIsNotPartOfThisInstallation) {
  Install("", "", {});
  EXPECT_EQ(ScreenWaitingAfter("6", 3, 17),
            Golden({"                     ╔══════════════════════════════════╗",
                    "                     ║Utilities Menu                    ║",
                    "                     ╠══════════════════════════════════╣",
                    "                     ║1  StDev  Station Devices         ║",
                    "                     ║                                  ║",
                    "                     ║2  Oper   Operators               ║",
                    "                     ║                                  ║",
                    "                     ║3  Pass   Passwords               ║",
                    "                     ║                                  ║",
                    "                     ║4  CInf   Company Information     ║",
                    "                     ║                                  ║",
                    "                     ║5  Recv   (point of sale)         ║",
                    "                     ║                                  ║",
                    "                     ║6  Inst   File Set-Up             ║",
                    "                     ╚══════════════════════════════════╝"}));
  EXPECT_EQ(station.terminal.shown.RowText(25), Row({{1, "Select Option"}, {64, "Stn: 1   9:30 AM"}, {80, "_"}}));
}

TEST_F(MenuTest, EscOnTheMainMenuEndsTheSessionAndEscOnAMenuGoesBack) {
  Install("", "", {});
  Run("{ESC}");
  // If Esc on a menu ended the session, the keys after the first Esc would be left over and Run
  // would fail.
  Run("5{ESC}6{ESC}{ESC}");
  EXPECT_TRUE(station.starter.started.empty());
  EXPECT_EQ(HandOverFile(), "no hand-over");
}

TEST_F(MenuTest, AnEntryOfThisInstallationLeavesTheHandOverAndStartsItsProgram) {
  Install("", "", {});
  // The arrow cases start with the bar on the first line: Down and Enter open menu 2, and the same
  // again picks its entry 2. Up on the first entry stays there, so "6{UP}{ENTER}" starts entry 1
  // rather than wrapping to entry 6. Three entries share QUTIL, and only the option in the
  // hand-over tells them apart.
  struct Case {
    const char* keys;
    const char* program;
    int menu, option;
  } cases[] = {{"22", "QPRICE", 2, 2},   {"53", "QMONTH", 5, 3},   {"61", "QUTIL", 6, 1},
               {"62", "QUTIL", 6, 2},    {"63", "QUTIL", 6, 3},    {"64", "QCOMPANY", 6, 4},
               {"66", "QFILES", 6, 6},   {"{DOWN}{ENTER}{DOWN}{ENTER}", "QPRICE", 2, 2},
               {"6{UP}{ENTER}", "QUTIL", 6, 1}};
  for (const Case& c : cases) {
    station.starter.started.clear();
    // Without this, the record of the previous case could stand in for one that was never written.
    station.files.Remove("TCALL.1");
    Run(c.keys);
    EXPECT_EQ(station.starter.started, std::vector<std::string>{c.program}) << c.keys;
    EXPECT_EQ(HandOverFile(), HandOver(c.menu, c.option)) << c.keys;
    EXPECT_EQ(station.terminal.shown.RowText(22), Row({{31, "Please Stand By..."}})) << c.keys;
  }
}

TEST_F(MenuTest, PointOfSaleEntriesSayTheyAreNotPartOfThisInstallation) {
  Install("", "", {});
  // One entry from each of the six menus.
  struct Case {
    const char* keys;
    const char* label;
  } cases[] = {{"11", "Dtrn"}, {"21", "Cust"}, {"36", "PhyIn"}, {"45", "Terms"}, {"54", "EOY"}, {"65", "Recv"}};
  for (const Case& c : cases) {
    const std::string notice = std::string(" ") + c.label + " is not part of this installation ";
    // This call stops at the notice by the exception, so the Run below types the same digits again
    // from the main menu.
    EXPECT_EQ(ScreenWaitingAfter(c.keys, 25, 25),
              Golden({notice.substr(0, notice.size() - 1) + "...Press <Esc>   _"})) << c.keys;
    Run(std::string(c.keys) + "{ESC}{ESC}{ESC}");  // the notice, the menu, the main menu
  }
  EXPECT_TRUE(station.starter.started.empty());
  EXPECT_EQ(HandOverFile(), "no hand-over");
}

TEST_F(MenuTest, ManagerLevelRefusesAWrongPasswordAndStartsForTheRightOne) {
  Install("SECRET", "BOSS", {{6, 4, 1}});
  // The digits 6 and 4 choose the entry; the three letters after them show as stars in a field of
  // eight.
  EXPECT_EQ(ScreenWaitingAfter("64sec", 25, 25),
            Golden({"Manager Password: ***_____                                     Stn: 1   9:30 AM"}))
      << "typed hidden";

  EXPECT_EQ(ScreenWaitingAfter("64nope{ENTER}", 25, 25), Golden({" Wrong Manager Password...Press <Esc>   _"}));
  // The three Escs close the notice, the Utilities menu and the main menu: a refusal leads back to
  // the menu it came from.
  Run("64nope{ENTER}{ESC}{ESC}{ESC}");
  EXPECT_TRUE(station.starter.started.empty());
  EXPECT_EQ(HandOverFile(), "no hand-over");

  // The stored password is in capitals, so this also shows that case does not matter.
  Run("64secret{ENTER}");
  EXPECT_EQ(station.starter.started, std::vector<std::string>{"QCOMPANY"});
  EXPECT_EQ(HandOverFile(), HandOver(6, 4));
  // Both the terminal and the program's own screen are searched. Leaving out the first letter lets
  // two searches catch "secret", "Secret" and "SECRET".
  for (int row = 1; row <= 25; ++row) {
    const std::string text = station.terminal.shown.RowText(row) + ctx.screen.RowText(row);
    EXPECT_EQ(text.find("ecret"), std::string::npos) << "row " << row << " shows the password";
    EXPECT_EQ(text.find("ECRET"), std::string::npos) << "row " << row << " shows the password";
  }
}

TEST_F(MenuTest, APasswordThatReadsLikeAKeyNameIsAPassword) {
  Install("ESC", "", {{6, 4, 1}});
  // Without braces these are the letters E, S and C; taken as the Esc key they would cancel the
  // prompt.
  Run("64ESC{ENTER}");
  EXPECT_EQ(station.starter.started, std::vector<std::string>{"QCOMPANY"});
}

TEST_F(MenuTest, EachLevelAsksForItsPasswordsInTurn) {
  Install("SECRET", "BOSS", {{5, 3, 2}, {6, 2, 3}, {2, 2, 0}});
  // Level 0 asks nothing, 1 the manager's password, 2 the comptroller's alone and 3 both, the
  // manager's first. So "secret" does not open 53, and "boss" fails at the first prompt of 62.
  // Blanks around a password are ignored. Esc at either prompt shows no notice, so the three Escs
  // then leave the prompt, the menu and the main menu.
  struct Case {
    const char* keys;
    const char* program;  // nullptr: refused, back on the main menu after the keys
  } cases[] = {
      {"53boss{ENTER}", "QMONTH"},
      {"53secret{ENTER}{ESC}{ESC}{ESC}", nullptr},
      {"62secret{ENTER}boss{ENTER}", "QUTIL"},
      {"62 Secret {ENTER}BOSS{ENTER}", "QUTIL"},
      {"62secret{ENTER}secret{ENTER}{ESC}{ESC}{ESC}", nullptr},
      {"62boss{ENTER}{ESC}{ESC}{ESC}", nullptr},
      {"62{ESC}{ESC}{ESC}", nullptr},
      {"62secret{ENTER}{ESC}{ESC}{ESC}", nullptr},
      {"22", "QPRICE"},
  };
  for (const Case& c : cases) {
    station.starter.started.clear();
    station.files.Remove("TCALL.1");
    Run(c.keys);
    if (c.program) {
      EXPECT_EQ(station.starter.started, std::vector<std::string>{c.program}) << c.keys;
    } else {
      EXPECT_TRUE(station.starter.started.empty()) << c.keys;
      EXPECT_EQ(HandOverFile(), "no hand-over") << c.keys;
    }
  }
}

TEST_F(MenuTest, ComptrollerPasswordIsAskedAfterTheManagers) {
  Install("SECRET", "BOSS", {{6, 2, 3}});
  EXPECT_EQ(ScreenWaitingAfter("62secret{ENTER}", 25, 25),
            Golden({"Comptroller Password: ________                                 Stn: 1   9:30 AM"}));
  // The notice names the password that failed, here the second one.
  EXPECT_EQ(ScreenWaitingAfter("62secret{ENTER}x{ENTER}", 25, 25),
            Golden({" Wrong Comptroller Password...Press <Esc>   _"}));
}

TEST_F(MenuTest, ALevelWhosePasswordIsNotSetAsksNothing) {
  // Level 3 would ask for both passwords, but an empty one is skipped without a prompt.
  Install("", "", {{6, 4, 3}});
  Run("64");
  EXPECT_EQ(station.starter.started, std::vector<std::string>{"QCOMPANY"});
}

TEST_F(MenuTest, PasswordsAndLevelsChangedElsewhereHoldAtOnce) {
  Install("", "", {});
  // Another station sets a manager password and protects the entry while
  // this menu waits.
  std::string& stations = station.files.Bytes("Qd2.Mas");
  stations.replace(0, 64, RecordWriter("Qd2.Mas", 1, 64).Text("1").Text("SECRET").Text("").Bytes());
  // The same byte 106 that Install computes for menu 6, entry 4. StartUp is not called again, so
  // the menu must read both files afresh instead of keeping what start-up saw.
  station.files.Bytes("Qd4.Mas")[20 * 5 + 2 * 3] = 1;
  EXPECT_EQ(ScreenWaitingAfter("64", 25, 25),
            Golden({"Manager Password: ________                                     Stn: 1   9:30 AM"}));
  Run("64secret{ENTER}");
  EXPECT_EQ(station.starter.started, std::vector<std::string>{"QCOMPANY"});
}

// An unreadable record must not count as one without passwords, which would open the entry
// unasked. The first byte is a text's length, and 127 cannot fit in a record of 64 bytes.
TEST_F(MenuTest, ADamagedPasswordRecordOpensNoEntry) {
  Install("", "", {});
  station.files.Bytes("Qd2.Mas")[0] = '\x7F';  // the station count runs past the record
  EXPECT_EQ(ScreenWaitingAfter("64", 22, 25),
            Golden({"      Damaged record 1 of Qd2.Mas: a text runs past the record at byte 1", "", "",
                    "Press  <Esc>   _"}));
  // One Esc each for the message, the menu and the main menu.
  Run("64{ESC}{ESC}{ESC}");
  EXPECT_TRUE(station.starter.started.empty());
  EXPECT_EQ(HandOverFile(), "no hand-over");
}

TEST(PickUp, SaysItIsNotPartOfThisInstallationUntilEsc) {
  FakeStation station;
  WriteInstallation(station.files, FreshInstallation());
  StartUp(station.context, kPickUpProgram);
  station.keyboard.Type("x{ENTER}");
  // Neither the letter nor Enter ends the notice; both are used up and it waits for another key.
  EXPECT_THROW(RunPickUp(station.context), platform::KeyboardScriptExhausted);
  // Only the title's 17 characters are compared; the rest of the row is left unchecked.
  EXPECT_EQ(station.terminal.shown.RowText(1).substr(0, 17), " Pick-Up Journal ");
  EXPECT_EQ(station.terminal.shown.RowText(25),
            Row(" The Pick-Up Journal is not part of this installation...Press <Esc>   _"));
  station.keyboard.Type("{ESC}");
  RunPickUp(station.context);
  EXPECT_TRUE(station.keyboard.Empty());
}

}  // namespace
}  // namespace qor
