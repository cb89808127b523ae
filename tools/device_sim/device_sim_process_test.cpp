// qor-device-sim run as a child process, talked to through the real
// serial port layer.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial.h"
#include "tools/device_sim/wand_transmission.h"

// Runs the built simulator and plays the station against it. Simulator spawns it and reads the
// device path from its first output line; a test then opens that path through DeviceSerialPorts.
// The wand tests read up to the end mark and expect the simulator to end by itself, while the
// capture tests write, stop it and wait for its exit before comparing what it recorded. The last
// test checks only the command line, through a shell.
extern char** environ;

namespace qor::device_sim {
namespace {

using namespace std::chrono_literals;

// The simulator with its standard output on a pipe.
class Simulator {
 public:
  explicit Simulator(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), QOR_DEVICE_SIM);
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the pipe's write end becomes standard output and the read end is closed;
    // standard error stays the test's own.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    // These pointers refer to the strings in arguments, so the program name has to be inserted
    // before this loop: a later insertion could move them.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, QOR_DEVICE_SIM, &actions, nullptr, argv.data(), environ) != 0)
      throw std::runtime_error("spawn");
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // With the parent's copy of the write end closed, the child's exit brings end of file here.
    // Without that close, Output would wait forever.
    output_ = ::fdopen(out[0], "r");
  }
  // A child already reaped by WaitForExit has left pid_ at -1 and is not signalled. Otherwise it
  // is killed and reaped, so a failed assertion leaves no process behind.
  ~Simulator() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (output_) std::fclose(output_);
  }
  // The first line: the device path.
  std::string Path() {
    char line[512] = {};
    if (!std::fgets(line, sizeof line, output_)) return "";
    std::string path(line);
    if (!path.empty() && path.back() == '\n') path.pop_back();
    return path;
  }
  // The exit status, or -1 when it does not end in time.
  int WaitForExit(std::chrono::milliseconds deadline = 5s) {
    for (auto end = std::chrono::steady_clock::now() + deadline; std::chrono::steady_clock::now() < end;) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        // A death by signal is told apart from an exit as a shell does it: SIGTERM, 15, gives 143,
        // so a test that expects 0 after Stop also proves that the signal was handled.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }
  void Stop() const { ::kill(pid_, SIGTERM); }
  // What it wrote after the path, once it has ended.
  std::string Output() {
    std::string text;
    for (int c; (c = std::fgetc(output_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  pid_t pid_ = -1;
  std::FILE* output_ = nullptr;
};

// Reads up to and including the end mark, or until 3 seconds pass without a byte. A transmission
// cut short then fails the comparison instead of hanging the test.
std::string Received(platform::SerialPort& port) {
  std::string bytes;
  while (auto byte = port.ReadByte(3s)) {
    bytes += static_cast<char>(*byte);
    if (*byte == kEtx) break;
  }
  return bytes;
}

TEST(DeviceSim, WandSendsItsTransmissionWhenTheProgramListens) {
  const std::vector<std::string> scans = {"0012", "1234567K", "0013", "7654321M"};
  for (WandFormat format : {WandFormat::kOne, WandFormat::kTwo}) {
    SCOPED_TRACE(static_cast<int>(format));
    std::vector<std::string> arguments = {"wand", "--format", format == WandFormat::kOne ? "1" : "2"};
    arguments.insert(arguments.end(), scans.begin(), scans.end());
    Simulator wand(arguments);
    const std::string path = wand.Path();
    // rfind from position 0 can match only at the start, so this tests a prefix.
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
    // Nothing comes before the port has the wand's settings.
    platform::DeviceSerialPorts ports({path, "", "", ""});
    // These are not the wand's settings, so 200 ms of silence are expected, and the whole
    // transmission must still be there for the next opening.
    EXPECT_EQ(ports.Open(platform::SerialPortNumber(1), platform::LineSettingsFor(9600, "N", 8, 1))->ReadByte(200ms),
              std::nullopt);
    auto port = ports.Open(platform::SerialPortNumber(1), platform::kWandLine);
    EXPECT_EQ(Received(*port), WandTransmission(format, scans));
    EXPECT_EQ(wand.WaitForExit(), 0);
  }
}

TEST(DeviceSim, WandWithADelaySendsWhateverTheSettings) {
  const std::string scans = std::filesystem::temp_directory_path() / ("scans." + std::to_string(::getpid()));
  std::ofstream(scans) << "0012\r\n1234567K\r\n";
  // Given a delay, the simulator does not wait for the wand's settings: the port is opened at 8N1
  // and still gets the bytes. The CRLF line ends of the file must not become part of the scans.
  Simulator wand({"wand", "--delay", "0.2", "--file", scans});
  platform::DeviceSerialPorts ports({wand.Path(), "", "", ""});
  auto port = ports.Open(platform::SerialPortNumber(1), platform::LineSettingsFor(9600, "N", 8, 1));
  EXPECT_EQ(Received(*port), WandTransmission(WandFormat::kOne, {"0012", "1234567K"}));
  EXPECT_EQ(wand.WaitForExit(), 0);
  std::filesystem::remove(scans);
}

TEST(DeviceSim, CaptureRecordsTheBytesAndTheLineSettings) {
  const auto scratch = std::filesystem::temp_directory_path() / ("capture." + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch);
  const std::string output = scratch / "bytes", settings = scratch / "line";
  Simulator capture({"capture", "--output", output, "--settings", settings});
  // The list's third place is port 3; the other ports have no device.
  platform::DeviceSerialPorts ports({"", "", capture.Path(), ""});
  auto read = [](const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  // Until the simulator has seen what one opening set and sent, as the
  // next job comes only after the user has seen this one.
  auto await = [&](std::size_t bytes, long settings_lines) {
    // Gives up silently after 3 seconds; the comparisons at the end of the test then show what was
    // missing.
    for (auto end = std::chrono::steady_clock::now() + 3s; std::chrono::steady_clock::now() < end;) {
      std::string lines = read(settings);
      if (read(output).size() >= bytes && std::count(lines.begin(), lines.end(), '\n') >= settings_lines) return;
      std::this_thread::sleep_for(10ms);
    }
  };
  const std::string tags("\x1bR\x1e\x10\x12\x12\r\n\x0e   3\r\n", 14);
  ports.Open(platform::SerialPortNumber(3), platform::LineSettingsFor(9600, "N", 8, 1))->Write(tags);
  await(tags.size(), 1);
  // The same settings again are no change.
  ports.Open(platform::SerialPortNumber(3), platform::LineSettingsFor(9600, "N", 8, 1))->Write("+");
  ports.Open(platform::SerialPortNumber(3), platform::LineSettingsFor(1200, "N", 8, 2))->Write("42  \r\n");
  // Seven more bytes: one for "+" and six for "42  \r\n". Only two settings lines, as the second
  // opening repeated the settings of the first.
  await(tags.size() + 7, 2);
  capture.Stop();
  EXPECT_EQ(capture.WaitForExit(), 0);
  EXPECT_EQ(read(output), tags + "+42  \r\n");
  EXPECT_EQ(read(settings), "line: 9600 8N1\nline: 1200 8N2\n");
  std::filesystem::remove_all(scratch);
}

// A conveyor controller takes one command per opening of a 7-bit line,
// which the pseudo-terminal keeps at 8N1.
TEST(DeviceSim, CaptureTakesOneSevenBitCommandAfterAnother) {
  Simulator capture({"capture"});
  platform::DeviceSerialPorts ports({capture.Path(), "", "", ""});
  for (const char* slot : {"0007", "0060", "0120"}) {
    SCOPED_TRACE(slot);
    ASSERT_NO_THROW(ports.Open(platform::SerialPortNumber(1), platform::LineSettingsFor(4800, "E", 7, 1))->Write(slot));
  }
  capture.Stop();
  EXPECT_EQ(capture.WaitForExit(), 0);
  // Read after the exit, because Output runs to the end of the pipe, which comes only when the
  // simulator has ended.
  EXPECT_EQ(capture.Output(), "000700600120");
}

TEST(DeviceSim, AnswersHelpVersionAndWrongArguments) {
  auto run = [](const std::string& arguments) {
    // Standard error joins the pipe because the problem and its usage line are written there.
    std::string command = std::string(QOR_DEVICE_SIM) + " " + arguments + " 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string text;
    for (int c; (c = std::fgetc(pipe)) != EOF;) text += static_cast<char>(c);
    int status = ::pclose(pipe);
    return std::make_pair(WEXITSTATUS(status), text);
  };
  auto [help_status, help] = run("--help");
  EXPECT_EQ(help_status, 0);
  EXPECT_EQ(help.rfind("usage: qor-device-sim wand", 0), 0u) << help;
  EXPECT_NE(help.find("QOR_COMn"), std::string::npos);
  auto [version_status, version] = run("--version");
  EXPECT_EQ(version_status, 0);
  EXPECT_EQ(version.rfind("qor-device-sim ", 0), 0u) << version;
  auto [wrong_status, wrong] = run("printer");
  EXPECT_EQ(wrong_status, 2);
  EXPECT_EQ(wrong.rfind("qor-device-sim: unknown argument printer\nusage: qor-device-sim wand", 0), 0u) << wrong;
}

}  // namespace
}  // namespace qor::device_sim
