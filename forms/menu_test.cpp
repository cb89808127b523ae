/*
 * Drives RunMenu with scripted keys on a fake station and compares the screen, the returned row
 * and the number of job runs. A script that runs out throws at the next key read, which freezes
 * the screen as the user would see it while the menu waits.
 */
#include "forms/menu.h"

#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "forms/test_support.h"
#include "screen/screen.h"

namespace qor {
namespace {

using test::Golden;

class MenuTest : public test::ScreenTest {
 protected:
  MenuTest() { test::StartStation(station); }

  // Two jobs that count their runs and move the bar off row 1, and a row
  // that leaves the menu.
  JobMenu Counting(std::string_view title = "Office Jobs") {
    // The heading and the three texts are each 16 characters wide, the width of the frame in the
    // golden rows.
    return {.title = title,
            .heading = "Office Jobs     ",
            .jobs = {{"1  Count One    ", [this] { ++runs[1]; }},
                     {"2  Count Two    ", [this] { ++runs[2]; }},
                     {"3  Leave        ", nullptr}},
            .top = 5,
            .left = 3};
  }

  // Indexed by the menu digit, so element 0 stays unused.
  int runs[3] = {};
};

TEST_F(MenuTest, ShowsTitleRowsAndPromptAndWaitsOnTheFirstRow) {
  RunUntilWaiting("", [&] { RunMenu(ctx, Counting()); });
  EXPECT_EQ(Shown(1, 11), Golden({" Office Jobs                      ACME CLEANERS                        01/15/26",
                                  "",
                                  " ╔════════════════╗",
                                  " ║Office Jobs     ║",
                                  " ╠════════════════╣",
                                  " ║1  Count One    ║",
                                  " ║                ║",
                                  " ║2  Count Two    ║",
                                  " ║                ║",
                                  " ║3  Leave        ║",
                                  " ╚════════════════╝"}));
  // Row 6 is the first choice: 2 cells before the bar, 16 under it and 62 after it make the 80
  // columns.
  EXPECT_EQ(station.terminal.shown.RowAttributes(6), Runs({{0x02, 2}, {0x70, 16}, {0x02, 62}}));
  EXPECT_EQ(Shown(22, 22), Golden({"                                     <Esc>"}));
  EXPECT_EQ(Shown(25, 25), Golden({"Select Option                                                  Stn: 1   9:30 AM_"}));
}

TEST_F(MenuTest, RunsTheJobsChosenUntilEscOrARowWithoutAJob) {
  const struct {
    std::string keys;
    std::optional<int> end;
    int first, second;
  } cases[] = {
      {"{ESC}", std::nullopt, 0, 0},
      {"3", 3, 0, 0},
      {"1{ESC}", std::nullopt, 1, 0},
      {"2{DOWN}{ENTER}{ESC}", std::nullopt, 0, 2},  // the bar is back on row 1 after a job
      {"12{DOWN}{DOWN}{ENTER}", 3, 1, 1},
  };
  for (const auto& c : cases) {
    // The fixture is shared by the cases, so the counts start again for each. In the last one, 1
    // and 2 run a job each, then two steps down from row 1 reach row 3, which has no job and is
    // returned.
    runs[1] = runs[2] = 0;
    std::optional<int> end;
    RunToEnd(c.keys, [&] { end = RunMenu(ctx, Counting()); });
    EXPECT_EQ(end, c.end) << c.keys;
    EXPECT_EQ(runs[1], c.first) << c.keys;
    EXPECT_EQ(runs[2], c.second) << c.keys;
  }
}

TEST_F(MenuTest, AJobThatFailsIsShownAndTheMenuComesBack) {
  JobMenu menu = Counting();
  menu.jobs[0].run = [] { throw Error("C:QdP1.Mas cannot be read: Permission denied"); };
  // The only key picks the failing job, so the script runs out while its message waits for Esc.
  RunUntilWaiting("1", [&] { RunMenu(ctx, menu); });
  EXPECT_EQ(Shown(22, 22), Golden({"                 C:QdP1.Mas cannot be read: Permission denied"}));

  station.keyboard = platform::ScriptedKeyboard();
  // Here Esc answers the message, not the menu: had it ended the menu, RunMenu would return and
  // the expected exception would not come.
  RunUntilWaiting("1{ESC}", [&] { RunMenu(ctx, menu); });
  EXPECT_EQ(Shown(6, 6), Golden({" ║1  Count One    ║"}));
  EXPECT_EQ(Shown(25, 25), Golden({"Select Option                                                  Stn: 1   9:30 AM_"}));
}

TEST_F(MenuTest, WithoutATitleTheTitleBarStaysAsItIs) {
  ShowTitle(ctx, "Utilities", ctx.system.text[1], ctx.system.start_date);
  // The empty title skips ShowTitle and clearing starts at row 2, so the earlier title survives.
  RunUntilWaiting("", [&] { RunMenu(ctx, Counting("")); });
  EXPECT_EQ(Shown(1, 1), Golden({" Utilities                        ACME CLEANERS                        01/15/26"}));
}

}  // namespace
}  // namespace qor
