// Keys as terminals really send them: modified keys the terminal
// description does not name, a window one row short, type-ahead across the
// hand-over to the menu.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/e2e/tmux_session.h"

namespace qor::e2e {
namespace {

using std::chrono::milliseconds;

constexpr const char* kForm = "Edit Company Information, then press <Esc>";

// Long enough for a program that wrongly took a key to act on it.
void LetItAct() { std::this_thread::sleep_for(milliseconds(400)); }

TEST(KeysEndToEnd, KeysTheTerminalDescriptionLacksAreIgnoredWhole) {
  ScratchInstallation shop(true);
  shop.FakeProgram("QMENU");
  // tmux sends Ctrl, Shift and Alt keys in xterm's form, which the screen
  // description does not list.
  TmuxSession session = shop.Start("QCOMPANY", {{"TERM", "screen"}});
  ASSERT_TRUE(session.WaitFor(kForm)) << session.ScreenText();
  const std::vector<std::string> before = session.Screen();
  for (const char* key : {"C-Down", "C-Right", "S-Up", "M-x", "M-Down", "C-F5", "S-Home"}) {
    SCOPED_TRACE(key);
    session.Key(key);
    LetItAct();
    EXPECT_TRUE(shop.Started().empty()) << "the key left the form";
    EXPECT_EQ(session.Screen(), before) << session.ScreenText();
  }
  session.Key("Escape");
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  EXPECT_EQ(shop.Started(), std::vector<std::string>{"QMENU in " + shop.path()});
}

TEST(KeysEndToEnd, AWindowOneRowShortIgnoresKeysUntilItIsEnlarged) {
  ScratchInstallation shop(true);
  shop.FakeProgram("QMENU");
  const std::string company = ReadFile(shop.File("QdB1.MAS"));
  TmuxSession session = shop.Start("QCOMPANY", {}, WindowSize{80, 24});
  ASSERT_TRUE(session.WaitFor("until then.")) << session.ScreenText();
  EXPECT_EQ(session.Screen()[0], "Please enlarge this window to at least 80 columns and 25 rows, or press Esc to");
  EXPECT_EQ(session.Screen()[1], "leave the program. Other keys are ignored until then.");
  for (int row = 1; row < 5; ++row) session.Key("Down");
  session.Type("UNSEEN NAME");
  session.Key("Enter");
  LetItAct();
  EXPECT_TRUE(shop.Started().empty()) << "a key reached the hidden form";
  EXPECT_EQ(ReadFile(shop.File("QdB1.MAS")), company);

  session.Resize(WindowSize{80, 25});
  ASSERT_TRUE(session.WaitFor(kForm)) << session.ScreenText();
  EXPECT_EQ(session.ScreenText().find("UNSEEN"), std::string::npos) << session.ScreenText();
  session.Key("Escape");
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
}

// A terminal that cannot grow to 25 rows (xterm without allowWindowOps,
// st, kitty): Esc on the notice leaves as Esc on the first screen does,
// and nothing is saved.
TEST(KeysEndToEnd, EscOnTheNoticeOfAWindowThatCannotGrowLeavesTheProgram) {
  struct Case {
    const char* program;
    std::vector<std::string> started;
  } cases[] = {
      {"QCOMPANY", {"QMENU"}},
      {"QMONTH", {"QMENU"}},
      {"QMENU", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    ScratchInstallation shop(true);
    if (!c.started.empty()) shop.FakeProgram("QMENU");
    const std::string company = ReadFile(shop.File("QdB1.MAS"));
    TmuxSession session = shop.Start(c.program, {}, WindowSize{80, 24});
    ASSERT_TRUE(session.WaitFor("press Esc to")) << session.ScreenText();
    session.Type("X");
    session.Key("Escape");
    EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
    std::vector<std::string> started;
    for (const std::string& program : c.started) started.push_back(program + " in " + shop.path());
    EXPECT_EQ(shop.Started(), started);
    EXPECT_EQ(ReadFile(shop.File("QdB1.MAS")), company);
  }
}

TEST(KeysEndToEnd, AKeyTypedDuringTheHandOverReachesTheMenu) {
  ScratchInstallation shop(true);
  TmuxSession session = shop.Start("QCOMPANY");
  ASSERT_TRUE(session.WaitFor(kForm)) << session.ScreenText();
  session.Key("Escape");
  // After the escape delay, so that it is a key of its own and not Alt+6,
  // but while the form saves and the menu starts.
  std::this_thread::sleep_for(milliseconds(40));
  session.Type("6");
  EXPECT_TRUE(session.WaitFor("Utilities Menu")) << session.ScreenText();
}

}  // namespace
}  // namespace qor::e2e
