/*
 * Runs PrintPriceList on a fake station with scripted keys and checks the printer jobs and the
 * terminal. The fixture supplies the department names, and each test writes the price records it
 * needs before the run. A run ends in one of two ways: an Esc at the first list makes the call
 * return, or the script runs out and the call throws KeyboardScriptExhausted, leaving the screen
 * as it stood at that wait. Jobs and screen stay in the station between runs within a test, so the
 * job counts add up.
 */
#include "programs/pricelist/print_price_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "context/fake_station.h"
#include "filetable/file_table.h"
#include "forms/test_support.h"
#include "records/price_list.h"

namespace qor {
namespace {

class PriceListPrinting : public ::testing::Test {
 protected:
  PriceListPrinting() {
    test::LoadDefaultKeyTables(station);
    ctx.file_table = DefaultFileTable('C');
    ctx.system.text[1] = "ACME CLEANERS";
    ctx.system.start_date = "01/15/26";
    ctx.printer.elite = "<ELITE>";
    names[1] = "SHIRTS";
    names[2] = "DRY CLEANING";
    // At 14 characters this is the longest name: with " Categories " its heading takes 26 columns
    // and still ends before column 32, where the item heading starts.
    names[3] = "ALTERATIONS 14";
  }

  // Stores a category with two priced items and leaves items 3 to 10 empty. name[0] is the
  // category's own name; a category printed without one would be skipped, so tests always pass
  // one.
  void PutCategory(int department, int category, const std::string& name) {
    PriceRecord record;
    record.name[0] = name;
    record.name[1] = "SHIRT HUNG";
    record.pieces[1] = 1;
    record.amount[1] = Decimal::FromText("1.85");
    record.name[2] = "SHIRT BOXED";
    record.pieces[2] = 1;
    record.amount[2] = Decimal::FromText("2.5");
    PriceFile(station.files, ctx.file_table, platform::Access::kReadWrite).Write({.department = department, .category = category}, record);
  }

  // Prints departments first..last (their digits) and leaves with Esc.
  std::vector<std::string> Print(const std::string& first, const std::string& last) {
    // One digit answers each list without Enter, "-" answers the printer question, and the Esc
    // leaves the first list, which comes back after printing.
    station.keyboard.Type(first + last + "-{ESC}");
    PrintPriceList(ctx, names);
    EXPECT_TRUE(station.keyboard.Empty());
    EXPECT_EQ(station.printer.jobs.size(), 1u);
    // The count above does not stop the test, so an empty job list must not be indexed here.
    return station.printer.jobs.empty() ? std::vector<std::string>() : test::JobLines(station.printer.jobs[0]);
  }

