// QCOMPANY as a shop manager uses it: edit, leave, come back; two stations
// saving at once; an idle form costs no CPU.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/tmux_session.h"

namespace qor::e2e {
namespace {

constexpr const char* kForm = "Edit Company Information, then press <Esc>";

// Moves from the branch number down to the company name and types a new one.
void TypeCompanyName(TmuxSession& session, const std::string& name) {
  for (int row = 1; row < 5; ++row) session.Key("Down");
  session.Type(name);
  session.Key("Enter");
}

// User plus system CPU time of a process, in clock ticks.
long CpuTicks(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int n = 3; fields >> field; ++n) {
    if (n == 14) utime = std::stol(field);
    if (n == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return utime + stime;
}

TEST(CompanyEndToEnd, EditedNameShowsInTheTitleBarOfTheNextRun) {
  ScratchInstallation shop(true);
  shop.FakeProgram("QMENU");
  {
    TmuxSession session = shop.Start("QCOMPANY");
    ASSERT_TRUE(session.WaitFor(kForm)) << session.ScreenText();
    TypeCompanyName(session, "SUNRISE VALET");
    session.Key("Escape");
    EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  }
  EXPECT_EQ(shop.Started(), std::vector<std::string>{"QMENU in " + shop.path()});
  TmuxSession again = shop.Start("QCOMPANY");
  ASSERT_TRUE(again.WaitFor(kForm)) << again.ScreenText();
  EXPECT_NE(again.Screen()[0].find("SUNRISE VALET"), std::string::npos) << again.ScreenText();
  again.Key("Escape");
  EXPECT_EQ(again.WaitForExit(), 0);
}

TEST(CompanyEndToEnd, TwoStationsSavingAtOnceBothFinishWithOneWholeLine) {
  ScratchInstallation shop(true);
  shop.FakeProgram("QMENU");
  TmuxSession first = shop.Start("QCOMPANY");
  TmuxSession second = shop.Start("QCOMPANY");
  ASSERT_TRUE(first.WaitFor(kForm)) << first.ScreenText();
  ASSERT_TRUE(second.WaitFor(kForm)) << second.ScreenText();
  TypeCompanyName(first, "FIRST STATION");
  TypeCompanyName(second, "SECOND STATION");
  first.Key("Escape");
  second.Key("Escape");
  EXPECT_EQ(first.WaitForExit(), 0) << first.ScreenText();
  EXPECT_EQ(second.WaitForExit(), 0) << second.ScreenText();

  const std::string line = ReadFile(shop.File("QdB1.MAS"));
  ASSERT_GE(line.size(), 2u);
  EXPECT_EQ(line.find("\r\n"), line.size() - 2) << "one line: " << line;
  const bool first_won = line.find("\"FIRST STATION           \"") != std::string::npos;
  const bool second_won = line.find("\"SECOND STATION          \"") != std::string::npos;
  EXPECT_NE(first_won, second_won) << line;
  int fields = 0;
  for (char c : line) fields += c == '"';
  EXPECT_EQ(fields, 42) << "21 quoted fields: " << line;
}

TEST(CompanyEndToEnd, WaitingAtTheFormUsesNoCpu) {
  ScratchInstallation shop(true);
  shop.FakeProgram("QMENU");
  TmuxSession session = shop.Start("QCOMPANY");
  ASSERT_TRUE(session.WaitFor(kForm)) << session.ScreenText();
  const int pid = session.PanePid();
  ASSERT_GT(pid, 0);
  const long before = CpuTicks(pid);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_LE(CpuTicks(pid) - before, 2) << "an idle form must sleep in the kernel";
  session.Key("Escape");
  EXPECT_EQ(session.WaitForExit(), 0);
}

}  // namespace
}  // namespace qor::e2e
