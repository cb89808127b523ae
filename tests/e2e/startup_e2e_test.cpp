// A real program in a terminal: it starts on a scratch installation and
// hands over to the menu program, or stops with its message.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/tmux_session.h"

namespace qor::e2e {
namespace {

class StartUpEndToEnd : public ::testing::Test {
 protected:
  StartUpEndToEnd() { shop_.FakeProgram("QMENU"); }
  ScratchInstallation shop_;
};

TEST_F(StartUpEndToEnd, ProgramHandsOverToTheMenuProgramOnPath) {
  TmuxSession session = shop_.Start("QPRICE");
  ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
  session.Key("Escape");
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  EXPECT_EQ(shop_.Started(), std::vector<std::string>{"QMENU in " + shop_.path()});
}

TEST_F(StartUpEndToEnd, MissingCompanyFileStopsWithItsMessage) {
  std::filesystem::remove(shop_.File("QdB1.MAS"));
  TmuxSession session = shop_.Start("QCOMPANY");
  EXPECT_EQ(session.WaitForExit(), 1) << session.ScreenText();
  // The screen can still be read after the exit, because the shell in the pane sleeps on.
  EXPECT_TRUE(session.WaitFor("File QdB1.MAS Not Found")) << session.ScreenText();
  EXPECT_TRUE(shop_.Started().empty()) << "a stop must not start the menu";
}

// Two terminals with one station number would share its hand-over file
// and journal: the second program is refused while the first runs, also
// while the menu hands over to a program, and " 3" is station 3.
TEST(StationEndToEnd, ASecondProgramOnAStationIsRefusedWhileTheFirstRunsThroughItsHandOvers) {
  ScratchInstallation demo(true);  // three stations
  TmuxSession menu = demo.Start("QMENU", {{"QOR_STATION", "3"}});
  ASSERT_TRUE(menu.WaitFor("Select Menu")) << menu.ScreenText();
  menu.Type("2");
  ASSERT_TRUE(menu.WaitFor("Select Option")) << menu.ScreenText();
  menu.Type("2");  // the price list: the menu hands over to QPRICE
  ASSERT_TRUE(menu.WaitFor("Price List Maintenance")) << menu.ScreenText();
  for (const char* same : {" 3", "3 "}) {
    TmuxSession second = demo.Start("QCOMPANY", {{"QOR_STATION", same}});
    EXPECT_EQ(second.WaitForExit(), 1) << second.ScreenText();
    EXPECT_TRUE(second.WaitFor("Station 3 is in use: another program runs as station 3")) << second.ScreenText();
  }
  TmuxSession other = demo.Start("QCOMPANY", {{"QOR_STATION", "2"}});
  ASSERT_TRUE(other.WaitFor("Edit Company Information")) << other.ScreenText();
  other.Key("Escape");
  menu.Key("Escape");  // QPRICE hands back to QMENU, still station 3
  ASSERT_TRUE(menu.WaitFor("Select Menu")) << menu.ScreenText();
  TmuxSession while_in_menu = demo.Start("QCOMPANY", {{"QOR_STATION", "3"}});
  EXPECT_EQ(while_in_menu.WaitForExit(), 1) << while_in_menu.ScreenText();
  menu.Key("Escape");
  EXPECT_EQ(menu.WaitForExit(), 0) << menu.ScreenText();
  demo.FakeProgram("QMENU");
  TmuxSession after = demo.Start("QCOMPANY", {{"QOR_STATION", "3"}});
  ASSERT_TRUE(after.WaitFor("Edit Company Information")) << after.ScreenText();
  after.Key("Escape");
  EXPECT_EQ(after.WaitForExit(), 0) << after.ScreenText();
}

TEST(TmuxSessionTest, TypesTextAsItIsEvenWithALeadingHyphen) {
  ScratchDirectory scratch;
  TmuxSession session("cat", scratch.path(), {{"PATH", "/usr/bin:/bin"}});
  for (const char* text : {"-9.50", "--demo", "'quoted' \"too\""}) {
    session.Type(text);
    session.Key("Enter");
    // The text must appear twice, once echoed by the terminal and once written back by cat.
    EXPECT_TRUE(session.WaitFor(std::string(text) + "\n" + text)) << text << "\n" << session.ScreenText();
  }
}

TEST_F(StartUpEndToEnd, MissingMenuProgramIsReported) {
  TmuxSession session(BinDirectory() + "/QMONTH", shop_.path(), {{"PATH", "/usr/bin:/bin"}, {"TERM", "xterm-256color"}});
  ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
  session.Key("Escape");
  EXPECT_EQ(session.WaitForExit(), 1) << session.ScreenText();
  EXPECT_TRUE(session.WaitFor("Cannot start QMENU")) << session.ScreenText();
}

}  // namespace
}  // namespace qor::e2e
