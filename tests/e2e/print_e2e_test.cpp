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
  PrintTwoDepartments(session);
  const std::string document = ReadFile(pdf);
  EXPECT_EQ(document.substr(0, 5), "%PDF-") << "no PDF from the preview";
}

}  // namespace
}  // namespace qor::e2e
