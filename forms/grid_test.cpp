/*
 * These tests run the grid editor against a fake station: they queue named keys, let RunGrid
 * consume them, and compare the result with expected values. The usual path is a setup helper that
 * fills ctx.grid, then Run, then checks on the returned GridResult, on the cells and window left
 * in ctx.grid, and on the text and colours of the screen. RunGrid writes the current cell and the
 * scrolled window back into ctx.grid, so a case that follows another calls its setup helper again
 * first. Grid rows and columns count from 1, with row 0 holding headings and column 0 row labels.
 * Screen rows and columns count from 1 as well.
 */
#include "forms/grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/fake_station.h"
#include "forms/test_support.h"
#include "screen/screen.h"

namespace qor {
namespace {

using test::Golden;

// Each test gets a new fixture, so cells, formats and screen contents do not pass from one test to
// another. Within a test they do persist: the helpers below replace the cells and the window
// fields, but a format set by one helper stays until something overwrites it.
class GridTest : public ::testing::Test {
 protected:
  // The key tables have to be loaded before a grid runs, because the names in braces and the masks
  // refer to them. Clearing from row 1, column 1 gives the untouched parts of the screen the 0x02
  // attribute that the colour checks count on.
  GridTest() {
    test::LoadDefaultKeyTables(station);
    ClearFrom(ctx, 1, 1);
  }

  // Runs the grid on the typed keys, which must all be used.
  GridResult Run(GridMode mode, std::string_view keys, std::string_view mask = "") {
    // The keys are queued before the call because RunGrid returns only once a key or a find has
    // ended the grid. The queue must therefore hold something that ends it.
    station.keyboard.Type(keys);
    GridResult end = RunGrid(ctx, {.mode = mode, .key_table_mask = mask});
    // A grid that ends too early can still return the expected row and column; the keys it left
    // unread give it away. In a loop of cases they would also be read by the next run.
    EXPECT_TRUE(station.keyboard.Empty()) << "keys left over after: " << keys;
    return end;
  }
  std::string Rows(int first, int last) const { return test::ScreenRows(ctx.screen, first, last); }
  // The attributes of one row come as runs of colour and length, which add up to the 80 columns. A
  // menu line is 1 column of frame, 26 of cell, then 53 that take in the right frame and the empty
  // screen beyond it.
  std::string Attributes(int row) const { return ctx.screen.RowAttributes(row); }

  // A one-column menu of two rows, as the utilities program shows it.
  void StationDevicesMenu() {
    // The cells have trailing blanks up to 26 characters, so the bar and the cell colour cover the
    // full width inside the frame.
    GridValues& g = ctx.grid;
    g.ClearCells();
    g.Cell(0, 1) = "Station Devices           ";
    g.Cell(1, 1) = "1  Assign Station Devices ";
    g.Cell(2, 1) = "2  Test this Station      ";
    g.ShowWhole(2, 1);
    g.layout = GridLayout::kHeadedList;
    g.spacing = 2;
    g.style = GridStyle::kDouble;
    g.format_by = FormatBy::kRow;
    g.left = 2;
    g.top = 4;
    g.row = g.column = 1;
    // Typing the first character of a row ends the menu at once, without Enter, and input_value is
    // then that character instead of a key's name.
    g.exit_on_find = true;
  }

  // A single column of rows, in a window of `shown` rows that scrolls.
  void List(const std::vector<std::string>& rows, int shown, std::string heading = "Items     ") {
    GridValues& g = ctx.grid;
    g.ClearCells();
    g.Cell(0, 1) = std::move(heading);
    // The vector counts from 0 and the grid from 1, so rows[0] goes into grid row 1 and row 0
    // stays free for the heading.
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r) g.Cell(r, 1) = rows[r - 1];
    g.first_row = g.top_row = 1;
    g.last_row = static_cast<int>(rows.size());
    // The window may be larger than the list: with three rows and shown = 5, last_row is 3 and
    // bottom_row is 5. The bar must then stop at last_row, not at the foot of the window.
    g.bottom_row = shown;
    g.columns = g.first_column = g.left_column = g.right_column = 1;
    g.scroll = true;
    g.layout = GridLayout::kHeadedList;
    g.spacing = 1;
    g.style = GridStyle::kSingle;
    g.format_by = FormatBy::kRow;
    g.left = 3;
    g.top = 3;
    g.row = g.column = 1;
    g.exit_on_find = false;
  }

  // Forty rows; every second one is longer, so a row left behind by a
  // scroll would show.
  static std::vector<std::string> FortyItems() {
    std::vector<std::string> rows;
    // Odd rows are 7 characters long and even ones 10. Paging by ten puts a row on the line of
    // another of the same length; only a scroll by an odd number of rows, such as one, lays a
    // short text over a long one. The zero before a single digit keeps the lengths regular.
    for (int r = 1; r <= 40; ++r) rows.push_back((r < 10 ? "Item 0" : "Item ") + std::to_string(r) + (r % 2 ? "" : " ++"));
    return rows;
  }

  // A labelled form of three rows and two columns, edited in place.
  void PriceForm() {
    GridValues& g = ctx.grid;
    g.ClearCells();
    g.Cell(0, 0) = "Cat";
    g.Cell(0, 1) = "Description ";
    g.Cell(0, 2) = "Price ";
    const char* names[] = {"Shirts      ", "Pants       ", "Socks       "};
    const char* prices[] = {"  1.50", " 12.00", "  0.75"};
    for (int r = 1; r <= 3; ++r) {
      g.Cell(r, 0) = std::to_string(r);
      g.Cell(r, 1) = names[r - 1];
      g.Cell(r, 2) = prices[r - 1];
    }
    g.Format(1) = {"A", 12, 0, "L"};
    // Three whole digits, the point and two decimals make 6 characters, the width of the prices
    // above and of their heading. A value typed as 2.5 is stored as "  2.50" and fills the column
    // exactly.
    g.Format(2) = {"PF", 3, 2, "R"};
    // Formats are looked up by column number here, so Format(1) serves all the descriptions and
    // Format(2) all the prices.
    g.format_by = FormatBy::kColumn;
    g.ShowWhole(3, 2);
    g.layout = GridLayout::kLabelledTable;
    g.spacing = 2;
    g.style = GridStyle::kDouble;
    // Left is where column 1 begins, not the labels. The labels take three columns and a blank
    // before it, so the frame is in column 1, "Cat" in 2 to 4 and the description starts in 6.
    g.left = 6;
    g.top = 4;
    g.row = g.column = 1;
    g.exit_on_find = false;
  }

