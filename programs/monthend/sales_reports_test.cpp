#include "programs/monthend/sales_reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/record.h"
#include "base/text.h"
#include "context/fake_station.h"
#include "filetable/file_table.h"
#include "forms/test_support.h"
#include "reports/department_sales_report.h"
#include "reports/test_reports.h"
#include "records/price_list.h"
#include "screen/screen.h"

namespace qor {
namespace {

using test::ControlTexts;
using test::ExpectLines;
using test::Figures;

// The job on a station: the reports' inputs in the station's files.
class PrintingDepartmentSales : public ::testing::Test {
 protected:
  PrintingDepartmentSales() {
    test::LoadDefaultKeyTables(station);
    ctx.file_table = DefaultFileTable('C');
    ctx.system.text[1] = "ACME CLEANERS";
    ctx.system.station = StationNumber{1};
    ctx.system.start_date = "01/15/26";
    ctx.printer = ControlTexts();
  }

  // The fixture's names, and its figures in the sales file of the row.
  void PutFixture(int sales_row) { test::PutSalesData(station.files, ctx.file_table, *data, sales_row); }

  // What the job should print: the fixture as the station's clock, company
  // and printer print it.
  std::vector<std::string> Expected(SalesView view) {
    // Built from `data` as it is at the time of the call, so a test can change `data` after the
    // job has run to describe what should have been printed. The clock stands still here, since
    // the fake station shows 9:30 on every page.
    platform::FakePrinter printer;
    platform::PrintJob job(printer);
    const ReportHeading heading{.company = "ACME CLEANERS", .date = "01/15/26", .time = [] { return " 9:30 AM"; }};
    PrintSalesReports(job, view, *data, heading, ctx.printer);
    return test::JobLines(job.Bytes());
  }

  // A reference to the stored bytes themselves: writing through it damages the file that the job
  // will read.
  std::string& FileBytes(int row) { return station.files.Bytes(FileParameters(ctx.file_table, row).data); }
  int RecordLength(int row) { return FileParameters(ctx.file_table, row).record_length; }

  // The message and notice bars as one text.
  std::string Message() {
    // Blank rows are left out and the parts are joined with one blank, so a test need not know
    // whether a message took one row or both.
    std::string text;
    for (int row : {22, 23}) {
      const std::string part = Trimmed(station.terminal.shown.RowText(row));
      if (!part.empty()) text += (text.empty() ? "" : " ") + part;
    }
    return text;
  }

  // How the record's file names the damage of the record read.
  template <class Read>
  static std::string Damage(Read read) {
    // Takes the wording from the failing read itself, so the tests fix only what the job adds to
    // it. A read that succeeds is a failure, since the test would then not be testing damage.
    try {
      read();
    } catch (const DamagedRecord& damaged) {
      return damaged.what();
    }
    ADD_FAILURE() << "the record reads as undamaged";
    return "";
  }

  // Runs the job until the keys are used up and it waits for another.
  void RunUntilWaiting(const std::string& keys) {
    // The exception leaves the job at the point where it asks for one more key, so the terminal
    // still shows what the user would be looking at. A job that returns by itself fails the check.
    station.keyboard = platform::ScriptedKeyboard(keys);
    EXPECT_THROW(PrintDepartmentSales(ctx), platform::KeyboardScriptExhausted);
  }

