// qor-check while a station works: it says which record it waits for, and
// names the file it could not check.

#include <gtest/gtest.h>

#include "platform/installation_locks.h"
#include "tests/e2e/station_lock.h"
#include "tests/e2e/tmux_session.h"

namespace qor::e2e {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CheckEndToEnd, ACheckWaitsForAFileAStationHoldsThenSaysItWasNotChecked) {
  ScratchInstallation shop;
  StationLock station_devices(shop.path(), "Qd2.Mas", 1);
  const CommandResult check =
      RunCommand(ShellQuoted(BinDirectory() + "/qor-check") + " --wait 1 " + ShellQuoted(shop.path()));
  EXPECT_EQ(check.status, 3) << check.output;
  EXPECT_TRUE(Contains(check.output, "qor-check: waiting for record 1 of Qd2.Mas, which another station holds"))
      << check.output;
  EXPECT_TRUE(Contains(check.output, "Qd2.Mas: another station held its lock for 1 s; not checked")) << check.output;
}

CommandResult RunCheck(const std::string& directory) {
  return RunCommand(ShellQuoted(BinDirectory() + "/qor-check") + " " + ShellQuoted(directory));
}

// What runs in the shop besides the files' content: a program at its
// menu, whose save may not be in the files yet; a restore, under which
// nothing is checked.
TEST(CheckEndToEnd, SaysWhatRunsInTheShop) {
  ScratchInstallation shop;
  shop.FakeProgram("QMENU");
  {
    TmuxSession price = shop.Start("QPRICE");
    ASSERT_TRUE(price.WaitFor("Select Option")) << price.ScreenText();
    const CommandResult check = RunCheck(shop.path());
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_TRUE(Contains(check.output, "note: 1 program of the installation runs there: what it is saving now is "
                                       "not yet in the files"))
        << check.output;
    price.Key("Escape");
    EXPECT_EQ(price.WaitForExit(), 0) << price.ScreenText();
  }
  const CommandResult idle = RunCheck(shop.path());
  EXPECT_EQ(idle.status, 0) << idle.output;
  EXPECT_FALSE(Contains(idle.output, "note:")) << idle.output;

  platform::InstallationAlone restoring(shop.path());
  ASSERT_TRUE(restoring.held());
  const CommandResult check = RunCheck(shop.path());
  EXPECT_EQ(check.status, 3) << check.output;
  EXPECT_TRUE(Contains(check.output, "installation: a restore is replacing its files; not checked: check again when "
                                     "it has ended"))
      << check.output;
}

}  // namespace
}  // namespace qor::e2e