  // Three columns with column rules, single lines.
  void CodeList() {
    GridValues& g = ctx.grid;
    g.ClearCells();
    g.Cell(0, 1) = "Code";
    g.Cell(0, 2) = "  Name    ";  // headings are shown left-justified
    g.Cell(0, 3) = "Price  ";
    // The cells of a column are equally wide, and the prices are as wide as their 7-character
    // heading, so the column rules line up with no filling needed.
    const char* rows[][3] = {{"A1  ", "Shirt     ", "   1.50"}, {"B2  ", "Blouse    ", "  12.00"}, {"C3  ", "Coat      ", "   9.25"}};
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) g.Cell(r, c) = rows[r - 1][c - 1];
    g.format_by = FormatBy::kColumn;
    g.ShowWhole(3, 3);
    g.layout = GridLayout::kHeadedTable;
    g.spacing = 1;
    g.style = GridStyle::kSingle;
    g.left = 3;
    g.top = 5;
    g.row = g.column = 1;
    g.exit_on_find = false;
  }

  // The station must stay declared before ctx: members are initialised in order of declaration,
  // and ctx is bound to the context inside the station.
  FakeStation station;
  Context& ctx = station.context;
};

TEST_F(GridTest, MenuGoldenScreen) {
  StationDevicesMenu();
  // The mask "1" is completed to the full default mask, which contains Esc.
  const GridResult end = Run(GridMode::kSelect, "{ESC}", "1");
  EXPECT_TRUE(end.Escaped());
  EXPECT_EQ(end.grid_row, 1);
  EXPECT_EQ(Rows(1, 9), Golden({"",
                                "╔══════════════════════════╗",
                                "║Station Devices           ║",
                                "╠══════════════════════════╣",
                                "║1  Assign Station Devices ║",
                                "║                          ║",
                                "║2  Test this Station      ║",
                                "╚══════════════════════════╝",
                                ""}));
  EXPECT_EQ(Attributes(2), Runs({{0x02, 80}}));
  EXPECT_EQ(Attributes(3), Runs({{0x02, 1}, {0x0F, 26}, {0x02, 53}}));
  EXPECT_EQ(Attributes(5), Runs({{0x02, 1}, {0x70, 26}, {0x02, 53}}));
  EXPECT_EQ(Attributes(7), Runs({{0x02, 1}, {0x0F, 26}, {0x02, 53}}));
  // The key is read through a one-character field in the corner.
  EXPECT_EQ(ctx.screen.RowText(25), Row({{80, "_"}}));
  EXPECT_TRUE(ctx.screen.cursor_visible);
}

// A menu set up with one preset after a scrolled, labelled form: every
// window value comes from the preset, so the menu shows as it does on a
// fresh grid.
TEST_F(GridTest, AWindowPresetLeavesNothingOfTheGridBefore) {
  GridValues& g = ctx.grid;
  // These values differ from the menu's on purpose. Keeping first_row 2, column 3 or the scrolled
  // window, for instance, would hide or shift parts of a menu with two rows and one column, and
  // the golden screen below would not match.
  g.first_row = 2, g.last_row = 40, g.top_row = 9, g.bottom_row = 23, g.scroll = true;
  g.columns = g.right_column = 3, g.first_column = g.left_column = 2;
  g.layout = GridLayout::kLabelledTable, g.spacing = 1, g.style = GridStyle::kSingleReverse, g.format_by = FormatBy::kColumn, g.left = 40, g.top = 6;
  g.row = 7, g.column = 3, g.exit_on_find = false;
  g.ClearCells();
  g.Cell(0, 1) = "Station Devices           ";
  g.Cell(1, 1) = "1  Assign Station Devices ";
  g.Cell(2, 1) = "2  Test this Station      ";
  g.Show({.rows = 2, .layout = GridLayout::kHeadedList, .spacing = 2, .style = GridStyle::kDouble, .format_by = FormatBy::kRow, .top = 4, .left = 2, .exit_on_find = true});
  EXPECT_EQ(Run(GridMode::kSelect, "{DOWN}{ENTER}", "1").grid_row, 2);
  EXPECT_EQ(Rows(1, 9), Golden({"",
                                "╔══════════════════════════╗",
                                "║Station Devices           ║",
                                "╠══════════════════════════╣",
                                "║1  Assign Station Devices ║",
                                "║                          ║",
                                "║2  Test this Station      ║",
                                "╚══════════════════════════╝",
                                ""}));
  EXPECT_EQ(Attributes(7), Runs({{0x02, 1}, {0x70, 26}, {0x02, 53}})) << "the bar moved from row 1 to row 2";
}

// Two ways of ending are told apart here: a find returns the typed character with ended_by_key
// false, while Enter or Esc returns the key's name, "CR" or "ESC", with ended_by_key true.
TEST_F(GridTest, MenuPicksARowByDigitArrowsOrEnter) {
  struct Case {
    std::string keys;
    int row;
    std::string value;
    bool by_key;
  };
  const Case cases[] = {
      {"2", 2, "2", false},
      {"1", 1, "1", false},
      {"{DOWN}{ENTER}", 2, "CR", true},
      {"{DOWN}{DOWN}{DOWN}{ENTER}", 2, "CR", true},  // no scrolling: the bar stays on the last row
      {"{DOWN}{UP}{UP}{ENTER}", 1, "CR", true},
      {"x{DOWN}{ENTER}", 2, "CR", true},  // nothing begins with x
      {"{PGDN}{ENTER}", 1, "CR", true},   // the menu's mask has no page keys
      {"{DOWN}{ESC}", 2, "ESC", true},
  };
  for (const Case& c : cases) {
    // The menu is set up again for each case because the last run left its final row in
    // ctx.grid.row, where the next one would start.
    StationDevicesMenu();
    const GridResult end = Run(GridMode::kSelect, c.keys, "1");
    EXPECT_EQ(end.grid_row, c.row) << c.keys;
    EXPECT_EQ(end.input_value, c.value) << c.keys;
    EXPECT_EQ(end.ended_by_key, c.by_key) << c.keys;
    // The final row is reported twice, in the result and in ctx.grid, and callers may read either,
    // so the two must agree.
    EXPECT_EQ(end.grid_row, ctx.grid.row) << c.keys;
  }
  StationDevicesMenu();
  Run(GridMode::kSelect, "2", "1");
  // The bar is repainted before a find ends the grid: row 1 is back in the ordinary cell colour
  // and row 2 has the bar when RunGrid returns.
  EXPECT_EQ(Attributes(5), Runs({{0x02, 1}, {0x0F, 26}, {0x02, 53}}));
  EXPECT_EQ(Attributes(7), Runs({{0x02, 1}, {0x70, 26}, {0x02, 53}}));
}

