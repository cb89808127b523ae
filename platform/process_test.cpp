/*
 * Checks what the user is told when a program ends, fails, or cannot hand over to another one. The
 * first test runs small bodies under RunGuarded and compares the captured standard error, the
 * status and the number of terminal restores. The second pins the escaping and cutting of quoted
 * data. The last starts programs from a forked child, which sends the stop's text back through a
 * pipe for the parent to compare.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/errors.h"

namespace qor::platform {
namespace {

namespace fs = std::filesystem;

TEST(RunGuarded, RestoresTheTerminalAndGivesAStopAsOneLineAndStatusOne) {
  struct Case {
    std::function<void()> body;
    int status;
    const char* error;  // nullptr: checked below
  } cases[] = {
      {[] {}, 0, ""},
      {[] { throw FatalStop("File Qd1.Mas Not Found"); }, 1, "File Qd1.Mas Not Found\n"},
      {[] { throw FatalStop("File Qd1.Mas Not Found", "cd into an installation"); }, 1,
       "File Qd1.Mas Not Found: cd into an installation\n"},
      {[] { throw Error("File Qd2.Mas on drive C: cannot be read:\r\nPermission denied"); }, 1,
       "File Qd2.Mas on drive C: cannot be read:  Permission denied\n"},
      // A message that quotes a crafted file cannot drive the terminal:
      // retitle it, clear it, or send a control code in 8 bits or UTF-8.
      {[] { throw FatalStop("ERROR STATION # 5 > \x1b]0;root\x07\x1b[2J\x9b" "1m\xc2\x9b" "1mPassword:\x7f"); }, 1,
       "ERROR STATION # 5 > \\x1b]0;root\\x07\\x1b[2J\\x9b1m\xc2\\x9b1mPassword:\\x7f\n"},
      {[] { throw Error(std::string(1 << 20, 'A')); }, 1, nullptr},
      {[] { throw FatalStop(" TABLE STRING REFERS TO UNDEFINED TABLE", "Qd3.Mas has 2 key tables"); }, 1,
       " TABLE STRING REFERS TO UNDEFINED TABLE: Qd3.Mas has 2 key tables\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error ? c.error : "huge");
    FakeTerminal terminal;
    testing::internal::CaptureStderr();
    // Neither case lets an exception out of RunGuarded: one that escaped would fail the test
    // instead of giving a status.
    EXPECT_EQ(RunGuarded(terminal, c.body), c.status);
    const std::string written = testing::internal::GetCapturedStderr();
    if (c.error) EXPECT_EQ(written, c.error);
    else EXPECT_EQ(written, std::string(kLongestTerminalLine, 'A') + "...\n") << "a huge message is cut";
    // Exactly one restore is expected on each way out, the body that returns normally included.
    EXPECT_EQ(terminal.restores, 1);
  }
}

// The limit counts characters after escaping, and the three dots come on top of it. With a limit
// of 5, "AB" and a four-character escape would make 6, so the cut falls after "AB"; with 40,
// exactly ten escapes of four fit.
TEST(QuoteForDisplay, EscapesControlBytesAndCutsLongData) {
  struct Case {
    std::string data;
    std::size_t longest;
    std::string quoted;
  } cases[] = {
      {"QdP1.Mas", 40, "QdP1.Mas"},
      {"Caf\x82 \xC9\xCD\xBB", 40, "Caf\x82 \xC9\xCD\xBB"},  // the PC's letters and lines stay
      {std::string("\0\x01\t\n\x1b\x1f\x7f", 7), 40, "\\x00\\x01\\x09\\x0a\\x1b\\x1f\\x7f"},
      {"ABCDEFGH", 5, "ABCDE..."},
      {"AB\x1b[2J", 5, "AB..."},  // an escape is never cut in half
      {std::string(1 << 20, '\x1b'), 40, [] {
         std::string cut;
         for (int i = 0; i < 10; ++i) cut += "\\x1b";
         return cut + "...";
       }()},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteForDisplay(c.data, c.longest), c.quoted) << c.quoted;
}

// The message of a start that fails, from a child process, so that a
// start that works cannot replace the test.
std::string FailedStart(const std::string& name, const std::string& path) {
  int message[2];
  if (pipe(message) != 0) return "no pipe";
  pid_t child = fork();
  if (child == 0) {
    // Set in the child only, so the test process keeps its own PATH.
    setenv("PATH", path.c_str(), 1);
    FakeTerminal terminal;
    std::string text = "started";
    try {
      ExecStarter(terminal).Start(name);
    } catch (const FatalStop& stop) {
      text = std::string(stop.what()) + "\n" + stop.Advice();
    }
    // A missing or repeated restore replaces the message, so the comparison in the parent fails
    // and shows the cause.
    if (terminal.restores != 1) text = "terminal not restored first";
    (void)!write(message[1], text.data(), text.size());
    // Leaves without running exit handlers or flushing the output buffers copied from the test
    // process, which would otherwise print twice.
    _exit(0);
  }
  // The parent must drop its own write end, or the read loop below would never see the end of the
  // pipe.
  close(message[1]);
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = read(message[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  close(message[0]);
  // Collects the ended child so that it does not stay behind as a zombie.
  waitpid(child, nullptr, 0);
  return text;
}

TEST(ExecStarter, SaysWhyTheProgramCannotBeStarted) {
  // The process number keeps test runs that go on at the same time out of each other's folder.
  const fs::path bin = fs::temp_directory_path() / ("qor-start-" + std::to_string(getpid()));
  fs::create_directories(bin);
  std::ofstream(bin / "QMENU") << "#!/bin/sh\n";
  // Without an execute bit the file is found but cannot be run, which gives the second message
  // rather than "not found".
  fs::permissions(bin / "QMENU", fs::perms::owner_read | fs::perms::owner_write);
  // The expected advice names the folder of the running executable; the forked child has the same
  // one.
  const std::string programs = fs::read_symlink("/proc/self/exe").parent_path().string();
  const std::string advice = "the programs' folder must be on PATH, as in PATH=" + programs + ":$PATH";
  EXPECT_EQ(FailedStart("QPICKUP", bin.string()), "Cannot start QPICKUP: it is not found on PATH\n" + advice);
  EXPECT_EQ(FailedStart("QMENU", bin.string()), "Cannot start QMENU: Permission denied\n" + advice);
  fs::remove_all(bin);
}

}  // namespace
}  // namespace qor::platform