  std::unique_ptr<SalesReportData> data = test::SalesFixture();
  FakeStation station;
  Context& ctx = station.context;
};

TEST_F(PrintingDepartmentSales, MenuOverTheScreenAsItWasThenThePaperQuestion) {
  // Puts something on the screen beforehand, to prove that the menu is laid over it.
  ShowTitle(ctx, "End of Month Jobs", "ACME CLEANERS", "01/15/26");
  const std::string menu = test::Golden({
      "                       ┌─────────────────────────────────────┐",
      "                       │Print Department Sales               │",
      "                       ├─────────────────────────────────────┤",
      "                       │1  Cash Sales Analysis    (Cash)     │",
      "                       │                                     │",
      "                       │2  Drop-In Sales Analysis (Accrual)  │",
      "                       └─────────────────────────────────────┘",
  });
  const std::string title =
      test::Golden({" End of Month Jobs                ACME CLEANERS                        01/15/26"});
  // The menu takes screen rows 7 to 13, with its options on rows 10 and 12 and a blank row between
  // them. One step down therefore moves the current row from 10 to 12. Each stage starts the job
  // again from the beginning.
  struct Stage {
    const char* keys;
    const char* prompt;
    int current_row;  // the screen row of the menu's current row
  } stages[] = {
      {"", "Select Option                                                  Stn: 1   9:30 AM_", 10},
      {"{DOWN}{ENTER}", "Ready Printer With Paper...Press <->   _                       Stn: 1   9:30 AM", 12},
  };
  for (const Stage& stage : stages) {
    SCOPED_TRACE(std::string("keys \"") + stage.keys + "\"");
    RunUntilWaiting(stage.keys);
    EXPECT_EQ(test::ScreenRows(station.terminal.shown, 1, 1), title) << "the screen is not cleared first";
    EXPECT_EQ(test::ScreenRows(station.terminal.shown, 7, 13), menu);
    EXPECT_EQ(test::ScreenRows(station.terminal.shown, 22, 25),
              test::Golden({"                                     <Esc>", "", "", stage.prompt}));
    // The runs cover the whole row of 80: 23 cells left of the frame, one of frame, 37 of menu
    // text in the bright attribute, one of frame and 18 to the right.
    EXPECT_EQ(station.terminal.shown.RowAttributes(stage.current_row),
              Runs({{0x07, 23}, {0x02, 1}, {0x0F, 37}, {0x02, 1}, {0x07, 18}}));
  }
  EXPECT_TRUE(station.printer.jobs.empty());
}

TEST_F(PrintingDepartmentSales, EscAtThePaperQuestionAsksForTheViewAgainAndEscThereLeaves) {
  // Two rounds of choosing a view and turning back, then Esc at the menu itself. Had an Esc at the
  // paper question ended the job, keys would be left over.
  station.keyboard = platform::ScriptedKeyboard("1{ESC}2{ESC}{ESC}");
  PrintDepartmentSales(ctx);
  EXPECT_TRUE(station.keyboard.Empty()) << station.keyboard.Remaining();
  EXPECT_TRUE(station.printer.jobs.empty());
  // Looked for on ctx.screen and not on the terminal: the message is set after the last key has
  // been read, and PrintDepartmentSales presents nothing after it.
  EXPECT_EQ(ctx.screen.RowText(22), Row({{31, "Please Stand By..."}}));
}

// Each view reads its own sales file (the other one holds other figures),
// the names afresh from the department and price list files, and prints
// one job; the menu comes back for the next.
TEST_F(PrintingDepartmentSales, EachViewPrintsItsOwnSalesFileAsOneJob) {
  const struct {
    const char* key;
    SalesView view;
    int row;
    int other_row;
  } cases[] = {
      {"1", SalesView::kCash, file_row::kCashSales, file_row::kAccrualSales},
      {"2", SalesView::kDropIn, file_row::kAccrualSales, file_row::kCashSales},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("view ") + c.key);
    // The round before wrote to this file as the other one, so it is removed and filled afresh.
    station.files.Remove(FileParameters(ctx.file_table, c.row).data);
    PutFixture(c.row);
    // Record 1 of the other file gets ones, so a job that read the wrong file would print a wrong
    // first category and wrong totals.
    CategorySalesFile(station.files, ctx.file_table, c.other_row, platform::Access::kReadWrite)
        .Write({1, 1}, Figures({"1", "1", "1", "1"}, {"1", "1", "1", "1"}, {"1", "1", "1", "1"}));
    station.printer.jobs.clear();
    // The digit picks the view and the minus answers the paper question. The script then runs out
    // at the menu, which is how the test knows that it came back.
    RunUntilWaiting(std::string(c.key) + "-");
    ASSERT_EQ(station.printer.jobs.size(), 1u);
    ExpectLines(test::JobLines(station.printer.jobs[0]), Expected(c.view));
    EXPECT_EQ(station.terminal.shown.RowText(25).substr(0, 13), "Select Option");
  }
}

// Figures are the whole point of the report: one that cannot be read
// prints nothing rather than wrong totals.
TEST_F(PrintingDepartmentSales, ADamagedSalesRecordPrintsNothingAndIsNamed) {
  PutFixture(file_row::kCashSales);
  const int length = RecordLength(file_row::kCashSales);
  // Record r starts at (r - 1) x length, so 11 x length is the first byte of record 12, which is
  // department 2, category 2: 10 x 1 + 2. Its figures are all zero in the fixture, yet the job
  // must still stop, since it cannot know that.
  FileBytes(file_row::kCashSales)[11 * length] = '\x09';  // record 12: a number longer than 8 bytes
  const std::string damage = Damage([&] {
    CategorySalesFile(station.files, ctx.file_table, file_row::kCashSales, platform::Access::kRead).Read({2, 2});
  });
  RunUntilWaiting("1-");
  // The reading is done before the print job is begun, so not even a first page goes out.
  EXPECT_TRUE(station.printer.jobs.empty());
  EXPECT_EQ(Message(), damage + ": nothing is printed");
}

// A name that cannot be read costs only the name: the report prints it
// blank and then says why.
TEST_F(PrintingDepartmentSales, ADamagedNamePrintsBlankAndIsNamedOnceTheJobIsOut) {
  PutFixture(file_row::kCashSales);
  const int length = RecordLength(file_row::kPriceList);
  std::string& prices = FileBytes(file_row::kPriceList);
  prices.replace(0, length, std::string(length, '\xFF'));  // record 1: SHIRT HUNG
  const std::string damage =
      Damage([&] { PriceFile(station.files, ctx.file_table, platform::Access::kRead).Read({1, 1}); });
  RunUntilWaiting("1-");
  ASSERT_EQ(station.printer.jobs.size(), 1u);
  // Changed only now, after the files were written and the job was printed, so that Expected
  // leaves the name blank while every figure stays.
  data->category_names[1] = "";
  ExpectLines(test::JobLines(station.printer.jobs[0]), Expected(SalesView::kCash));
  EXPECT_EQ(Message(), damage + ": the report prints its name blank");
}

// While the job goes out the message bar says how long it may take, keys
// struck meanwhile are dropped, and the menu then names the job's file.
TEST_F(PrintingDepartmentSales, WhilePrintingTheMessageSaysHowLongThenTheMenuNamesTheJobFile) {
  std::vector<std::string> shown;
  station.printer.delivery = {"PRINT/JOB0007.PRN"};
  station.printer.while_delivering = [&] {
    shown.push_back(station.terminal.shown.RowText(22));
    station.keyboard.TypeAhead("{ESC}{ESC}");
  };
  RunUntilWaiting("1-");
  EXPECT_EQ(station.printer.jobs.size(), 1u);
  EXPECT_EQ(shown, (std::vector<std::string>{
                       Row({{2, " Printing Reports... (given up if the printer takes nothing for 30 seconds) "}})}));
  EXPECT_EQ(station.terminal.shown.RowText(22), Row({{22, "Printed to PRINT/JOB0007.PRN   <Esc>"}}));

  // Only once: the menu after the next choice shows its usual bar.
  RunUntilWaiting("1{ESC}");
  EXPECT_EQ(station.terminal.shown.RowText(22), Row({{38, "<Esc>"}}));

  station.printer.delivery = {"", true};
  RunUntilWaiting("1-");
  EXPECT_EQ(station.terminal.shown.RowText(22), Row({{23, "Sent to the printer command   <Esc>"}}));
}

// A refused job is shown until Esc, and the menu comes back so that the
// user can try again.
TEST_F(PrintingDepartmentSales, ARefusedJobIsShownAndTheMenuComesBack) {
  station.printer.refusal = "Printer command \"lp\" cannot be run: command not found";
  // The script ends at the notice of the refusal, which waits for Esc before the menu returns.
  RunUntilWaiting("1-");
  EXPECT_EQ(Message(), "Printer command \"lp\" cannot be run: command not found");
  EXPECT_EQ(test::ScreenRows(station.terminal.shown, 25, 25), test::Golden({"Press  <Esc>   _"}));

  int attempts = 0;
  station.printer.while_delivering = [&] {
    // Counts from the second script only. The first delivery is refused again, and the second
    // finds the refusal cleared and goes through.
    if (++attempts == 2) station.printer.refusal.clear();
  };
  // One refused try, Esc to put the notice away, a try with the other view, and Esc to leave the
  // menu.
  station.keyboard = platform::ScriptedKeyboard("1-{ESC}" "2-" "{ESC}");
  PrintDepartmentSales(ctx);
  EXPECT_TRUE(station.keyboard.Empty()) << station.keyboard.Remaining();
  // Refused jobs are not kept in the list, so the single entry is the second try.
  EXPECT_EQ(station.printer.jobs.size(), 1u) << "the second try prints";
}

}  // namespace
}  // namespace qor
