/*
 * Checks the screen functions cell by cell on a fake station with a scripted keyboard and a
 * recording terminal. Text and Attributes read the live buffer ctx.screen, while
 * station.terminal.shown holds what was last presented; the pause and file error tests need the
 * latter, because a pause blanks row 25 before it returns. Expected attributes are runs of value
 * and count that add up to the 80 columns. Keys must be typed before the call that waits for them.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "context/fake_station.h"

namespace qor {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  // Clearing the whole screen gives every cell the attribute 0x02, which the expected runs count
  // for untouched columns. The station number and time feed the corner of the prompt line.
  ScreenTest() {
    ctx.system.text[1] = "ACME CLEANERS";
    ctx.system.station = StationNumber{3};
    station.clock.time = "13:30:00";
    ClearFrom(ctx, 1, 1);
  }
  std::string Text(int row) const { return ctx.screen.RowText(row); }
  std::string Attributes(int row) const { return ctx.screen.RowAttributes(row); }

  FakeStation station;
  // Refers into station, so station has to be declared before it.
  Context& ctx = station.context;
};

TEST_F(ScreenTest, ColourCodesGiveThePcAttributes) {
  // The eleventh value is for code 10, the first one past the table, which must come out as 0x00
  // just as -1 does.
  const std::uint8_t expected[] = {0x02, 0x0F, 0x70, 0x01, 0x09, 0x82, 0xF0, 0x81, 0x8A, 0x89, 0x00};
  for (int colour = 0; colour <= 10; ++colour) EXPECT_EQ(ColourAttribute(colour), expected[colour]) << colour;
  EXPECT_EQ(ColourAttribute(-1), 0x00);
}

TEST_F(ScreenTest, TitleBarShowsCompanyNameInReverseAndOtherTextsBright) {
  ShowTitle(ctx, "Price List", "ACME CLEANERS", "01/15/26");
  EXPECT_EQ(Text(1), Row({{2, "Price List"}, {35, "ACME CLEANERS"}, {72, "01/15/26"}}));
  // The company name is printed in the colour of the bar, so the row is a single run.
  EXPECT_EQ(Attributes(1), Runs({{0x70, 80}}));
  EXPECT_EQ(ctx.display.attribute, 0x0F);

  ShowTitle(ctx, "Price List", "Departments", "01/15/26");
  EXPECT_EQ(Text(1), Row({{2, "Price List"}, {36, "Departments"}, {72, "01/15/26"}}));
  // "Departments" has 11 characters, so its leading blank falls on column 40 - 5 = 35. With both
  // blanks it covers 13 bright cells, leaving 34 before and 33 after.
  EXPECT_EQ(Attributes(1), Runs({{0x70, 34}, {0x0F, 13}, {0x70, 33}}));
}

TEST_F(ScreenTest, MessageBarBlanksRowsBelowItAndNoticeTouchesOnlyRow23) {
  for (int row = 21; row <= 25; ++row) PrintAtColour(ctx, row, 1, "xxxx", 1);
  ShowMessage(ctx, "Please Stand By...");
  EXPECT_EQ(Text(21), Row("xxxx"));
  EXPECT_EQ(Text(22), Row({{31, "Please Stand By..."}}));
  EXPECT_EQ(Attributes(22), Runs({{0x70, 80}}));
  for (int row = 23; row <= 25; ++row) {
    EXPECT_EQ(Text(row), Row("")) << row;
    EXPECT_EQ(Attributes(row), Runs({{0x02, 80}})) << row;
  }
  // Text on row 24 shows that a notice, unlike a message, blanks nothing below itself.
  PrintAtColour(ctx, 24, 1, "keep", 1);
  ShowNotice(ctx, " * Operator File Locked * ");
  EXPECT_EQ(Text(23), Row(" * Operator File Locked * "));
  EXPECT_EQ(Attributes(23), Runs({{0x01, 80}}));
  EXPECT_EQ(Text(22), Row({{31, "Please Stand By..."}}));
  EXPECT_EQ(Text(24), Row("keep"));
}

TEST_F(ScreenTest, PromptLineHasTheStationAndClockCorner) {
  PrintAtColour(ctx, 24, 1, std::string(80, 'x'), 1);
  ShowPrompt(ctx, "Enter Choice");
  EXPECT_EQ(Text(25), Row("Enter Choice                                                   Stn: 3   1:30 PM"));
  // The corner is printed in colour 0, the same 0x02 as the blanked cells, so only the 12
  // characters of the prompt stand out.
  EXPECT_EQ(Attributes(25), Runs({{0x0F, 12}, {0x02, 68}}));
  // Drawing the corner also clears columns 71 to 80 of row 24, which leaves 70 of the 80
  // characters.
  EXPECT_EQ(Text(24), Row(std::string(70, 'x')));
  EXPECT_EQ(Attributes(24), Runs({{0x0F, 70}, {0x02, 10}}));
}

TEST_F(ScreenTest, PrintAtBlanksItsSpanAndRingsTheBellForBel) {
  PrintAtColour(ctx, 5, 10, "abcdef", 1);
  // Four characters, one of them a BEL: columns 10 to 13 are blanked in the new colour, X, Y and Z
  // fill 10 to 12, and 13 stays blank. The cursor counts all four and ends at 14, on the old "e".
  PrintAtColour(ctx, 5, 10, "X\aYZ", 2);
  EXPECT_EQ(station.terminal.bells, 1);
  EXPECT_EQ(Text(5), Row("         XYZ ef"));
  EXPECT_EQ(Attributes(5), Runs({{0x02, 9}, {0x70, 4}, {0x0F, 2}, {0x02, 65}}));
  EXPECT_EQ(ctx.screen.cursor_row, 5);
  EXPECT_EQ(ctx.screen.cursor_column, 14);
}

TEST_F(ScreenTest, EmptyTextOnlyMovesTheCursor) {
  platform::CellBuffer before = ctx.screen;
  PrintAt(ctx, 7, 33, "");
  EXPECT_EQ(ctx.screen.cursor_row, 7);
  EXPECT_EQ(ctx.screen.cursor_column, 33);
  // With the cursor put back, the comparison covers everything else in the buffer and shows that
  // no cell changed.
  ctx.screen.cursor_row = before.cursor_row;
  ctx.screen.cursor_column = before.cursor_column;
  EXPECT_EQ(ctx.screen, before);
}

TEST_F(ScreenTest, TextPastColumn80WrapsAndStopsAtTheLastCell) {
  PrintAtColour(ctx, 3, 78, "ABCDE", 1);
  EXPECT_EQ(Text(3), Row(std::string(77, ' ') + "ABC"));
  EXPECT_EQ(Text(4), Row("DE"));
  // Only two cells remain from column 79. The cursor would land beyond the screen and is held at
  // the last cell, and nothing wraps round to row 1.
  PrintAtColour(ctx, 25, 79, "12345", 1);
  EXPECT_EQ(Text(25).substr(78), "12");
  EXPECT_EQ(ctx.screen.cursor_row, 25);
  EXPECT_EQ(ctx.screen.cursor_column, 80);
  EXPECT_EQ(Text(1), Row(""));
}

TEST_F(ScreenTest, CentredTextsWiderThanTheScreenStartAtColumnOne) {
  PrintAtColour(ctx, 21, 1, "row 21", 1);
  // 84 characters would centre at 40 - 42 = -2, which lies in row 21; held at column 1, the last
  // four flow into row 23 in the message colour.
  const std::string wide = std::string(80, 'a') + "bcde";
  ShowMessage(ctx, wide);
  EXPECT_EQ(Text(21), Row("row 21"));
  EXPECT_EQ(Text(22), std::string(80, 'a'));
  EXPECT_EQ(Text(23), Row("bcde"));
  EXPECT_EQ(Attributes(23), Runs({{0x70, 4}, {0x02, 76}}));
  PrintCentred(ctx, 10, std::string(79, 'x'), 1);
  EXPECT_EQ(Text(10), Row({{1, std::string(79, 'x')}}));
}

TEST_F(ScreenTest, ClearRectBlanksInNormalAttributeCornersIncluded) {
  for (int row = 1; row <= 5; ++row) PrintAtColour(ctx, row, 1, std::string(10, '#'), 2);
  // The current attribute is still 0x70 here, so the 0x02 cells expected below prove that clearing
  // ignores it.
  ClearRect(ctx, 2, 3, 4, 5);
  EXPECT_EQ(Text(1), Row("##########"));
  EXPECT_EQ(Text(2), Row("##   #####"));
  EXPECT_EQ(Text(4), Row("##   #####"));
  EXPECT_EQ(Attributes(3), Runs({{0x70, 2}, {0x02, 3}, {0x70, 5}, {0x02, 70}}));
}

// The pauses answer only to the keys of table 1 (Esc); Up sits in table 4.
TEST_F(ScreenTest, PausesShowTheirPromptAndWaitForAKeyOfTableOne) {
  ctx.input.key_tables = {{{"27", "ESC"}}, {}, {}, {{"072", "UP"}}};
  struct Case {
    std::function<void()> pause;
    std::string row;
    std::string attributes;
  };
  // In the first case the text has 24 characters: with its blanks it fills columns 1 to 25, the
  // prompt starts at 24 + 2 = 26 and the field stands at 24 + 19 = 43.
  const Case cases[] = {
      {[&] { ShowPause(ctx, "* Operator File Locked *"); },
       Row({{2, "* Operator File Locked *"}, {26, "...Press <Esc>"}, {43, "_"}}),
       Runs({{0x70, 25}, {0x0F, 14}, {0x02, 3}, {0x0F, 1}, {0x02, 37}})},
      {[&] { WaitForEsc(ctx); }, Row({{1, "Press"}, {8, "<Esc>"}, {16, "_"}}),
       Runs({{0x0F, 5}, {0x02, 1}, {0x70, 7}, {0x02, 2}, {0x0F, 1}, {0x02, 64}})},
  };
  for (const Case& c : cases) {
    // Neither key ends the pause, so the script runs out and throws while the prompt is still up,
    // which lets the presented row be examined.
    station.keyboard.Type("x{UP}");
    PrintAtColour(ctx, 25, 1, std::string(80, '#'), 2);
    EXPECT_THROW(c.pause(), platform::KeyboardScriptExhausted);
    EXPECT_EQ(station.terminal.shown.RowText(25), c.row);
    EXPECT_EQ(station.terminal.shown.RowAttributes(25), c.attributes);

    station.keyboard.Type("x{UP}{ESC}");
    // Filling the row again means the blank row expected afterwards can only come from the pause
    // itself.
    PrintAtColour(ctx, 25, 1, std::string(80, '#'), 2);
    c.pause();
    EXPECT_TRUE(station.keyboard.Empty());
    EXPECT_EQ(Text(25), Row(""));
    EXPECT_EQ(Attributes(25), Runs({{0x02, 80}}));
  }
}

TEST_F(ScreenTest, PauseWithALongTextKeepsItsPromptOnTheLastRow) {
  ctx.input.key_tables = {{{"27", "ESC"}}};
  // The text is cut to 61 characters, which puts the field at 61 + 19 = 80, the last column; one
  // character more would push it off the screen.
  const std::string text(75, 'm');
  station.keyboard.Type("{ESC}");
  EXPECT_NO_THROW(ShowPause(ctx, text));
  EXPECT_EQ(station.terminal.shown.RowText(25), Row({{2, std::string(61, 'm')}, {63, "...Press <Esc>"}, {80, "_"}}));
  EXPECT_TRUE(station.keyboard.Empty());
}

// A file error takes the message bar and, when longer, the notice bar;
// whatever does not fit loses its middle, never the cause at its end.
TEST_F(ScreenTest, FileErrorKeepsItsCauseOverTheMessageAndNoticeBars) {
  ctx.input.key_tables = {{{"27", "ESC"}}};
  // 152 characters without a blank or a slash, so neither wrapping nor path shortening helps. The
  // message bar then holds 17 characters of lead, 60 of the name and the three dots, exactly 80.
  const std::string long_name = "\"" + std::string(150, 'x') + "\"";
  struct Case {
    std::string message;
    std::string message_bar;
    std::string notice_bar;
  } cases[] = {
      {"Printer /dev/usb/lp0 cannot be written: No such device",
       Row({{13, "Printer /dev/usb/lp0 cannot be written: No such device"}}), Row("")},
      {"Printer command \"qor-print-preview - /home/shop/last-job.pdf\" failed with exit status 1: "
       "cannot open /home/shop/last-job.pdf",
       Row({{1, "Printer command \"qor-print-preview - /home/shop/last-job.pdf\" failed with exit"}}),
       Row("status 1: cannot open /home/shop/last-job.pdf")},
      // Too long for both rows: a long path keeps its first and last parts.
      {"Print file /srv/qor/shops/branch-07/stations/station-12/drive-c/installation/printing/PRINT/"
       "JOB0007.PRN cannot be written: No space left on device on the shared disk",
       Row({{1, "Print file /srv/.../PRINT/JOB0007.PRN cannot be written: No space left on device"}}),
       Row("on the shared disk")},
      // Still too long: the middle goes.
      {"Printer command " + long_name + " failed with exit status 3: paper jam",
       Row("Printer command \"" + std::string(60, 'x') + "..."),
       Row("failed with exit status 3: paper jam")},
      // Control characters from data are never sent to the terminal.
      {"Print file bad\anam\x1b[2Je cannot be made", Row({{21, "Print file bad?nam?[2Je cannot be made"}}), Row("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    station.keyboard.Type("{ESC}");
    ShowFileError(ctx, std::runtime_error(c.message));
    EXPECT_TRUE(station.keyboard.Empty());
    // Rows 22 and 23 are read from the terminal as they stood while the pause waited for Esc.
    EXPECT_EQ(station.terminal.shown.RowText(22), c.message_bar);
    EXPECT_EQ(station.terminal.shown.RowText(23), c.notice_bar);
    EXPECT_EQ(station.terminal.shown.RowAttributes(22), Runs({{0x70, 80}}));
    // The count runs on over all cases; the BEL in the last message would raise it if it were
    // printed rather than replaced by "?".
    EXPECT_EQ(station.terminal.bells, 0);
  }
}

TEST_F(ScreenTest, ReadKeyShowsTheScreenFirst) {
  station.keyboard.Type("{ESC}");
  PrintAt(ctx, 1, 1, "shown");
  EXPECT_EQ(ReadKey(ctx).code, 27);
  // PrintAt changes only the buffer, so the single present counted here is the one made by
  // ReadKey.
  EXPECT_EQ(station.terminal.presents, 1);
  EXPECT_EQ(station.terminal.shown.RowText(1), Row("shown"));
}

}  // namespace
}  // namespace qor
