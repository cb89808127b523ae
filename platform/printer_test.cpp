/*
 * Checks printing from both ends: the bytes a PrintJob gathers until Finish hands them to a
 * FakePrinter, and what a SystemPrinter does with a job for each form of its destination setting.
 * The delivery tests share a fixture whose scratch directory serves as the current drive's
 * directory. They run real shell commands, FIFOs and pseudo terminals, and find out through /proc
 * whether a process has ended. Refusals are judged by the text of the Error, and several tests
 * also look at what was left on disk.
 */
#include "platform/printer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/pseudo_terminal_for_tests.h"

namespace qor::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Columns count from 1: "AB" leaves the next text at column 3, so Column(5) adds two blanks and X
// lands in column 5. Control bytes leave the count alone, except that a carriage return among them
// sets it back to 1, after which Column(2) adds one blank.
TEST(PrintJobs, BuildOneByteStreamWithColumnsLineEndsAndFormFeeds) {
  struct Case {
    const char* name;
    std::function<void(PrintJob&)> build;
    std::string bytes;
  } cases[] = {
      {"column from the line start", [](PrintJob& j) { j.Column(5).Text("X"); }, "    X"},
      {"column after text", [](PrintJob& j) { j.Text("AB").Column(5).Text("X"); }, "AB  X"},
      {"column already reached", [](PrintJob& j) { j.Text("ABCDEF").Column(5).Text("X"); }, "ABCDEFX"},
      {"control texts take no position", [](PrintJob& j) { j.Control("\x1b" "E").Text("A").Column(3).Text("B"); },
       "\x1b" "EA B"},
      {"line end restarts the columns", [](PrintJob& j) { j.Text("ABC").EndLine().Column(3).Text("D"); },
       "ABC\r\n  D"},
      {"a bare carriage return restarts them too", [](PrintJob& j) { j.Text("ABC").Control("\r").Column(2); },
       "ABC\r "},
      {"form feed then a line end", [](PrintJob& j) { j.Text("A").FormFeed().Text("B"); }, "A\f\r\nB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePrinter printer;
    PrintJob job(printer);
    c.build(job);
    EXPECT_TRUE(printer.jobs.empty()) << "nothing is delivered before Finish";
    job.Finish();
    EXPECT_EQ(printer.jobs, std::vector<std::string>{c.bytes});
  }
}

class PrinterDestinations : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test programs that run at the same time out of each other's
    // directory.
    root_ = fs::temp_directory_path() / ("qor-printer-" + std::to_string(getpid()));
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // A file that cannot be opened reads as an empty string; Ends takes that as the sign that the
  // process is gone.
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Whether the process ends (or is only a zombie) within a few seconds:
  // a killed process takes a moment to go.
  static bool Ends(pid_t pid) {
    for (int tries = 0; tries < 500; ++tries) {
      std::string stat = Read("/proc/" + std::to_string(pid) + "/stat");
      // The process name stands in parentheses and may itself hold blanks or a ')', so the last
      // ')' is the one to count from; the state letter is two places after it.
      std::size_t state = stat.rfind(')');
      // The check for empty must come first: on an empty text compare would start past the end and
      // throw.
      if (stat.empty() || stat.compare(state + 2, 1, "Z") == 0) return true;
      usleep(10000);
    }
    return false;
  }
  std::string Quoted(const fs::path& path) const { return "'" + path.string() + "'"; }

  fs::path root_;
  // Every byte value a job may carry: graphics columns hold 0 and 255.
  const std::string job_ = std::string("\x1bK\x02\x00\xff\x7f\r\n\f", 9);
};

TEST_F(PrinterDestinations, FileOrDeviceIsAppendedTo) {
  fs::path device = root_ / "lp0";
  // The temporary stream closes at the end of the statement, so "old" is on disk before the first
  // job is appended.
  std::ofstream(device, std::ios::binary) << "old";
  SystemPrinter printer(device.string(), root_.string());
  const Delivery delivery = printer.Deliver(job_);
  EXPECT_EQ(delivery.job_file, "") << "the station's own printer";
  EXPECT_FALSE(delivery.to_command);
  EXPECT_EQ(DeliveryNote(delivery), "");
  printer.Deliver("second");
  EXPECT_EQ(Read(device), "old" + job_ + "second");
  EXPECT_FALSE(fs::exists(root_ / "PRINT"));
}

// A printer setting that names the station's own terminal would draw the
// job's escape sequences over the screen.
TEST_F(PrinterDestinations, TheStationsOwnTerminalIsRefused) {
  PseudoTerminalPair own;
  const std::string said = OnItsOwnTerminal(own, [&] {
    std::string said;
    // /dev/tty stands for whatever terminal controls the process, while the other path names that
    // terminal directly; comparing the setting with one name alone would let the other through.
    for (const std::string& path : {std::string("/dev/tty"), own.path()}) {
      try {
        SystemPrinter(path, root_.string()).Deliver(job_);
        said += "printed on " + path + "\n";
      } catch (const Error& error) {
        said += std::string(error.what()) + "\n";
      }
    }
    return said;
  });
  EXPECT_EQ(said, "Printer /dev/tty is this station's own terminal; no job is sent there\nPrinter " + own.path() +
                      " is this station's own terminal; no job is sent there\n");
  EXPECT_EQ(own.Received(64, std::chrono::milliseconds(100)), "") << "the job reached the terminal";
}

