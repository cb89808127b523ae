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
