// qor-check while a station works: it says which record it waits for, and
// names the file it could not check.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qor::e2e
