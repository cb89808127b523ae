// The printed price list as a shop prints it: QPRICE in a terminal sends
// one job to the station's printer, and the preview makes a PDF of it.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/tmux_session.h"

namespace qor::e2e {
namespace {

// Prints departments 1 to 2 of the demo shop and leaves QPRICE; the first
// list then shows `after_printing`.
void PrintTwoDepartments(TmuxSession& session, const std::string& after_printing = "Select FIRST Department") {
  ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
  session.Type("3");
  ASSERT_TRUE(session.WaitFor("Select FIRST Department to Print")) << session.ScreenText();
  session.Type("1");
  ASSERT_TRUE(session.WaitFor("Select LAST Department to Print")) << session.ScreenText();
  session.Type("2");
  ASSERT_TRUE(session.WaitFor("Ready Printer With Paper...Press <->")) << session.ScreenText();
  session.Type("-");
  ASSERT_TRUE(session.WaitFor(after_printing)) << session.ScreenText();
  ASSERT_TRUE(session.WaitFor("Select FIRST Department to Print")) << session.ScreenText();
  session.Key("Escape");
  ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
  session.Key("Escape");
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
}

TEST(PrintEndToEnd, PriceListBecomesOneJobFileWithAPageADepartment) {
  ScratchInstallation shop(true);
  shop.FakeProgram("QMENU");
  TmuxSession session = shop.Start("QPRICE");
  PrintTwoDepartments(session, "Printed to PRINT/JOB0001.PRN");

  const std::string job = ReadFile(shop.File("PRINT/JOB0001.PRN"));
  ASSERT_FALSE(job.empty()) << "no job file";
  EXPECT_FALSE(std::filesystem::exists(shop.File("PRINT/JOB0002.PRN"))) << "one printing, one job";
  EXPECT_NE(job.find("PRICE LIST"), std::string::npos);
  EXPECT_NE(job.find("PAGE 1\r\n"), std::string::npos);
  EXPECT_NE(job.find("PAGE 2\r\n"), std::string::npos);
  EXPECT_EQ(job.substr(job.size() - 3), "\f\r\n") << "the job ends with a form feed";
}

TEST(PrintEndToEnd, PreviewAsThePrinterCommandWritesAPdf) {
  ScratchInstallation shop(true);
  shop.FakeProgram("QMENU");
  const std::string pdf = shop.File("price-list.pdf");
  TmuxSession session =
      shop.Start("QPRICE", {{"QOR_PRINTER", "|" + BinDirectory() + "/qor-print-preview - " + ShellQuoted(pdf)}});
  PrintTwoDepartments(session, "Sent to the printer command");
  const std::string document = ReadFile(pdf);
  EXPECT_EQ(document.substr(0, 5), "%PDF-") << "no PDF from the preview";
}

// Asks for departments 1 to 2 and answers the printer question.
void StartPrinting(TmuxSession& session) {
  ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
  session.Type("3");
  ASSERT_TRUE(session.WaitFor("Select FIRST Department to Print")) << session.ScreenText();
  session.Type("12");
  ASSERT_TRUE(session.WaitFor("Ready Printer With Paper...Press <->")) << session.ScreenText();
  session.Type("-");
}

// A command that stops reading early and a FIFO that nothing reads refuse
// the job at once; after Esc the job asks for the first department again.
TEST(PrintEndToEnd, RefusedJobIsShownAndTheFirstListAsksAgain) {
  struct Case {
    std::string destination;
    std::string message;
  } cases[] = {
      {"|head -c 100 > cut.prn", "did not read the whole job"},
      {"printer.fifo", "printer.fifo cannot be written: nothing reads it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    ScratchInstallation shop(true);
    shop.FakeProgram("QMENU");
    ASSERT_EQ(RunCommand("mkfifo " + ShellQuoted(shop.File("printer.fifo"))).status, 0);
    TmuxSession session = shop.Start("QPRICE", {{"QOR_PRINTER", c.destination}});
    StartPrinting(session);
    ASSERT_TRUE(session.WaitFor(c.message)) << session.ScreenText();
    session.Key("Escape");
    ASSERT_TRUE(session.WaitFor("Select FIRST Department to Print")) << session.ScreenText();
    session.Key("Escape");
    ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
    session.Key("Escape");
    EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  }
}

// Esc struck while a slow printer command takes the job does not leave the
// first list that follows.
TEST(PrintEndToEnd, KeysStruckWhilePrintingAreDropped) {
  ScratchInstallation shop(true);
  shop.FakeProgram("QMENU");
  TmuxSession session = shop.Start("QPRICE", {{"QOR_PRINTER", "|sleep 1; cat > slow.prn"}});
  StartPrinting(session);
  ASSERT_TRUE(session.WaitFor("Printing...")) << session.ScreenText();
  session.Key("Escape");
  session.Key("Escape");
  ASSERT_TRUE(session.WaitFor("Select FIRST Department to Print")) << session.ScreenText();
  session.Type("1");
  EXPECT_TRUE(session.WaitFor("Select LAST Department to Print")) << session.ScreenText();
  EXPECT_NE(ReadFile(shop.File("slow.prn")).find("PRICE LIST"), std::string::npos);
}

}  // namespace
}  // namespace qor::e2e