// A mask of up to eight characters gets the missing ones from the end of "1004007001". So
// "1204507" has seven and takes the last three, giving "1204507001", and "103400" takes four,
// giving "1034007001". At nine characters nothing is added.
TEST_F(GridTest, ShortMasksAreCompletedWithTheGridKeys) {
  struct Case {
    std::string mask;
    std::string keys;
    int row;
    std::string value;
  };
  const Case cases[] = {
      {"", "{DOWN}{ENTER}", 2, "CR"},
      {"10045078", "-", 1, "HYPHEN"},
      {"10045078", "{DOWN}{ENTER}", 2, "CR"},  // gains 01: Enter still ends it
      {"10045078", "{DOWN}{PGDN}", 2, "PGDN"},  // page keys end a grid that does not scroll
      {"1204507", "{DOWN}+", 2, "PLUS"},
      {"1000010", "*", 1, "STAR"},
      {"103400", "{TAB}", 1, "TAB"},
      {"100000001", " ", 1, "SPCBR"},
      {"103400000", "{DOWN}{ENTER}{TAB}", 2, "TAB"},  // nine characters: taken as given, Enter is not a grid key
  };
  for (const Case& c : cases) {
    StationDevicesMenu();
    // With exit_on_find off, a typed character that finds a row cannot end the run, so the value
    // returned has to be the name of a key.
    ctx.grid.exit_on_find = false;
    const GridResult end = Run(GridMode::kSelect, c.keys, c.mask);
    EXPECT_EQ(end.grid_row, c.row) << c.mask << " " << c.keys;
    EXPECT_TRUE(end.EndedBy(c.value)) << c.mask << " " << c.keys;
  }
}

TEST_F(GridTest, FortyRowListPagesAndScrolls) {
  struct Case {
    std::string keys;
    int top, bottom, row;
  };
  // A page moves the window and the bar by ten rows, so 1 goes to 11, then 21. On the page that
  // reaches an end of the list the bar goes to the very end: 40 instead of 31 going down, 1
  // instead of 10 going up. The arrows move the window only when the bar would leave it, and then
  // by one row: row 10 to 11 turns 1-10 into 2-11.
  const Case cases[] = {
      {"{PGDN}", 11, 20, 11},
      {"{PGDN}{PGDN}", 21, 30, 21},
      {"{PGDN}{PGDN}{PGDN}", 31, 40, 40},
      {"{PGDN}{PGDN}{PGDN}{PGDN}{DOWN}", 31, 40, 40},
      {"{PGDN}{PGDN}{PGDN}{PGUP}", 21, 30, 30},
      {"{PGDN}{PGDN}{PGDN}{PGUP}{PGUP}", 11, 20, 20},
      {"{PGDN}{PGDN}{PGDN}{PGUP}{PGUP}{PGUP}", 1, 10, 1},
      {"{DOWN}{DOWN}{PGUP}", 1, 10, 1},
      {"{UP}", 1, 10, 1},
      {"{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}", 1, 10, 10},
      {"{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}", 2, 11, 11},
      {"{PGDN}{UP}", 10, 19, 10},
  };
  for (const Case& c : cases) {
    List(FortyItems(), 10);
    // This mask enables the page keys, which the default mask leaves out. It has eight characters,
    // so it is completed too.
    const GridResult end = Run(GridMode::kSelect, c.keys + "{ENTER}", "10040001");
    EXPECT_EQ(ctx.grid.top_row, c.top) << c.keys;
    EXPECT_EQ(ctx.grid.bottom_row, c.bottom) << c.keys;
    EXPECT_EQ(end.grid_row, c.row) << c.keys;
    EXPECT_TRUE(end.EndedBy("CR"));
  }
}

TEST_F(GridTest, ScrolledListGoldenScreen) {
  List(FortyItems(), 10);
  EXPECT_EQ(Run(GridMode::kSelect, "{PGDN}{PGDN}{DOWN}{PGUP}{PGDN}{ENTER}", "10040001").grid_row, 22);
  EXPECT_EQ(Rows(1, 15), Golden({" ┌──────────┐",
                                 " │Items     │",
                                 " ├──────────┤",
                                 " │Item 21   │",
                                 " │Item 22 ++│",
                                 " │Item 23   │",
                                 " │Item 24 ++│",
                                 " │Item 25   │",
                                 " │Item 26 ++│",
                                 " │Item 27   │",
                                 " │Item 28 ++│",
                                 " │Item 29   │",
                                 " │Item 30 ++│",
                                 " └──────────┘",
                                 ""}));
  // The colour covers the cell's own text, not the column's width: the 7 characters of "Item 21"
  // are 0x0F, and the 3 blanks up to the frame stay 0x02.
  EXPECT_EQ(Attributes(4), Runs({{0x02, 2}, {0x0F, 7}, {0x02, 71}}));
  EXPECT_EQ(Attributes(5), Runs({{0x02, 2}, {0x70, 10}, {0x02, 68}}));

  // One row down past the window: every row moves up one, and the shorter
  // texts leave nothing of the longer ones that were there.
  List(FortyItems(), 10);
  // Nine Downs bring the bar to row 10, the last one in the window, and the tenth scrolls.
  Run(GridMode::kSelect, "{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}", "10040001");
  EXPECT_EQ(Rows(4, 13), Golden({" │Item 02 ++│", " │Item 03   │", " │Item 04 ++│", " │Item 05   │", " │Item 06 ++│",
                                 " │Item 07   │", " │Item 08 ++│", " │Item 09   │", " │Item 10 ++│", " │Item 11   │"}));
  // The bar has moved to the new last row, and row 10 above it must have gone back to the ordinary
  // colour after being moved up a line.
  EXPECT_EQ(Attributes(13), Runs({{0x02, 2}, {0x70, 7}, {0x02, 71}}));
  EXPECT_EQ(Attributes(12), Runs({{0x02, 2}, {0x0F, 10}, {0x02, 68}}));
}

