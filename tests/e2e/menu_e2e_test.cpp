// The installation's menu in a terminal: password levels, the hand-over
// record and the program it starts; the pick-up journal stand-in.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/record.h"
#include "records/hand_over.h"
#include "tests/e2e/tmux_session.h"

namespace qor::e2e {
namespace {

// Drives the real menu, and once the pick-up journal, in a terminal against a scratch installation
// whose other programs are fakes. Tests type keys, wait for the text each key should bring up, and
// then compare the exit code, the list of started fakes and the hand-over file. Each wait comes
// before the next key, so that a key cannot reach the screen before the one it is meant for.
class MenuEndToEnd : public ::testing::Test {
 protected:
  MenuEndToEnd() {
    for (const char* program : {"QUTIL", "QCOMPANY", "QFILES", "QPRICE", "QMONTH"}) shop_.FakeProgram(program);
  }

  // A manager password and level 1 for "CInf" (menu 6, entry 4), as the
  // utilities store them.
  void ProtectCompanyInformation() {
    std::string stations = ReadFile(shop_.File("Qd2.Mas"));
    // Exactly the first 64 bytes are swapped for a record of the same length, so the records after
    // it keep their offsets.
    stations.replace(0, 64, RecordWriter("Qd2.Mas", 1, 64).Text("1").Text("SECRET").Text("").Bytes());
    WriteFile(shop_.File("Qd2.Mas"), stations);
    std::string levels(128, '\0');
    // Each menu takes 20 bytes and each entry 2, both counted from 0 here: menu 6, entry 4 is
    // (6-1)*20 + (4-1)*2 = byte 106. All other bytes stay zero.
    levels[20 * 5 + 2 * 3] = 1;
    WriteFile(shop_.File("Qd4.Mas"), levels);
  }

  ScratchInstallation shop_;
};

TEST_F(MenuEndToEnd, ManagerLevelRefusesAWrongPasswordAndStartsTheProgramForTheRightOne) {
  ProtectCompanyInformation();
  TmuxSession menu = shop_.Start("QMENU");
  ASSERT_TRUE(menu.WaitFor("Select Menu")) << menu.ScreenText();
  menu.Type("6");
  ASSERT_TRUE(menu.WaitFor("Utilities Menu")) << menu.ScreenText();
  menu.Type("4");
  ASSERT_TRUE(menu.WaitFor("Manager Password:")) << menu.ScreenText();
  menu.Type("guess");
  menu.Key("Enter");
  ASSERT_TRUE(menu.WaitFor("Wrong Manager Password...Press <Esc>")) << menu.ScreenText();
  EXPECT_EQ(menu.ScreenText().find("guess"), std::string::npos) << "the typed password is shown";
  menu.Key("Escape");
  ASSERT_TRUE(menu.WaitFor("Select Option")) << menu.ScreenText();
  EXPECT_TRUE(shop_.Started().empty());

  menu.Type("4");
  ASSERT_TRUE(menu.WaitFor("Manager Password:")) << menu.ScreenText();
  // Typed in lower case although "SECRET" is stored: the password has to match whatever its case.
  menu.Type("secret");
  // Six stars for six letters show that the whole password has arrived before Enter is sent.
  ASSERT_TRUE(menu.WaitFor("Manager Password: ******")) << menu.ScreenText();
  menu.Key("Enter");
  EXPECT_EQ(menu.WaitForExit(), 0) << menu.ScreenText();
  // The whole list is compared, so a start left over from the refused attempt would fail here too.
  EXPECT_EQ(shop_.Started(), std::vector<std::string>{"QCOMPANY in " + shop_.path()});
  EXPECT_EQ(ReadFile(shop_.File("TCALL.1")), EncodeHandOverRecord({6, 4}, "TCALL.1"));
}

TEST_F(MenuEndToEnd, EachStationLeavesItsOwnHandOver) {
  ScratchInstallation demo(true);  // three stations
  demo.FakeProgram("QUTIL");
  TmuxSession menu = demo.Start("QMENU", {{"QOR_STATION", "3"}});
  ASSERT_TRUE(menu.WaitFor("Stn: 3")) << menu.ScreenText();
  menu.Type("6");
  ASSERT_TRUE(menu.WaitFor("Utilities Menu")) << menu.ScreenText();
  menu.Type("2");
  EXPECT_EQ(menu.WaitForExit(), 0) << menu.ScreenText();
  EXPECT_EQ(demo.Started(), std::vector<std::string>{"QUTIL in " + demo.path()});
  EXPECT_EQ(ReadFile(demo.File("TCALL.3")), EncodeHandOverRecord({6, 2}, "TCALL.3"));
  // Station 3 must not write under station 1's name as well.
  EXPECT_FALSE(std::filesystem::exists(demo.File("TCALL.1")));
}

TEST_F(MenuEndToEnd, EscOnTheMainMenuEndsTheSession) {
  TmuxSession menu = shop_.Start("QMENU");
  ASSERT_TRUE(menu.WaitFor("Select Menu")) << menu.ScreenText();
  menu.Type("1");
  ASSERT_TRUE(menu.WaitFor("Daily Menu")) << menu.ScreenText();
  menu.Type("1");
  ASSERT_TRUE(menu.WaitFor("Dtrn is not part of this installation")) << menu.ScreenText();
  // Each Esc goes back one level only: from the message to the Daily Menu, then to the main menu,
  // then out.
  menu.Key("Escape");
  ASSERT_TRUE(menu.WaitFor("Select Option")) << menu.ScreenText();
  menu.Key("Escape");
  ASSERT_TRUE(menu.WaitFor("Select Menu")) << menu.ScreenText();
  menu.Key("Escape");
  EXPECT_EQ(menu.WaitForExit(), 0) << menu.ScreenText();
  EXPECT_TRUE(shop_.Started().empty());
}

TEST_F(MenuEndToEnd, PickUpJournalSaysSoAndGoesBackToTheMenu) {
  // Leaving the journal starts the menu, so here QMENU is a fake too and its start shows up in
  // Started().
  shop_.FakeProgram("QMENU");
  TmuxSession pick_up = shop_.Start("QPICKUP");
  ASSERT_TRUE(pick_up.WaitFor("The Pick-Up Journal is not part of this installation")) << pick_up.ScreenText();
  pick_up.Key("Escape");
  EXPECT_EQ(pick_up.WaitForExit(), 0) << pick_up.ScreenText();
  EXPECT_EQ(shop_.Started(), std::vector<std::string>{"QMENU in " + shop_.path()});
}

}  // namespace
}  // namespace qor::e2e
