// QUTIL's test of this station: a printer assigned in the same run gets
// its own test page, control texts and bar code included.

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/tmux_session.h"

namespace qor::e2e {
namespace {

// Drives QUTIL through two of its options in one run, first assigning a printer and then testing
// it, and reads the page from the file the program names. Each key waits for the screen before it,
// so that none is typed at the wrong prompt. The page is checked by fragments, not as a whole.
TEST(StationTestEndToEnd, APrinterAssignedInTheSameRunGetsItsOwnTestPage) {
  // Declared before the session, so it is destroyed after it: the program ends before its
  // directory is removed.
  ScratchInstallation shop;
  shop.FakeProgram("QMENU");
  shop.WriteHandOver(1, 6, 1);
  TmuxSession session = shop.Start("QUTIL");
  ASSERT_TRUE(session.WaitFor("Test this Station")) << session.ScreenText();
  session.Type("1");
  ASSERT_TRUE(session.WaitFor("Select Station Port")) << session.ScreenText();
  session.Type("1");
  ASSERT_TRUE(session.WaitFor("Select From Parallel Printers")) << session.ScreenText();
  session.Type("A");  // the IBM Printer/80 instead of the standard printer
  ASSERT_TRUE(session.WaitFor("1  PRINTER: IBM Printer/80")) << session.ScreenText();
  session.Key("Escape");
  ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();

  session.Type("2");
  ASSERT_TRUE(session.WaitFor("Select Device To Test")) << session.ScreenText();
  session.Type("1");
  ASSERT_TRUE(session.WaitFor("Ready Printer with Paper...Press <->")) << session.ScreenText();
  session.Type("-");
  ASSERT_TRUE(session.WaitFor("Printed to PRINT/JOB0001.PRN")) << session.ScreenText();
  EXPECT_TRUE(session.WaitFor("Select Device To Test")) << session.ScreenText();
  session.Key("Escape");
  ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
  session.Key("Escape");
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();

  const std::string page = ReadFile(shop.File("PRINT/JOB0001.PRN"));
  EXPECT_NE(page.find(std::string(19, ' ') + "PRINTER: A  IBM Printer/80   \r\n"), std::string::npos) << page;
  // The literal is split after \x1b because E and F are hex digits too and would be read as part
  // of the escape; the K below is not.
  EXPECT_NE(page.find("\x1b" "EBBBBBBBBBBBB Bold Print\x1b" "F\r\n"), std::string::npos) << "IBM bold";
  // The byte 0x82 is 8 * 16 + 2 = 130.
  EXPECT_NE(page.find("\x1bK\x82"), std::string::npos) << "IBM graphics with the column count 130";
  EXPECT_TRUE(page.ends_with("END OF TEST\r\n\f\r\n"));
}

}  // namespace
}  // namespace qor::e2e