  FakeStation station;
  // Refers into station, so station has to be declared before it.
  Context& ctx = station.context;
  DepartmentNames names;
};

using test::At;

// An item line as the masks print it, from column 31.
std::string Item(int item, const std::string& name, const char* pieces, const char* amount) {
  // The name is filled with blanks, or cut, to 20 characters so that pieces and amount keep their
  // columns: the name starts in column 37, pieces in 59 and the amount in 65.
  std::string padded = name;
  padded.resize(20, ' ');
  char number[12];
  std::snprintf(number, sizeof number, "%2d", item);
  return At({{31, std::string(" ") + number + "   " + padded + "  " + pieces + "  " + amount}});
}

TEST_F(PriceListPrinting, PageShowsTheHeadingAndACategoryBlock) {
  PutCategory(1, 2, "SHIRTS LAUNDERED");
  std::vector<std::string> lines = Print("1", "1");
  const std::string rule(73, '-');
  // Item 1 shares its line with the category's number and name, which take 24 characters; the
  // substr drops as many of the leading blanks of Item.
  std::vector<std::string> expected = {
      "<ELITE>" + At({{22, "ACME CLEANERS"}, {57, "DATE 01/15/26"}}),
      At({{24, "PRICE LIST"}, {57, "PAGE 1"}}),
      "",
      At({{1, "SHIRTS Categories "}, {32, "     Category Items        Pieces   Price "}}),
      rule,
      " 2: SHIRTS LAUNDERED    " + Item(1, "SHIRT HUNG", "   1", "    1.85").substr(24),
      Item(2, "SHIRT BOXED", "   1", "    2.50"),
  };
  // A named category prints all ten items, the empty ones with zeros; with the closing rule a
  // block is 11 lines.
  for (int item = 3; item <= 10; ++item) expected.push_back(Item(item, "", "   0", "    0.00"));
  expected.push_back(rule);
  expected.push_back("<FF>");
  EXPECT_EQ(lines, expected);
}

TEST_F(PriceListPrinting, FifthCategoryStartsANewPageAndPagesRunOnAcrossDepartments) {
  // Only department 2 gets categories, so departments 1 and 3 show what an empty department
  // prints.
  for (int category = 1; category <= 5; ++category) PutCategory(2, category, "CATEGORY " + std::to_string(category));
  std::vector<std::string> lines = Print("1", "3");
  std::vector<std::string> headings, pages;
  int form_feeds = 0;
  for (const std::string& line : lines) {
    if (line.find("PAGE ") != std::string::npos) pages.push_back(line.substr(line.find("PAGE ")));
    if (line.find(" Categories ") != std::string::npos) {
      headings.push_back(line.substr(0, line.find(" Categories ")));
      // find counts from 0, so 31 is column 32: the item heading stays in place whatever the
      // length of the department's name.
      EXPECT_EQ(line.find("     Category Items"), 31u) << line;
    }
    form_feeds += line == "<FF>";
  }
  EXPECT_EQ(pages, (std::vector<std::string>{"PAGE 1", "PAGE 2", "PAGE 3", "PAGE 4"}));
  EXPECT_EQ(headings, (std::vector<std::string>{"SHIRTS", "DRY CLEANING", "DRY CLEANING", "ALTERATIONS 14"}));
  EXPECT_EQ(form_feeds, 4) << "one before each department but the first, one before page 3, one at the end";
  // Page 2 holds four categories, page 3 the fifth: 5 + 4 x 11 lines, then 5 + 11.
  auto page3 = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("PAGE 3") != std::string::npos; });
  // Stops the test here when page 3 is missing, since the next check reads through the iterator.
  ASSERT_NE(page3, lines.end());
  // The line with the page number is followed by a blank line, the column headings and a rule, so
  // the first category is four lines further on.
  EXPECT_EQ((page3 + 4)->substr(0, 16), " 5: CATEGORY 5  ");
  EXPECT_EQ(lines.back(), "<FF>");
  // Departments without a named category print their heading only.
  std::vector<std::size_t> page_lengths;
  std::size_t length = 0;
  for (const std::string& line : lines) {
    if (line == "<FF>") {
      page_lengths.push_back(length);
      length = 0;
    } else {
      ++length;
    }
  }
  // A page heading is 5 lines: shop, title with page number, blank line, column headings and rule.
  // The pages are therefore 5, 49, 16 and 5 lines long.
  EXPECT_EQ(page_lengths, (std::vector<std::size_t>{5, 5 + 4 * 11, 5 + 11, 5}));
}

TEST_F(PriceListPrinting, NextPrintingStartsAtPageOne) {
  // Prints department 1 alone, then department 2 alone, within one call; each printing is a job of
  // its own.
  station.keyboard.Type("11-22-{ESC}");
  PrintPriceList(ctx, names);
  ASSERT_EQ(station.printer.jobs.size(), 2u);
  EXPECT_NE(station.printer.jobs[1].find("PAGE 1\r\n"), std::string::npos);
  EXPECT_NE(station.printer.jobs[1].find("DRY CLEANING Categories"), std::string::npos);
}