TEST_F(GridTest, TypedCharacterFindsTheFirstRowThatBeginsWithIt) {
  // The empty last row is there for the blank: if blanks were stripped from both the typed
  // character and the rows and the rest compared, an empty search would match it.
  const std::vector<std::string> rows = {"Apple   ", "  banana", "Cherry  ", "Date    ", "Elder   ", "Fig     ", ""};
  struct Case {
    std::string keys;
    int row, top, bottom;
  };
  // Three rows are shown. Finding row 5 makes the window 3-5 and row 6 makes it 4-6, with the
  // found row at the foot. Going back to row 1 gives 1-3, with the row at the top. A character
  // that finds nothing moves neither the bar nor the window.
  const Case cases[] = {
      {"c", 3, 1, 3},
      {"B", 2, 1, 3},   // blanks before the text and the letter's case do not count
      {"e", 5, 3, 5},   // the window moves just enough to show the row
      {"ef", 6, 4, 6},
      {"ea", 1, 1, 3},
      {"z", 1, 1, 3},
      {" ", 1, 1, 3},   // a blank finds nothing, not the empty row
  };
  for (const Case& c : cases) {
    List(rows, 3);
    EXPECT_EQ(Run(GridMode::kSelect, c.keys + "{ENTER}").grid_row, c.row) << c.keys;
    EXPECT_EQ(ctx.grid.top_row, c.top) << c.keys;
    EXPECT_EQ(ctx.grid.bottom_row, c.bottom) << c.keys;
  }

  List(rows, 3);
  ctx.grid.exit_on_find = true;
  // The z finds nothing and so does not end the grid, although exit_on_find is set; the d does.
  // Row 4 lies below the window 1-3, which becomes 2-4 and is redrawn before the return.
  const GridResult found = Run(GridMode::kSelect, "zd");
  EXPECT_EQ(found.grid_row, 4);
  EXPECT_EQ(found.input_value, "d");
  EXPECT_FALSE(found.ended_by_key);
  EXPECT_EQ(Rows(4, 6), Golden({" │  banana  │", " │Cherry    │", " │Date      │"}));
  EXPECT_EQ(Attributes(6), Runs({{0x02, 2}, {0x70, 8}, {0x02, 70}}));
}

TEST_F(GridTest, MultiColumnListGoldenScreenWithColumnRules) {
  CodeList();
  // RunGrid is called directly because drawing takes no keys and the result is not needed.
  RunGrid(ctx, {.mode = GridMode::kDrawOnly});
  EXPECT_EQ(Rows(2, 10), Golden({"",
                                 " ┌────┬──────────┬───────┐",
                                 " │Code│Name      │Price  │",
                                 " ├────┼──────────┼───────┤",
                                 " │A1  │Shirt     │   1.50│",
                                 " │B2  │Blouse    │  12.00│",
                                 " │C3  │Coat      │   9.25│",
                                 " └────┴──────────┴───────┘",
                                 ""}));
  // Drawing changes the caller's data here: the heading is left-justified in the grid's own cell,
  // not just on the screen. The width stays 10, so the column does not shrink.
  EXPECT_EQ(ctx.grid.Cell(0, 2), "Name      ");
  // The column rules keep the frame colour between the headings: 2 + 4 + 1 + 10 + 1 + 7 + 55 = 80.
  EXPECT_EQ(Attributes(4), Runs({{0x02, 2}, {0x0F, 4}, {0x02, 1}, {0x0F, 10}, {0x02, 1}, {0x0F, 7}, {0x02, 55}}));
  EXPECT_EQ(Attributes(6), Runs({{0x02, 2}, {0x70, 4}, {0x02, 1}, {0x0F, 10}, {0x02, 1}, {0x0F, 7}, {0x02, 55}}));

  // Left and right stay within the shown columns.
  struct Case {
    std::string keys;
    int column;
  };
  // The arrows stop at the first and last column instead of wrapping round.
  const Case cases[] = {{"{RIGHT}", 2}, {"{RIGHT}{RIGHT}{RIGHT}", 3}, {"{LEFT}", 1}, {"{RIGHT}{RIGHT}{LEFT}", 2}};
  for (const Case& c : cases) {
    CodeList();
    EXPECT_EQ(Run(GridMode::kSelect, c.keys + "{ENTER}").grid_column, c.column) << c.keys;
  }
  CodeList();
  EXPECT_EQ(Run(GridMode::kSelect, "{RIGHT}c{ENTER}").grid_row, 3);  // the search looks down the current column
  EXPECT_EQ(Attributes(8), Runs({{0x02, 2}, {0x0F, 4}, {0x02, 1}, {0x70, 10}, {0x02, 1}, {0x0F, 7}, {0x02, 55}}));
}

// With fewer columns shown than there are, the frame is as wide as the
// widest run of that many neighbouring columns.
TEST_F(GridTest, FrameFitsTheWidestRunOfShownColumns) {
  GridValues& g = ctx.grid;
  g.ClearCells();
  g.Cell(0, 1) = "Ab";
  g.Cell(0, 2) = "Name    ";
  g.Cell(0, 3) = "Qty";
  g.Cell(1, 1) = "a1";
  g.Cell(1, 2) = "Shirt";
  g.Cell(1, 3) = "  4";
  g.Cell(2, 1) = "b2";
  g.Cell(2, 2) = "Coat";
  g.Cell(2, 3) = " 12";
  g.first_row = g.top_row = 1;
  g.last_row = g.bottom_row = 2;
  g.columns = 3;
  g.first_column = g.left_column = 1;
  // Two of the three columns are shown. Their widths are 2, 8 and 3, so the neighbouring pairs
  // need 2 + 1 + 8 = 11 and 8 + 1 + 3 = 12 with the rule between them. The frame takes 12, and the
  // second column is drawn 9 wide to fill it.
  g.right_column = 2;
  g.layout = GridLayout::kHeadedTable;
  g.spacing = 1;
  g.style = GridStyle::kSingle;
  g.left = 3;
  g.top = 5;
  g.row = g.column = 1;
  // Without scrolling, the second Right does not reach column 3 although the grid has one: the
  // limit is right_column, not columns.
  EXPECT_EQ(Run(GridMode::kSelect, "{RIGHT}{RIGHT}{ENTER}").grid_column, 2);
  EXPECT_EQ(Rows(2, 9), Golden({"",
                                " ┌──┬─────────┐",
                                " │Ab│Name     │",
                                " ├──┼─────────┤",
                                " │a1│Shirt    │",
                                " │b2│Coat     │",
                                " └──┴─────────┘",
                                ""}));
}

