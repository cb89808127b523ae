#include "platform/printer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace qor::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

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
    root_ = fs::temp_directory_path() / ("qor-printer-" + std::to_string(getpid()));
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string Quoted(const fs::path& path) const { return "'" + path.string() + "'"; }

  fs::path root_;
  // Every byte value a job may carry: graphics columns hold 0 and 255.
  const std::string job_ = std::string("\x1bK\x02\x00\xff\x7f\r\n\f", 9);
};

TEST_F(PrinterDestinations, FileOrDeviceIsAppendedTo) {
  fs::path device = root_ / "lp0";
  std::ofstream(device, std::ios::binary) << "old";
  SystemPrinter printer(device.string(), root_.string());
  printer.Deliver(job_);
  printer.Deliver("second");
  EXPECT_EQ(Read(device), "old" + job_ + "second");
  EXPECT_FALSE(fs::exists(root_ / "PRINT"));
}

TEST_F(PrinterDestinations, CommandReceivesTheJobOnItsInput) {
  fs::path out = root_ / "piped";
  SystemPrinter printer("|cat >> " + Quoted(out), root_.string());
  printer.Deliver(job_);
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
  for (std::size_t size : {std::size_t{4000}, std::size_t{1} << 20}) {
    const std::string job(size, 'x');
    for (const Case& c : cases) {
      std::string command = c.command;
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
      fs::remove(out);
    }
  }
}

TEST_F(PrinterDestinations, UnsetMakesNumberedJobFilesUnderThePrintFolder) {
  SystemPrinter printer("", root_.string());
  printer.Deliver(job_);
  printer.Deliver("second");
  EXPECT_EQ(Read(root_ / "PRINT" / "JOB0001.PRN"), job_);
  EXPECT_EQ(Read(root_ / "PRINT" / "JOB0002.PRN"), "second");

  // Numbers go on above the highest job there, whatever its spelling.
  std::ofstream(root_ / "PRINT" / "job0041.prn") << "kept";
  printer.Deliver("third");
  EXPECT_EQ(Read(root_ / "PRINT" / "JOB0042.PRN"), "third");
  EXPECT_EQ(Read(root_ / "PRINT" / "job0041.prn"), "kept");
}

TEST_F(PrinterDestinations, FailingDestinationsRefuseTheJobNamingTheCause) {
  fs::create_directories(root_ / "a-folder");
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
