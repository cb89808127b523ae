// A real program in a terminal: it starts on a scratch installation and
// hands over to the menu program, or stops with its message.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/record.h"
#include "base/sequential.h"
#include "filetable/file_table.h"
#include "tests/e2e/tmux_session.h"

namespace qor::e2e {
namespace {

class StartUpEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string dir = scratch_.path();
    WriteFile(dir + "/Qd1.Mas", FormatFileTable(DefaultFileTable('C')));
    std::string stations = RecordWriter("Qd2.Mas", 1, 64).Text("1").Text("").Text("").Bytes();
    stations += RecordWriter("Qd2.Mas", 2, 64).Text("13").Bytes();
    WriteFile(dir + "/Qd2.Mas", stations);
    WriteFile(dir + "/Qd3.Mas", "1\r\n1\r\n\"27\",\"ESC\"\r\n");
    SequentialWriter company;
    company.Text("7").Text("ACME CLEANERS");
    for (int field = 3; field <= 21; ++field) company.Text("");
    WriteFile(dir + "/QdB1.MAS", company.EndLine().Content());
    std::filesystem::create_directories(dir + "/menu");
    WriteFile(dir + "/menu/QMENU", "#!/bin/sh\necho \"QMENU started in $PWD\" > \"$PWD/menu.log\"\n", true);
  }

  TmuxSession Start(const std::string& program) {
    return TmuxSession(BinDirectory() + "/" + program, scratch_.path(),
                       {{"PATH", scratch_.path() + "/menu:/usr/bin:/bin"}, {"TERM", "xterm-256color"}});
  }

  ScratchDirectory scratch_;
};

TEST_F(StartUpEndToEnd, ProgramHandsOverToTheMenuProgramOnPath) {
  TmuxSession session = Start("QPRICE");
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  EXPECT_EQ(ReadFile(scratch_.path() + "/menu.log"), "QMENU started in " + scratch_.path() + "\n");
}

TEST_F(StartUpEndToEnd, MissingCompanyFileStopsWithItsMessage) {
  std::filesystem::remove(scratch_.path() + "/QdB1.MAS");
  TmuxSession session = Start("QCOMPANY");
  EXPECT_EQ(session.WaitForExit(), 1) << session.ScreenText();
  EXPECT_TRUE(session.WaitFor("File QdB1.MAS Not Found")) << session.ScreenText();
  EXPECT_FALSE(std::filesystem::exists(scratch_.path() + "/menu.log")) << "a stop must not start the menu";
}

TEST_F(StartUpEndToEnd, MissingMenuProgramIsReported) {
  TmuxSession session = TmuxSession(BinDirectory() + "/QMONTH", scratch_.path(),
                                    {{"PATH", "/usr/bin:/bin"}, {"TERM", "xterm-256color"}});
  EXPECT_EQ(session.WaitForExit(), 1) << session.ScreenText();
  EXPECT_TRUE(session.WaitFor("Cannot start QMENU")) << session.ScreenText();
}

}  // namespace
}  // namespace qor::e2e
