// QCOMPANY as a shop manager uses it: edit, leave, come back; two stations
// saving at once, each keeping what the other changed; an idle form costs
// no CPU.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/station_lock.h"
#include "tests/e2e/tmux_session.h"

namespace qor::e2e {
namespace {

// Runs QCOMPANY in tmux sessions on scratch installations and checks the screen, the exit status
// and the text of QdB1.MAS. A test waits for this title before it sends keys, so the form has been
// drawn and the cursor is where the counted Down keys expect it. Escape then saves and leaves, and
// the file is compared after WaitForExit, except where a held lock is meant to keep it unchanged.
// In the tests with two stations, the order of the waits and Escapes decides what a station has
// loaded and who saves first.
constexpr const char* kForm = "Edit Company Information, then press <Esc>";

// Moves from the branch number down to the company name and types a new one.
void TypeCompanyName(TmuxSession& session, const std::string& name) {
  // The loop sends four Downs, from row 1 to row 5. The count holds only on a freshly opened form,
  // with the cursor still on its first row.
  for (int row = 1; row < 5; ++row) session.Key("Down");
  session.Type(name);
  session.Key("Enter");
}

// User plus system CPU time of a process, in clock ticks.
long CpuTicks(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The second field is the command name in parentheses, which may hold spaces or parentheses
  // itself, so splitting starts after the last ')'. The 2 skips it and the blank, which makes the
  // next word field 3. If the process is gone the line is empty, npos + 2 wraps to 1 and substr
  // throws, so a vanished process never counts as zero ticks.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  // Fields are numbered as Linux documents them, from 1: utime is 14 and stime 15.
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
  // The whole vector is compared, so a second start of QMENU, or one in another directory, fails
  // too.
  EXPECT_EQ(shop.Started(), std::vector<std::string>{"QMENU in " + shop.path()});
  TmuxSession again = shop.Start("QCOMPANY");
  ASSERT_TRUE(again.WaitFor(kForm)) << again.ScreenText();
  // Only the top row is searched; the name in the form's own field could not satisfy this.
  EXPECT_NE(again.Screen()[0].find("SUNRISE VALET"), std::string::npos) << again.ScreenText();
  again.Key("Escape");
  EXPECT_EQ(again.WaitForExit(), 0);
}

TEST(CompanyEndToEnd, TwoStationsSavingAtOnceBothFinishWithOneWholeLine) {
  ScratchInstallation shop(true);
  shop.FakeProgram("QMENU");
  TmuxSession first = shop.Start("QCOMPANY", {{"QOR_STATION", "1"}});
  TmuxSession second = shop.Start("QCOMPANY", {{"QOR_STATION", "2"}});
  // Both forms must be up before either is changed, so that neither station loads the other's
  // saved name.
  ASSERT_TRUE(first.WaitFor(kForm)) << first.ScreenText();
  ASSERT_TRUE(second.WaitFor(kForm)) << second.ScreenText();
  TypeCompanyName(first, "FIRST STATION");
  TypeCompanyName(second, "SECOND STATION");
  // No wait stands between the two Escapes, so the saves may overlap and either station may come
  // last.
  first.Key("Escape");
  second.Key("Escape");
  EXPECT_EQ(first.WaitForExit(), 0) << first.ScreenText();
  EXPECT_EQ(second.WaitForExit(), 0) << second.ScreenText();

  const std::string line = ReadFile(shop.File("QdB1.MAS"));
  ASSERT_GE(line.size(), 2u);
  // The first CR LF must be the last two bytes, which rules out a second line. The size check
  // above keeps size() - 2 from wrapping round.
  EXPECT_EQ(line.find("\r\n"), line.size() - 2) << "one line: " << line;
  const bool first_won = line.find("\"FIRST STATION           \"") != std::string::npos;
  const bool second_won = line.find("\"SECOND STATION          \"") != std::string::npos;
  // Both stations changed the same field, so exactly one name may survive. A name mixed from both
  // matches neither padded text, leaves both flags false and fails here.
  EXPECT_NE(first_won, second_won) << line;
  int fields = 0;
  for (char c : line) fields += c == '"';
  EXPECT_EQ(fields, 42) << "21 quoted fields: " << line;
}

// Moves from the branch number down `rows` rows and types a new value.
void TypeValue(TmuxSession& session, int rows, const std::string& value) {
  for (int row = 0; row < rows; ++row) session.Key("Down");
  session.Type(value);
  session.Key("Enter");
}

// The demo's company line with the given fields (quoted, padded) in
// place of the demo's.
std::string WithFields(std::string line, const std::vector<std::pair<std::string, std::string>>& replaced) {
  for (const auto& [old_field, new_field] : replaced) {
    // The quotes are part of the search text, so a whole field is matched. New fields must be
    // padded to the old width, as "Decatur" is to the 15 characters of "Springfield    ", or the
    // expected line changes length.
    const std::size_t at = line.find(old_field);
    // A missing field comes back as a message, which then shows up in the caller's failed
    // comparison.
    if (at == std::string::npos) return "no " + old_field + " in " + line;
    line.replace(at, old_field.size(), new_field);
  }
  return line;
}

TEST(CompanyEndToEnd, AStationThatLoadedEarlierAndLeavesUnchangedKeepsTheOtherStationsTelephone) {
  ScratchInstallation shop(true);
  shop.FakeProgram("QMENU");
  const std::string before = ReadFile(shop.File("QdB1.MAS"));
  TmuxSession third = shop.Start("QCOMPANY", {{"QOR_STATION", "3"}});
  // The third station has to show its form before the second starts; otherwise it could load the
  // new telephone and the test would prove nothing.
  ASSERT_TRUE(third.WaitFor(kForm)) << third.ScreenText();
  {
    TmuxSession second = shop.Start("QCOMPANY", {{"QOR_STATION", "2"}});
    ASSERT_TRUE(second.WaitFor(kForm)) << second.ScreenText();
    TypeValue(second, 3, "217-555-0199");
    second.Key("Escape");
    EXPECT_EQ(second.WaitForExit(), 0) << second.ScreenText();
  }
  const std::string saved = ReadFile(shop.File("QdB1.MAS"));
  EXPECT_EQ(saved, WithFields(before, {{"\"217-555-0143\"", "\"217-555-0199\""}}));
  third.Key("Escape");
  EXPECT_EQ(third.WaitForExit(), 0) << third.ScreenText();
  EXPECT_EQ(ReadFile(shop.File("QdB1.MAS")), saved) << "the unchanged form writes nothing";
}

TEST(CompanyEndToEnd, TwoStationsChangingDifferentFieldsBothKeepTheirChange) {
  ScratchInstallation shop(true);
  shop.FakeProgram("QMENU");
  const std::string before = ReadFile(shop.File("QdB1.MAS"));
  TmuxSession second = shop.Start("QCOMPANY", {{"QOR_STATION", "2"}});
  TmuxSession third = shop.Start("QCOMPANY", {{"QOR_STATION", "3"}});
  ASSERT_TRUE(second.WaitFor(kForm)) << second.ScreenText();
  ASSERT_TRUE(third.WaitFor(kForm)) << third.ScreenText();
  TypeValue(second, 3, "217-555-0199");
  TypeValue(third, 7, "Decatur");
  second.Key("Escape");
  EXPECT_EQ(second.WaitForExit(), 0) << second.ScreenText();
  // The third station saves after the second has ended, with the old telephone still in what it
  // loaded. Writing its loaded line back whole would bring 0143 back; the expected line needs both
  // changes.
  third.Key("Escape");
  EXPECT_EQ(third.WaitForExit(), 0) << third.ScreenText();
  EXPECT_EQ(ReadFile(shop.File("QdB1.MAS")),
            WithFields(before, {{"\"217-555-0143\"", "\"217-555-0199\""},
                                {"\"Springfield    \"", "\"Decatur        \""}}));
}

// Another station holds the company file's lock: the save waits, says so
// on the message bar, and writes the line once the lock is let go.
TEST(CompanyEndToEnd, ASaveThatMeetsTheFileLockedSaysWhatItWaitsFor) {
  ScratchInstallation shop(true);
  shop.FakeProgram("QMENU");
  const std::string before = ReadFile(shop.File("QdB1.MAS"));
  // An optional lets the test drop the lock in the middle, with reset(), while the session is
  // still waiting.
  std::optional<StationLock> held;
  ASSERT_NO_THROW(held.emplace(shop.path(), "QdB1.MAS", 1));
  TmuxSession session = shop.Start("QCOMPANY", {{"QOR_STATION", "2"}});
  ASSERT_TRUE(session.WaitFor(kForm)) << session.ScreenText();
  TypeValue(session, 3, "217-555-0199");
  session.Key("Escape");
  ASSERT_TRUE(session.WaitFor("Waiting for record 1 of QdB1.MAS, held by another station")) << session.ScreenText();
  EXPECT_EQ(ReadFile(shop.File("QdB1.MAS")), before);
  held.reset();
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  EXPECT_EQ(ReadFile(shop.File("QdB1.MAS")), WithFields(before, {{"\"217-555-0143\"", "\"217-555-0199\""}}));
}

TEST(CompanyEndToEnd, WaitingAtTheFormUsesNoCpu) {
  ScratchInstallation shop(true);
  shop.FakeProgram("QMENU");
  TmuxSession session = shop.Start("QCOMPANY");
  ASSERT_TRUE(session.WaitFor(kForm)) << session.ScreenText();
  const int pid = session.PanePid();
  ASSERT_GT(pid, 0);
  // The first reading comes after the form is drawn, so the cost of starting up is left out. At
  // the usual 100 ticks a second the sleep spans 150 ticks, of which 2 are allowed.
  const long before = CpuTicks(pid);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_LE(CpuTicks(pid) - before, 2) << "an idle form must sleep in the kernel";
  session.Key("Escape");
  EXPECT_EQ(session.WaitForExit(), 0);
}

}  // namespace
}  // namespace qor::e2e