TEST_F(PriceListPrinting, ScreensAskForTheRangeAndThenForPaper) {
  ctx.system.station = StationNumber{1};
  const std::string first_list[] = {
      "┌──────────────────────┐", "│First Print Department│", "├──────────────────────┤",
      "│1  SHIRTS             │", "│2  DRY CLEANING       │", "│3  ALTERATIONS 14     │",
      "│4                     │", "│5                     │", "│6                     │",
      "│7                     │", "│8                     │", "│9                     │",
      "│0                     │", "└──────────────────────┘"};
  const std::string last_list[] = {
      "       ┌──────────────────────┐", "       │Last Print Department │", "       ├──────────────────────┤",
      "       │1  SHIRTS             │", "       │2  DRY CLEANING       │", "       │3  ALTERATIONS 14     │",
      "       │4                     │", "       │5                     │", "       │6                     │",
      "       │7                     │", "       │8                     │", "       │9                     │",
      "       │0                     │", "       └──────────────────────┘"};
  // Builds rows 4 to 25: 14 rows of lists and 8 rows below them, with <Esc> on row 22 and the
  // prompt on row 25.
  auto lists = [&](bool with_last, const char* prompt) {
    std::string rows;
    for (int i = 0; i < 14; ++i) rows += test::Golden({first_list[i] + (with_last ? last_list[i] : "")});
    return rows + test::Golden({"", "", "", "", "                                     <Esc>", "", "", prompt});
  };
  // One point at which the job waits: the keys that lead there, the rows expected from first_row
  // down to 25, and the row whose attributes are compared with bar. The list starts on row 4 and
  // department 1 is on row 7, so department 3 is on row 9.
  struct Stage {
    const char* keys;
    int first_row;
    std::string rows;
    int bar_row;  // where the bar of the list being asked is, or 0
    std::string bar;
  } stages[] = {
      {"", 4, lists(false, "Select FIRST Department to Print                               Stn: 1   9:30 AM_"), 7,
       Runs({{0x02, 1}, {0x70, 17}, {0x02, 62}})},
      // The last list starts on the first department, the first list
      // still showing the choice.
      {"3", 4, lists(true, "Select LAST Department to Print                                Stn: 1   9:30 AM_"), 9,
       Runs({{0x02, 1}, {0x70, 17}, {0x02, 14}, {0x70, 17}, {0x02, 31}})},
      {"35", 22,
       test::Golden({"                                 <Esc>=Cancel", "", "",
                     "Ready Printer With Paper...Press <->   _                       Stn: 1   9:30 AM"}),
       25, Runs({{0x0F, 36}, {0x02, 3}, {0x0F, 1}, {0x02, 40}})},
  };
  for (const Stage& stage : stages) {
    SCOPED_TRACE(std::string("keys \"") + stage.keys + "\"");
    // Each stage starts from the first list again, so its keys are the whole way to its screen.
    station.keyboard = platform::ScriptedKeyboard();
    station.keyboard.Type(stage.keys);
    EXPECT_THROW(PrintPriceList(ctx, names), platform::KeyboardScriptExhausted);
    EXPECT_EQ(test::ScreenRows(station.terminal.shown, stage.first_row, 25), stage.rows);
    EXPECT_EQ(station.terminal.shown.RowAttributes(stage.bar_row), stage.bar);
  }
  // None of the stages answered the printer question, and nothing is printed before that answer.
  EXPECT_TRUE(station.printer.jobs.empty());
}

TEST_F(PriceListPrinting, EscapesAndALastDepartmentBelowTheFirst) {
  // Esc at the printer question and at the last list go back to the first
  // list; a last department below the first is asked again.
  station.keyboard.Type("3{ESC}" "31" "4" "{ESC}" "{ESC}");
  // The keys in order: 3 and Esc return to the first list; 3 then 1 asks for the last department
  // again; 4 is taken; Esc at the printer question returns to the first list; the last Esc leaves.
  PrintPriceList(ctx, names);
  EXPECT_TRUE(station.keyboard.Empty()) << station.keyboard.Remaining();
  EXPECT_TRUE(station.printer.jobs.empty());
}