TEST_F(GridTest, LabelledFormGoldenScreen) {
  PriceForm();
  // Enter ends the typing, stores the cell and moves down to row 2, where Tab ends the grid. That
  // is why the bar is expected on "Pants" and not on the edited row.
  EXPECT_TRUE(Run(GridMode::kEdit, "Coats{ENTER}{TAB}", "1234507").EndedBy("TAB"));
  EXPECT_EQ(Rows(1, 11), Golden({"",
                                 "╔════════════════╦══════╗",
                                 "║Cat Description ║Price ║",
                                 "╠════════════════╬══════╣",
                                 "║  1 Coats       ║  1.50║",
                                 "║                ║      ║",
                                 "║  2 Pants       ║ 12.00║",
                                 "║                ║      ║",
                                 "║  3 Socks       ║  0.75║",
                                 "╚════════════════╩══════╝",
                                 ""}));
  EXPECT_EQ(Attributes(3), Runs({{0x02, 1}, {0x0F, 16}, {0x02, 1}, {0x0F, 6}, {0x02, 56}}));
  EXPECT_EQ(Attributes(5), Runs({{0x02, 1}, {0x0F, 16}, {0x02, 1}, {0x0F, 6}, {0x02, 56}}));
  // The label is not part of the current cell: its 4 columns stay 0x0F and the bar begins with the
  // description.
  EXPECT_EQ(Attributes(7), Runs({{0x02, 1}, {0x0F, 4}, {0x70, 12}, {0x02, 1}, {0x0F, 6}, {0x02, 56}}));
}

TEST_F(GridTest, EditingCellsInAForm) {
  struct Case {
    std::string keys;
    int row, column;
    std::string name1, price1;
  };
  // The twelfth character fills the description field, which then stores itself and moves down, so
  // Tab is already a grid key on row 2. The x is refused by the numeric cell; Enter then finds
  // nothing typed, keeps the old price and still moves down.
  const Case cases[] = {
      {"Coats{ENTER}{TAB}", 2, 1, "Coats       ", "  1.50"},
      {"{RIGHT}2.5{ENTER}{TAB}", 2, 2, "Shirts      ", "  2.50"},
      {"ABCDEFGHIJKL{TAB}", 2, 1, "ABCDEFGHIJKL", "  1.50"},  // a full field ends by itself
      {"{ENTER}{TAB}", 2, 1, "Shirts      ", "  1.50"},       // Enter moves down
      {"{DOWN}{DOWN}{ENTER}{TAB}", 3, 1, "Shirts      ", "  1.50"},  // and stays on the last row
      {"{RIGHT}x{ENTER}{TAB}", 2, 2, "Shirts      ", "  1.50"},  // refused, then nothing typed: kept
      {"{RIGHT}{UP}{TAB}", 1, 2, "Shirts      ", "  1.50"},
  };
  for (const Case& c : cases) {
    PriceForm();
    const GridResult end = Run(GridMode::kEdit, c.keys, "1234507");
    EXPECT_EQ(end.grid_row, c.row) << c.keys;
    EXPECT_EQ(end.grid_column, c.column) << c.keys;
    EXPECT_EQ(ctx.grid.Cell(1, 1), c.name1) << c.keys;
    EXPECT_EQ(ctx.grid.Cell(1, 2), c.price1) << c.keys;
    EXPECT_TRUE(end.EndedBy("TAB"));
  }
}

TEST_F(GridTest, EditedCellNarrowerThanItsColumnLeavesNothingOfTheOldText) {
  // The format stores 8 characters, but the heading keeps the column 12 wide. The last four of the
  // old text, "rts!", lie outside the new cell and stay on the screen unless the column is blanked
  // to its full width.
  PriceForm();
  ctx.grid.Cell(1, 1) = "Long shirts!";
  ctx.grid.Format(1) = {"A", 8, 0, "L"};
  Run(GridMode::kEdit, "Coats{ENTER}{TAB}", "1234507");
  EXPECT_EQ(ctx.grid.Cell(1, 1), "Coats   ");
  EXPECT_EQ(Rows(5, 5), Golden({"║  1 Coats       ║  1.50║"}));
}

TEST_F(GridTest, ProtectedCellsCannotBeChanged) {
  // A cell is protected when its first non-blank character is \x01, so the marker is tried at the
  // start and after two blanks. The hex escape ends at the L, which is not a hex digit; a text
  // beginning with A to F would be swallowed by it.
  for (const std::string& cell : {std::string("\x01Locked     "), std::string("  \x01Locked   ")}) {
    PriceForm();
    ctx.grid.Cell(2, 1) = cell;
    // Typing into the cell is dropped without ending the grid, so Tab is still read on row 2.
    EXPECT_EQ(Run(GridMode::kEdit, "{DOWN}xyz{TAB}", "1234507").grid_row, 2);
    EXPECT_EQ(ctx.grid.Cell(2, 1), cell);
  }
}