TEST_F(PrinterDestinations, CommandReceivesTheJobOnItsInputInTheCurrentDrive) {
  fs::path out = root_ / "piped";
  // The file name is relative, so the output is found under root_ only if the command was started
  // there; >> lets the second run add to the first.
  SystemPrinter printer("|cat >> piped", root_.string());
  const Delivery delivery = printer.Deliver(job_);
  EXPECT_TRUE(delivery.to_command);
  EXPECT_EQ(DeliveryNote(delivery), "Sent to the printer command") << "the user is told where it went";
  printer.Deliver("second");
  EXPECT_EQ(Read(out), job_ + "second");
}

// The exit status alone does not tell whether a command read the job: a
// job smaller than the pipe buffer fits in the pipe whether it is read or
// not. Both sizes, a command reading none, part or all of the job.
TEST_F(PrinterDestinations, CommandPrintsTheJobOnlyWhenItReadAllOfItAndExitedZero) {
  const fs::path out = root_ / "out";
  struct Case {
    std::string command;
    bool printed;
  } cases[] = {
      {"true", false},
      {"head -c 100 > " + Quoted(out), false},
      {"head -c 100 > " + Quoted(out) + "; exit 0", false},
      {"cat > " + Quoted(out), true},
      {"head -c $(( SIZE )) > " + Quoted(out), true},
  };
  // A Linux pipe holds 65536 bytes by default: 4000 go in without being read, 1048576 do not.
  for (std::size_t size : {std::size_t{4000}, std::size_t{1} << 20}) {
    const std::string job(size, 'x');
    for (const Case& c : cases) {
      std::string command = c.command;
      // head then reads exactly the job's length and exits without seeing the end of its input,
      // which must still count as having read the whole job.
      if (std::size_t at = command.find("SIZE"); at != std::string::npos) command.replace(at, 4, std::to_string(size));
      SCOPED_TRACE(command + " with a job of " + std::to_string(size) + " bytes");
      SystemPrinter printer("|" + command, root_.string());
      if (c.printed) {
        EXPECT_NO_THROW(printer.Deliver(job));
        EXPECT_EQ(Read(out), job);
      } else {
        try {
          printer.Deliver(job);
          ADD_FAILURE() << "reported as printed";
        } catch (const Error& e) {
          EXPECT_THAT(e.what(), HasSubstr("did not read the whole job"));
        }
      }
      // Output left by one case could otherwise satisfy the next; where the command made no file,
      // remove just returns false.
      fs::remove(out);
    }
  }
}