// Printing may take a while: the message bar says how long at most, and
// keys struck meanwhile do not act on the next screen.
TEST_F(PriceListPrinting, WhilePrintingTheMessageBarSaysHowLongAndKeysStruckAreDropped) {
  std::vector<std::string> shown;
  // Runs during the delivery of each job, so row 22 is read while the printing message stands.
  station.printer.while_delivering = [&] {
    shown.push_back(station.terminal.shown.RowText(22));
    // Were these kept, the first Esc would leave the first list after job one, and "22-" would
    // never print.
    station.keyboard.TypeAhead("{ESC}{ESC}");
  };
  station.keyboard.Type("11-" "22-" "{ESC}");
  PrintPriceList(ctx, names);
  EXPECT_TRUE(station.keyboard.Empty()) << station.keyboard.Remaining();
  EXPECT_EQ(station.printer.jobs.size(), 2u) << "the Esc struck while printing left the job";
  const std::string printing = Row({{6, " Printing... (given up if the printer takes nothing for 30 seconds) "}});
  EXPECT_EQ(shown, (std::vector<std::string>{printing, printing}));
}

// After a job goes into a job file of its own, the first list says which;
// after a printer command took it, it says so.
TEST_F(PriceListPrinting, FirstListAfterPrintingSaysWhereTheJobWent) {
  // No path and true: the job went to the printer command. Below, a path alone stands for a job
  // file.
  station.printer.delivery = {"", true};
  station.keyboard.Type("11-");
  EXPECT_THROW(PrintPriceList(ctx, names), platform::KeyboardScriptExhausted);
  EXPECT_EQ(station.terminal.shown.RowText(22), Row({{23, "Sent to the printer command   <Esc>"}}));

  station.printer.delivery = {"PRINT/JOB0007.PRN"};
  // The run before used up its keys, so these are the only ones the new call reads.
  station.keyboard.Type("11-");
  EXPECT_THROW(PrintPriceList(ctx, names), platform::KeyboardScriptExhausted);
  EXPECT_EQ(station.printer.jobs.size(), 2u);
  EXPECT_EQ(station.terminal.shown.RowText(22), Row({{22, "Printed to PRINT/JOB0007.PRN   <Esc>"}}));
  EXPECT_EQ(station.terminal.shown.RowText(25).substr(0, 32), "Select FIRST Department to Print");

  // Only once: back from the last list, the first shows its usual bar.
  station.keyboard.Type("11-" "1{ESC}");
  // This run prints once more, picks department 1 and comes back with Esc, which is when the
  // notice has to be gone.
  EXPECT_THROW(PrintPriceList(ctx, names), platform::KeyboardScriptExhausted);
  EXPECT_EQ(station.terminal.shown.RowText(22), Row({{38, "<Esc>"}}));
}

// A refused job is shown until Esc, and the job then asks for the first
// department again, as after printing, so that the user can try again.
TEST_F(PriceListPrinting, RefusedJobIsShownAndTheJobStartsAgain) {
  ctx.system.station = StationNumber{1};
  station.printer.refusal = "Printer command \"lp\" cannot be run: command not found";
  station.keyboard.Type("11-");
  EXPECT_THROW(PrintPriceList(ctx, names), platform::KeyboardScriptExhausted);
  EXPECT_EQ(test::ScreenRows(station.terminal.shown, 22, 25),
            test::Golden({"             Printer command \"lp\" cannot be run: command not found", "", "",
                          "Press  <Esc>   _"}));

  int attempts = 0;
  // Called on each attempt before the refusal takes effect, so clearing it on the second lets that
  // same job through.
  station.printer.while_delivering = [&] {
    if (++attempts == 2) station.printer.refusal.clear();
  };
  // "11-" is refused, the Esc closes the notice, "22-" prints, and the last Esc leaves.
  station.keyboard = platform::ScriptedKeyboard("11-{ESC}" "22-" "{ESC}");
  PrintPriceList(ctx, names);
  EXPECT_TRUE(station.keyboard.Empty()) << station.keyboard.Remaining();
  // The count covers both calls of this test, so neither refused job was recorded.
  ASSERT_EQ(station.printer.jobs.size(), 1u) << "the second try prints";
  EXPECT_NE(station.printer.jobs[0].find("DRY CLEANING Categories"), std::string::npos);
}

}  // namespace
}  // namespace qor