// A key-only cell would wait for a named key with no table enabled; it
// takes no typing and the grid goes on answering its keys.
TEST_F(GridTest, KeyOnlyCellsTakeNoTyping) {
  for (GridMode mode : {GridMode::kEdit, GridMode::kEditThenSearch}) {
    const int shown = static_cast<int>(mode);
    PriceForm();
    ctx.grid.Format(2) = {"K", 6, 0, "L"};
    // The x and the 1 are taken and ignored, with no search in the kEditThenSearch mode either:
    // the grid stays on row 1 until Esc.
    const GridResult end = Run(mode, "{RIGHT}x1{ESC}", "1234507");
    EXPECT_TRUE(end.Escaped()) << shown;
    EXPECT_EQ(end.grid_row, 1) << shown;
    EXPECT_EQ(ctx.grid.Cell(1, 2), "  1.50") << shown;
    EXPECT_EQ(Rows(5, 5), Golden({"║  1 Shirts      ║  1.50║"})) << shown;
  }
  PriceForm();
  ctx.grid.Format(2) = {"K", 6, 0, "L"};
  // The arrows still work after the refused character: Down leaves the key-only cell for the one
  // below it, in the same column.
  const GridResult end = Run(GridMode::kEdit, "{RIGHT}x{DOWN}{TAB}", "1234507");
  EXPECT_EQ(end.grid_row, 2);
  EXPECT_EQ(end.grid_column, 2);
}

TEST_F(GridTest, EditThenSearchGoesToTheRowWithTheNewValue) {
  List({"AA", "BB", "CC"}, 3, "Co");
  ctx.grid.format_by = FormatBy::kColumn;
  ctx.grid.Format(1) = {"A", 2, 0, "L"};
  ctx.grid.scroll = false;
  // Two letters fill the field, so "bb" is stored in row 3 before Enter is read. The search
  // ignores case and takes the first match from the top, "BB" in row 2. With exit_on_find off the
  // grid goes on there, and the Enter ends it as a key.
  const GridResult moved = Run(GridMode::kEditThenSearch, "{DOWN}{DOWN}bb{ENTER}");
  EXPECT_EQ(ctx.grid.Cell(3, 1), "bb");
  EXPECT_EQ(moved.grid_row, 2);
  EXPECT_TRUE(moved.EndedBy("CR"));

  List({"AA", "BB", "CC"}, 3, "Co");
  ctx.grid.format_by = FormatBy::kColumn;
  ctx.grid.Format(1) = {"A", 2, 0, "L"};
  ctx.grid.exit_on_find = true;
  // The edited row is now the first that begins with C.
  const GridResult found = Run(GridMode::kEditThenSearch, "C{ENTER}");
  EXPECT_EQ(ctx.grid.Cell(1, 1), "C ");
  EXPECT_EQ(found.grid_row, 1);
  EXPECT_EQ(found.input_value, "C");
  EXPECT_FALSE(found.ended_by_key);
}

// Keeps every screen shown to the user, not only the last one.
struct RecordingTerminal : platform::FakeTerminal {
  void Present(const platform::CellBuffer& cells) override {
    // The base class still gets the call, so the terminal keeps whatever it records itself. The
    // copy is needed because each screen is compared after the run is over.
    FakeTerminal::Present(cells);
    screens.push_back(cells);
  }
  std::vector<platform::CellBuffer> screens;
};

TEST_F(GridTest, PasswordCellsShowOneAsteriskPerCharacter) {
  RecordingTerminal terminal;
  // Only the terminal is new. The other services are the station's, so keys typed on
  // station.keyboard reach this context.
  Context password_ctx(Services{terminal, station.keyboard, station.clock, station.files, station.locks,
                                station.starter, station.printer, station.serial, {}});
  // The fixture loaded the key tables into the station's own context; this one needs them too
  // before Esc and Down mean anything.
  password_ctx.input.key_tables = ctx.input.key_tables;
  ClearFrom(password_ctx, 1, 1);
  GridValues& g = password_ctx.grid;
  g.Cell(0, 0) = "Set Passwords          ";
  g.Cell(1, 0) = "      Manager Password:";
  g.Cell(2, 0) = "  Comptroller Password:";
  // The blank heading is 10 wide and sets the width of the column. With 23 characters of label and
  // a blank between them, the inside of the frame is 34.
  g.Cell(0, 1) = std::string(10, ' ');
  g.Cell(1, 1) = "ABC     ";
  g.Cell(2, 1) = "        ";
  // The last value hides the cell: the screen gets asterisks while the cell keeps the real text.
  // Formats go by row here, so both rows need one.
  g.Format(1) = g.Format(2) = {"A", 8, 0, "L", true};
  g.format_by = FormatBy::kRow;
  g.first_row = g.top_row = 1;
  g.last_row = g.bottom_row = 2;
  g.scroll = false;
  g.layout = GridLayout::kLabelledList;
  g.spacing = 2;
  g.style = GridStyle::kDoubleSides;
  g.left = 50;
  g.top = 9;
  g.row = g.column = 1;

  // Enter stores the password and stays on row 2, the last, and Esc then ends the grid.
  station.keyboard.Type("{DOWN}xyz{ENTER}{ESC}");
  RunGrid(password_ctx, {.mode = GridMode::kEdit, .key_table_mask = "1204507"});
  EXPECT_EQ(g.Cell(2, 1), "xyz     ");
  EXPECT_EQ(test::ScreenRows(password_ctx.screen, 7, 13),
            Golden({"                        ╓──────────────────────────────────╖",
                    "                        ║Set Passwords                     ║",
                    "                        ╟──────────────────────────────────╢",
                    "                        ║      Manager Password: ***       ║",
                    "                        ║                                  ║",
                    "                        ║  Comptroller Password: ***       ║",
                    "                        ╙──────────────────────────────────╜"}));
  // While typing, each character shows as one asterisk; the password itself never shows.
  ASSERT_GE(terminal.screens.size(), 4u);
  // The fourth screen is the one after the y, with two of the three characters typed and the rest
  // of the 8-wide field still underscores. Column 50 is offset 49 in the string.
  EXPECT_EQ(terminal.screens[3].RowText(12).substr(49, 8), "**______");
  // No label contains a lower-case x, y or z, so any one found on any screen would come from the
  // password.
  for (const auto& shown : terminal.screens)
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(shown.RowText(row).find_first_of("xyz"), std::string::npos) << row;
}