// A destination that takes nothing does not hold the program: delivery
// waits at most the patience for it to take more of the job, then refuses
// the job; a command still running then is stopped with all it started.
TEST_F(PrinterDestinations, DestinationThatTakesNothingIsGivenUpAfterThePatience) {
  const fs::path fifo = root_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int terminal = -1, device = -1;
  char device_name[64];
  // The controlling side stays open until all cases are done, since the device can be opened by
  // its name only while that side exists.
  ASSERT_EQ(openpty(&terminal, &device, device_name, nullptr, nullptr), 0);
  close(device);  // the program opens it by name; nobody reads the other side
  // The commands leave the number of the process that outlives them.
  const fs::path pid_file = root_ / "pid";
  // exec keeps the shell's process number, so the $$ written before it is also the number of the
  // sleep.
  const std::string pid_then = "echo $$ > " + Quoted(pid_file) + "; ";
  // $! is the number of the background sleep, a child of the shell, and wait keeps the shell
  // running; stopping the shell alone would leave the sleep behind and fail the check below.
  const std::string then_pid = "& echo $! > " + Quoted(pid_file) + "; wait";
  // The small job fits in the pipe whole, so delivery gets as far as waiting for the command: head
  // takes 100 of the 4000 bytes, which leaves the 3900 in the message. The big job gets stuck
  // while it is being written, in the FIFO's case after the 65536 bytes that fit.
  const std::string small(4000, 'x'), big(1 << 20, 'x');
  int reader = -1;
  struct Case {
    std::string name;
    std::string destination;
    const std::string& job;
    std::function<void()> before;
    std::string message;
  } cases[] = {
      {"a FIFO nobody reads", fifo.string(), small, {}, "fifo cannot be written: nothing reads it"},
      {"a FIFO whose reader never reads", fifo.string(), big,
       [&] { reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK); }, "took nothing for 200 ms: 65536 of 1048576 bytes"},
      {"a terminal nobody reads", device_name, big, {}, "took nothing for 200 ms"},
      {"a command that never reads", "|" + pid_then + "exec sleep 60", big, {}, "took nothing for 200 ms"},
      {"a command that stops reading", "|head -c 100 > /dev/null; sleep 60 " + then_pid, small, {},
       "took nothing for 200 ms: 3900 bytes of the job left unread"},
      {"a command that never ends", "|cat > /dev/null; sleep 60 " + then_pid, small, {},
       "did not finish within 200 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // O_NONBLOCK lets the FIFO be opened for reading before there is a writer. This must not
    // happen until the first case is over, which needs a FIFO without a reader.
    if (c.before) c.before();
    SystemPrinter printer(c.destination, root_.string(), std::chrono::milliseconds(200));
    try {
      printer.Deliver(c.job);
      ADD_FAILURE() << "reported as printed";
    } catch (const Error& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
    if (reader >= 0) close(reader);
    // Marks the descriptor as closed; otherwise the following cases would close the same number
    // again, which may by then belong to another file.
    reader = -1;
    // Only the command cases write this file; removing it keeps a later case from checking an old
    // number.
    if (fs::exists(pid_file)) {
      EXPECT_TRUE(Ends(std::stoi(Read(pid_file)))) << "the command and what it started are stopped";
      fs::remove(pid_file);
    }
  }
  close(terminal);
}

TEST_F(PrinterDestinations, UnsetMakesNumberedJobFilesUnderThePrintFolder) {
  SystemPrinter printer("", root_.string());
  const Delivery delivery = printer.Deliver(job_);
  EXPECT_EQ(delivery.job_file, "PRINT/JOB0001.PRN");
  EXPECT_FALSE(delivery.to_command);
  EXPECT_EQ(DeliveryNote(delivery), "Printed to PRINT/JOB0001.PRN") << "the user is told where it went";
  EXPECT_EQ(printer.Deliver("second").job_file, "PRINT/JOB0002.PRN");
  EXPECT_EQ(Read(root_ / "PRINT" / "JOB0001.PRN"), job_);
  EXPECT_EQ(Read(root_ / "PRINT" / "JOB0002.PRN"), "second");

  // Numbers go on above the highest job there, whatever its spelling.
  std::ofstream(root_ / "PRINT" / "job0041.prn") << "kept";
  // 41 + 1 gives 42; the free numbers from 3 to 40 are not filled.
  printer.Deliver("third");
  EXPECT_EQ(Read(root_ / "PRINT" / "JOB0042.PRN"), "third");
  EXPECT_EQ(Read(root_ / "PRINT" / "job0041.prn"), "kept");
}

// PRINT planted as anything but a directory of its own must not take the
// job to wherever it points.
TEST_F(PrinterDestinations, UnsetRefusesAPrintFolderThatIsNoDirectory) {
  const fs::path elsewhere = root_ / "elsewhere";
  const fs::path print = root_ / "PRINT";
  struct Case {
    const char* what;
    std::function<void()> plant;
    const char* kind;
  } cases[] = {
      {"link to a directory", [&] { fs::create_directory_symlink(elsewhere, print); }, "a symbolic link"},
      {"link to nowhere", [&] { fs::create_directory_symlink(root_ / "nowhere", print); }, "a symbolic link"},
      {"file", [&] { std::ofstream(print) << "x"; }, "a file"},
      {"FIFO", [&] { mkfifo(print.c_str(), 0600); }, "a FIFO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    c.plant();
    SystemPrinter printer("", root_.string());
    try {
      printer.Deliver(job_);
      ADD_FAILURE() << "the job was taken";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), "Printer directory " + print.string() + " is " + c.kind +
                                           ", not a directory; no job is written there");
    }
    EXPECT_TRUE(fs::is_empty(elsewhere));
    // Creating the folder through the dangling link would have made its target.
    EXPECT_FALSE(fs::exists(root_ / "nowhere"));
    // Takes away the link itself and not its target, which frees the name for the next case.
    fs::remove(print);
  }
}

TEST_F(PrinterDestinations, FailingDestinationsRefuseTheJobNamingTheCause) {
  fs::create_directories(root_ / "a-folder");
  // "exit 3" reads nothing of the job either, yet its status is what the message must name; with
  // "true", which exits with 0, the unread job is the cause given.
  struct Case {
    std::string destination;
    std::string message;
  } cases[] = {
      {"|exit 3", "failed with exit status 3"},
      {"|qor-no-such-printer-command", "command not found"},
      {"|echo paper jam >&2; exit 1", "paper jam"},
      {"|true", "did not read the whole job"},
      {"|", "names no command"},
      {(root_ / "no-such-folder" / "lp0").string(), "no-such-folder/lp0"},
      {(root_ / "a-folder").string(), "a-folder cannot be written"},
  };
  // Larger than a pipe holds, so a command that reads nothing is noticed.
  std::string big_job(1 << 20, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    SystemPrinter printer(c.destination, root_.string());
    try {
      printer.Deliver(big_job);
      FAIL() << "the job was taken";
    } catch (const Error& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
  }
  EXPECT_FALSE(fs::exists(root_ / "PRINT")) << "a failed job must not land elsewhere";
}

}  // namespace
}  // namespace qor::platform
