// QFILES on a scratch installation: a row changed from the second page,
// a limit out of range asked again, a save refused and then made; a
// directory without a table asks for the data drive first and measures
// the files on the drive it is given.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/station_lock.h"
#include "tests/e2e/tmux_session.h"

namespace qor::e2e {
namespace {

// Drives QFILES through its menus in a tmux session and compares Qd1.Mas with what the keys should
// have made of it. Lines cuts the table at CR LF, keeping a last line that has none, and LineOf
// turns a row and column into an index into the result. The expected table is a copy of the stored
// one with a few lines replaced, so a change to some other line fails as well. Keys mostly follow
// a wait for the prompt they answer, since a key sent too early would go to the previous one.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The line of a field: row 1 to 20, column 0 to 6, seven lines a row.
std::size_t LineOf(int row, int column) { return static_cast<std::size_t>((row - 1) * 7 + column); }

class FileSetupEndToEnd : public ::testing::Test {
 protected:
  FileSetupEndToEnd() { shop_.FakeProgram("QMENU"); }
  ScratchInstallation shop_;
};

// The same change is made twice: first refused with N, which must leave both the file and the next
// display as they were, then saved with Y.
TEST_F(FileSetupEndToEnd, RowTwelveIsChangedFromPageTwoAndSavedOnlyOnYes) {
  const std::string stored = ReadFile(shop_.File("Qd1.Mas"));
  TmuxSession session = shop_.Start("QFILES");
  ASSERT_TRUE(session.WaitFor("Enter Option")) << session.ScreenText();
  session.Type("2");
  ASSERT_TRUE(session.WaitFor("Select File Option")) << session.ScreenText();
  session.Type("12");  // not on page 1: ignored, so the Tab that follows turns the page
  session.Key("Tab");
  // Row 12 showing proves that the page has turned; only then does typing 12 select it.
  ASSERT_TRUE(session.WaitFor("12 Retail Control       |C|")) << session.ScreenText();
  session.Type("12");
  ASSERT_TRUE(session.WaitFor("Drive Letter A-Z")) << session.ScreenText();
  session.Type("f");
  ASSERT_TRUE(session.WaitFor("Record Limit (10 Thru 36000) Records")) << session.ScreenText();
  session.Type("9");
  // The typed 9 is awaited before Enter is sent, so that the empty field awaited next can only be
  // the result of the refusal: 9 is below the minimum of 10.
  ASSERT_TRUE(session.WaitFor("|F|  | |  |9____|")) << session.ScreenText();
  session.Key("Enter");
  ASSERT_TRUE(session.WaitFor("|F|  | |  |_____|")) << "9 is asked again\n" << session.ScreenText();
  session.Type("100");
  session.Key("Enter");
  ASSERT_TRUE(session.WaitFor("12 Retail Control       |F|  | |  |  100|    13K")) << session.ScreenText();
  session.Key("Escape");
  ASSERT_TRUE(session.WaitFor("Save All Changes (Y,N)")) << session.ScreenText();
  session.Type("N");
  ASSERT_TRUE(session.WaitFor("Enter Option")) << session.ScreenText();
  EXPECT_EQ(ReadFile(shop_.File("Qd1.Mas")), stored) << "N keeps the table as it was";

  session.Type("2");
  ASSERT_TRUE(session.WaitFor("Select File Option")) << session.ScreenText();
  session.Key("Tab");
  // Drive C and limit 50 are back, so N has also dropped the change from what the program shows,
  // not just kept it from the file.
  ASSERT_TRUE(session.WaitFor("12 Retail Control       |C|  | |  |   50|")) << session.ScreenText();
  session.Type("12");
  ASSERT_TRUE(session.WaitFor("Drive Letter A-Z")) << session.ScreenText();
  session.Type("f");
  ASSERT_TRUE(session.WaitFor("Record Limit (10 Thru 36000) Records")) << session.ScreenText();
  session.Type("100");
  session.Key("Enter");
  ASSERT_TRUE(session.WaitFor("12 Retail Control       |F|  | |  |  100|")) << session.ScreenText();
  session.Key("Escape");
  ASSERT_TRUE(session.WaitFor("Save All Changes (Y,N)")) << session.ScreenText();
  session.Type("Y");
  ASSERT_TRUE(session.WaitFor("Enter Option")) << session.ScreenText();
  session.Key("Escape");
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  EXPECT_EQ(shop_.Started(), std::vector<std::string>{"QMENU in " + shop_.path()});

  std::vector<std::string> expected = Lines(stored);
  // 20 rows of 7 lines. The check also keeps the indexes below inside the vector.
  ASSERT_EQ(expected.size(), 140u);
  expected[LineOf(12, 1)] = "\"F\"";
  expected[LineOf(12, 3)] = "\"100\"";
  EXPECT_EQ(Lines(ReadFile(shop_.File("Qd1.Mas"))), expected);
}

TEST_F(FileSetupEndToEnd, WithoutATableTheDataDriveComesFirstAndItsFilesAreMeasured) {
  // Read before the table is removed, because the expected result is built from it.
  const std::vector<std::string> on_c = Lines(ReadFile(shop_.File("Qd1.Mas")));
  std::filesystem::remove(shop_.File("Qd1.Mas"));
  ScratchDirectory drive_f;
  // The three names differ in case on purpose of the check: all must be counted. Their sizes add
  // up to 25600 + 2048 + 1024 = 28672 bytes, the 28K awaited in row 1. The other figures of that
  // row fit 256 bytes a record: 28672 / 256 = 112, and 15000 records make 3750K.
  WriteFile(drive_f.path() + "/QDC2.MAS", std::string(25600, 'x'));
  WriteFile(drive_f.path() + "/qdc2.idx", std::string(2048, 'x'));
  WriteFile(drive_f.path() + "/QdC2.MAP", std::string(1024, 'x'));
  TmuxSession session = shop_.Start("QFILES", {{"QOR_DRIVE_F", drive_f.path()}});
  ASSERT_TRUE(session.WaitFor("Setup File Not Found")) << session.ScreenText();
  ASSERT_TRUE(session.WaitFor("Drive Where Data Files Will Reside (A-Z)")) << session.ScreenText();
  session.Key("Escape");  // no way out but a drive letter
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // or the letter would make Alt-f with it
  session.Type("f");
  ASSERT_TRUE(session.WaitFor("Enter Option")) << session.ScreenText();
  session.Type("1");
  ASSERT_TRUE(session.WaitFor(" 1 Customer Master      |F|  |F|  |15000|  3750K        112     28K"))
      << session.ScreenText();
  // Enter accepts the first page and brings up the second, whose first row is 11; another Enter
  // there returns to the options.
  session.Key("Enter");
  ASSERT_TRUE(session.WaitFor("11 Operators            |F|  | |")) << session.ScreenText();
  session.Key("Enter");
  ASSERT_TRUE(session.WaitFor("Enter Option")) << session.ScreenText();
  session.Key("Escape");
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();

  // The new table is the installation's table with every file on F.
  std::vector<std::string> expected = on_c;
  ASSERT_EQ(expected.size(), 140u);
  for (int row = 1; row <= 20; ++row) {
    expected[LineOf(row, 1)] = "\"F\"";
    // Column 2 holds a second drive letter, or a blank in rows that have none. Only a letter turns
    // into F; the blank stays, as row 11 shows on the screen.
    if (expected[LineOf(row, 2)] != "\" \"") expected[LineOf(row, 2)] = "\"F\"";
  }
  EXPECT_EQ(Lines(ReadFile(shop_.File("Qd1.Mas"))), expected);
}

// A table that is something else than a file is named at once, and left
// as it is: it is not a table that is missing.
TEST_F(FileSetupEndToEnd, ATableThatIsNoFileIsNamedAtOnce) {
  // The kind is both the trace text and the end of the message expected from the program, so the
  // two must keep the same wording.
  const struct {
    const char* kind;
    std::function<void(const std::string&)> plant;
  } cases[] = {
      {"a symbolic link", [](const std::string& path) { std::filesystem::create_symlink("elsewhere.Mas", path); }},
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(RunCommand("mkfifo " + ShellQuoted(path)).status, 0); }},
      {"a directory", [](const std::string& path) { std::filesystem::create_directory(path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // The cases need an installation of their own, since planting an entry spoils the table's
    // place for the next one.
    ScratchInstallation shop;
    shop.FakeProgram("QMENU");
    const std::string table = shop.File("Qd1.Mas");
    // The real table moves to the name that the symbolic link points to. The link thus leads to a
    // good table, and the program still has to refuse it for being a link.
    std::filesystem::rename(table, shop.File("elsewhere.Mas"));
    c.plant(table);
    TmuxSession session = shop.Start("QFILES");
    ASSERT_TRUE(session.WaitFor(std::string("Qd1.Mas on drive C: is ") + c.kind)) << session.ScreenText();
    EXPECT_EQ(session.ScreenText().find("Setup File Not Found"), std::string::npos) << session.ScreenText();
    session.Key("Escape");
    ASSERT_TRUE(session.WaitFor("Enter Option")) << session.ScreenText();
    session.Key("Escape");
    EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
    // symlink_status looks at the entry itself. Following the link would report the regular file
    // behind it and fail the check though nothing was replaced.
    const std::filesystem::file_status left = std::filesystem::symlink_status(table);
    EXPECT_FALSE(std::filesystem::is_regular_file(left)) << "the entry was replaced";
  }
}

// Another station holds the table's lock: the save waits, says so on the
// message bar, and writes the table once the lock is let go.
TEST_F(FileSetupEndToEnd, ASaveThatMeetsTheTableLockedSaysWhatItWaitsFor) {
  const std::string stored = ReadFile(shop_.File("Qd1.Mas"));
  std::optional<StationLock> held;
  // The lock is taken before QFILES starts and held through the whole dialogue: the menus and the
  // editing must work under it, and only the save has to wait.
  ASSERT_NO_THROW(held.emplace(shop_.path(), "Qd1.Mas", 1));
  TmuxSession session = shop_.Start("QFILES", {{"QOR_STATION", "2"}});
  ASSERT_TRUE(session.WaitFor("Enter Option")) << session.ScreenText();
  session.Type("2");
  ASSERT_TRUE(session.WaitFor("Select File Option")) << session.ScreenText();
  session.Type("03");
  ASSERT_TRUE(session.WaitFor("Drive Letter A-Z")) << session.ScreenText();
  session.Type("c");
  ASSERT_TRUE(session.WaitFor("Record Limit (10 Thru 36000) Records")) << session.ScreenText();
  // Five digits fill the field, so no Enter follows. The screen shows them as 200, without the
  // zeros.
  session.Type("00200");
  ASSERT_TRUE(session.WaitFor("|  200|")) << session.ScreenText();
  session.Key("Escape");
  ASSERT_TRUE(session.WaitFor("Save All Changes (Y,N)")) << session.ScreenText();
  session.Type("Y");
  ASSERT_TRUE(session.WaitFor("Waiting for record 1 of Qd1.Mas, held by another station")) << session.ScreenText();
  // Compared while the program is still waiting: nothing may reach the table before the lock is
  // released.
  EXPECT_EQ(ReadFile(shop_.File("Qd1.Mas")), stored);

  held.reset();
  // No key is sent after the release; the save has to go on by itself, return to the options and
  // clear the message bar.
  ASSERT_TRUE(session.WaitFor("Enter Option")) << session.ScreenText();
  EXPECT_EQ(session.ScreenText().find("Waiting"), std::string::npos) << session.ScreenText();
  session.Key("Escape");
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  // LineOf(3, 3) is 2 * 7 + 3 = 17, the limit of row 3. The zeros missing on the screen are kept
  // in the file.
  EXPECT_EQ(Lines(ReadFile(shop_.File("Qd1.Mas")))[LineOf(3, 3)], "\"00200\"") << "the digits as typed";
}

}  // namespace
}  // namespace qor::e2e