TEST_F(GridTest, ColourSchemesOfTheStyles) {
  struct Case {
    GridStyle style;
    std::uint8_t frame, heading, cell, current;
    std::string_view corner, separator;  // the line style's
  };
  // The last five styles give the current cell the same colour as the others, so they show no bar.
  // In kDoubleReverseCells and kSingleReverse the cells are reversed, and it is the bar that is
  // 0x0F.
  const Case cases[] = {
      {GridStyle::kDouble, 0x02, 0x0F, 0x0F, 0x70, "╔", "║"},
      {GridStyle::kSingle, 0x02, 0x0F, 0x0F, 0x70, "┌", "│"},
      {GridStyle::kDoubleSides, 0x02, 0x0F, 0x0F, 0x70, "╓", "║"},
      {GridStyle::kDoubleTopsPlainCells, 0x02, 0x0F, 0x02, 0x70, "╒", "│"},
      {GridStyle::kDoubleReverseCells, 0x02, 0x0F, 0x70, 0x0F, "╔", "║"},
      {GridStyle::kSingleReverse, 0x70, 0x70, 0x70, 0x0F, "┌", "│"},
      {GridStyle::kDoubleSidesReverseHeadings, 0x02, 0x70, 0x0F, 0x70, "╓", "║"},
      {GridStyle::kDoubleTopsReverseDisplay, 0x70, 0x70, 0x0F, 0x0F, "╒", "│"},
      {GridStyle::kDoubleDisplay, 0x02, 0x70, 0x0F, 0x0F, "╔", "║"},
      {GridStyle::kSinglePlainDisplay, 0x02, 0x70, 0x02, 0x02, "┌", "│"},
      {GridStyle::kDoubleSidesDisplay, 0x02, 0x70, 0x0F, 0x0F, "╓", "║"},
      {GridStyle::kDoubleTopsReverseAll, 0x70, 0x70, 0x70, 0x70, "╒", "│"},
  };
  for (const Case& c : cases) {
    // The screen is cleared for each style so that a colour left by the one before cannot pass for
    // this one's.
    ClearFrom(ctx, 1, 1);
    GridValues& g = ctx.grid;
    g.ClearCells();
    g.Cell(0, 1) = "Aaa";
    g.Cell(0, 2) = "Bbb";
    g.Cell(1, 1) = "a1 ";
    g.Cell(1, 2) = "b1 ";
    g.Cell(2, 1) = "a2 ";
    g.Cell(2, 2) = "b2 ";
    g.first_row = g.top_row = 1;
    g.last_row = g.bottom_row = 2;
    g.columns = g.right_column = 2;
    g.first_column = g.left_column = 1;
    g.layout = GridLayout::kHeadedTable;
    g.spacing = 1;
    g.style = c.style;
    g.left = 2;
    g.top = 3;
    g.row = g.column = 1;
    RunGrid(ctx, {.mode = GridMode::kDrawOnly});
    const int style = static_cast<int>(c.style);
    // Frames stay in colour 0; the column rule, headings and cells take the scheme.
    EXPECT_EQ(Attributes(1), Runs({{0x02, 4}, {c.frame, 1}, {0x02, 75}})) << style;
    EXPECT_EQ(Attributes(2), Runs({{0x02, 1}, {c.heading, 3}, {c.frame, 1}, {c.heading, 3}, {0x02, 72}})) << style;
    EXPECT_EQ(Attributes(3), Runs({{0x02, 4}, {c.frame, 1}, {0x02, 75}})) << style;
    EXPECT_EQ(Attributes(4), Runs({{0x02, 1}, {c.current, 3}, {c.frame, 1}, {c.cell, 3}, {0x02, 72}})) << style;
    EXPECT_EQ(Attributes(5), Runs({{0x02, 1}, {c.cell, 3}, {c.frame, 1}, {c.cell, 3}, {0x02, 72}})) << style;
    EXPECT_EQ(Attributes(6), Runs({{0x02, 4}, {c.frame, 1}, {0x02, 75}})) << style;
    EXPECT_EQ(ctx.screen.At(1, 1).character, static_cast<std::uint8_t>(test::Pc(c.corner))) << style;
    EXPECT_EQ(ctx.screen.At(4, 5).character, static_cast<std::uint8_t>(test::Pc(c.separator))) << style;
  }
}

TEST_F(GridTest, CellColourAboveOnePaintsTheWholeBody) {
  List({"ab", "cd"}, 2, "Head ");
  ctx.grid.style = GridStyle::kDoubleReverseCells;
  RunGrid(ctx, {.mode = GridMode::kDrawOnly});
  // The 3 columns after the 2-character text take the reversed cell colour as well, where an
  // ordinary style leaves them 0x02. The bar still covers just the text.
  EXPECT_EQ(Attributes(4), Runs({{0x02, 2}, {0x0F, 2}, {0x70, 3}, {0x02, 73}}));
  EXPECT_EQ(Attributes(5), Runs({{0x02, 2}, {0x70, 5}, {0x02, 73}}));
}

TEST_F(GridTest, LayoutsWithoutColumnHeadings) {
  struct Case {
    GridLayout layout;
    std::string heading;
    std::string rows;
  };
  const std::string dots(12, '.');
  const Case cases[] = {
      {GridLayout::kHeadedList, "Head ", Golden({dots, ".┌─────┐....", ".│Head │....", ".├─────┤....", ".│r1   │....", ".│r2   │....", ".└─────┘....", dots})},
      {GridLayout::kHeadedListToo, "Head ", Golden({dots, ".┌─────┐....", ".│Head │....", ".├─────┤....", ".│r1   │....", ".│r2   │....", ".└─────┘....", dots})},
      {GridLayout::kBox, "Head ", Golden({dots, dots, dots, ".┌Head ┐....", ".│r1   │....", ".│r2   │....", ".└─────┘....", dots})},
      {GridLayout::kBox, "     ", Golden({dots, dots, dots, ".┌─────┐....", ".│r1   │....", ".│r2   │....", ".└─────┘....", dots})},
      {GridLayout::kUnframed, "Head ", Golden({dots, dots, dots, dots, "..r1   .....", "..r2   .....", dots, dots})},
      {GridLayout::kHeadingOnly, "Head ", Golden({dots, ".┌─────┐....", ".│Head │....", ".└─────┘....", "..r1   .....", "..r2   .....", dots, dots})},
  };
  for (const Case& c : cases) {
    ClearFrom(ctx, 1, 1);
    // The dots make the grid's reach visible: any cell it writes, even with a blank, replaces one.
    for (int row = 1; row <= 8; ++row) PrintAtColour(ctx, row, 1, dots, 0);
    List({"r1   ", "r2   "}, 2, c.heading);
    ctx.grid.top = 4;
    ctx.grid.layout = c.layout;
    ctx.grid.row = 0;  // no bar: the first cell is the current one
    RunGrid(ctx, {.mode = GridMode::kDrawOnly});
    EXPECT_EQ(Rows(1, 8), c.rows) << "layout " << static_cast<int>(c.layout);
  }
}

TEST_F(GridTest, StoreCellValueGivesTheDisplayFormOfTheType) {
  struct Case {
    CellFormat format;
    std::string value;
    std::string cell;
  };
  const Case cases[] = {
      {{"A", 8, 0, "L"}, " ab ", "ab      "},
      {{"A", 8, 0, "R"}, "ab", "      ab"},
      {{"A", 6, 0, "C"}, "ab", "  ab  "},
      {{"A", 4, 0, "?"}, "abcdef", "abcd"},  // any other alignment is left
      {{"L", 1, 0, "L"}, "Y", "Y"},
      {{"D", 6, 0, "L"}, "073188", "07/31/88"},
      {{"PF", 5, 2, "R"}, "12.5", "   12.50"},
      {{"F", 3, 2, "R"}, "-2.346", "  -2.35"},
      {{"PR", 3, 1, "R"}, "7", "  7.0"},
      {{"PI", 3, 0, "R"}, "42", " 42"},
      {{"I", 3, 0, "R"}, "-42", " -42"},
      {{"PI", 2, 0, "R"}, "12345", "12345"},  // too wide: all the digits, never cut
      {{"PF", 0, 2, "R"}, ".5", ".50"},       // no whole digits: only the part from the point
  };
  for (const Case& c : cases) {
    // The format is passed in, so the cell's own entry in the grid's format table plays no part.
    StoreCellValue(ctx, 3, 2, c.format, c.value);
    EXPECT_EQ(ctx.grid.Cell(3, 2), c.cell) << c.format.type << " " << c.value;
  }
}

TEST_F(GridTest, CellFormatComesFromTheRowOrTheColumn) {
  ctx.grid.Format(2) = {"PI", 3, 0, "R"};
  ctx.grid.Format(5) = {"D", 6, 0, "L"};
  // Row and column numbers differ, and each has its own format, so a lookup by the wrong one gives
  // the wrong type.
  ctx.grid.row = 5;
  ctx.grid.column = 2;
  ctx.grid.format_by = FormatBy::kRow;
  EXPECT_EQ(GetCellFormat(ctx).type, "D");
  ctx.grid.format_by = FormatBy::kColumn;
  EXPECT_EQ(GetCellFormat(ctx).type, "PI");
  EXPECT_EQ(CellFormatAt(ctx.grid, 1, 7).type, "A");  // never set: a text cell
}

TEST_F(GridTest, DisplayModesDoNotMoveTheBar) {
  StationDevicesMenu();
  // The 1 would end this menu in kSelect, as exit_on_find is set, and so would Enter. In kDisplay
  // both are read and dropped, and Tab, which this mask enables, is the first key to end it.
  const GridResult end = Run(GridMode::kDisplay, "1{DOWN}{RIGHT}{ENTER}+{TAB}", "1234");
  EXPECT_EQ(end.grid_row, 1);
  EXPECT_TRUE(end.EndedBy("TAB"));

  StationDevicesMenu();
  RunGrid(ctx, {.mode = GridMode::kDrawOnly});  // reads no key at all
  EXPECT_EQ(Rows(5, 5), Golden({"║1  Assign Station Devices ║"}));
  EXPECT_TRUE(ctx.screen.cursor_visible);
}

TEST_F(GridTest, BarStaysOnRowsThatExist) {
  struct Case {
    bool scroll;
    int start_row;
    std::string keys;
    int row, top, bottom;
  };
  // Three rows stand in a window of five. Down stops on row 3 with or without scrolling, and a
  // page in either direction goes to the end of the list without moving the window, since
  // everything already fits.
  const Case cases[] = {
      {false, 0, "", 1, 1, 5},  // row 0 starts on the first row
      {false, 1, "{DOWN}{DOWN}{DOWN}{DOWN}", 3, 1, 5},
      {true, 1, "{DOWN}{DOWN}{DOWN}{DOWN}", 3, 1, 5},
      {true, 2, "{PGDN}", 3, 1, 5},
      {true, 3, "{PGUP}", 1, 1, 5},
  };
  for (const Case& c : cases) {
    List({"r1", "r2", "r3"}, 5);
    ctx.grid.scroll = c.scroll;
    ctx.grid.row = c.start_row;
    EXPECT_EQ(Run(GridMode::kSelect, c.keys + "{ENTER}", "10040001").grid_row, c.row) << c.keys;
    EXPECT_EQ(ctx.grid.top_row, c.top) << c.keys;
    EXPECT_EQ(ctx.grid.bottom_row, c.bottom) << c.keys;
  }
  List(FortyItems(), 10);
  ctx.grid.row = 25;
  EXPECT_EQ(Run(GridMode::kSelect, "{ENTER}").grid_row, 25);
  EXPECT_EQ(ctx.grid.top_row, 16);
  EXPECT_EQ(Rows(13, 13), Golden({" │Item 25   │"}));
}

TEST_F(GridTest, ExclamationMarkShowsTheFreeMemory) {
  StationDevicesMenu();
  // The grid asks this function for the figure, so the test gets a fixed number instead of the
  // machine's own.
  ctx.grid.free_memory = [] { return 123456LL; };
  // The exclamation mark is handled apart from the search: it neither moves the bar nor ends the
  // menu, so an Esc is still needed.
  Run(GridMode::kSelect, "!{ESC}", "1");
  EXPECT_EQ(ctx.screen.RowText(1), Row("123456 Bytes "));
  EXPECT_EQ(Attributes(1), Runs({{0x0F, 13}, {0x02, 67}}));  // in the colour the key was read in
}

}  // namespace
}  // namespace qor
