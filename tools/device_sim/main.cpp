// qor-device-sim wand|capture [OPTIONS]: one serial device of a station on
// a pseudo-terminal (--help says more).

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "base/errors.h"
#include "command_line/standard_options.h"
#include "tools/device_sim/pseudo_terminal.h"
#include "tools/device_sim/sim_options.h"
#include "tools/device_sim/wand_transmission.h"

namespace {

using namespace qor::device_sim;

// Plays one device until it is done or a signal asks it to stop. main parses the options and
// installs the handlers; Run prepares the wand's bytes or the capture's files, prints the
// terminal's path and hands the terminal to PlayWand or PlayCapture. The handlers reach the
// playing code only through this flag, which the stop callback reads. Usage problems end with
// status 2, a qor::Error with 1.
volatile std::sig_atomic_t stop_signal = 0;
extern "C" void NoteStop(int) { stop_signal = 1; }

void CatchStopSignals() {
  // The zeroed flags leave out SA_RESTART, so a stop signal interrupts a blocking read instead of
  // having it resumed.
  struct sigaction action {};
  action.sa_handler = NoteStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  // A write to a closed pipe then fails with an error instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
}

std::string ReadScanFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw qor::Error("scan file " + path + " cannot be read");
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::ofstream OpenForWriting(const std::string& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw qor::Error(path + " cannot be written");
  return file;
}

int Run(const SimOptions& options) {
  const StopRequested stop = [] { return stop_signal != 0; };
  std::string transmission;
  std::ofstream output_file, settings_file;
  if (options.kind == SimKind::kWand) {
    std::vector<std::string> scans = options.scan_file ? ScansOfFile(ReadScanFile(*options.scan_file)) : options.scans;
    // Scans from the command line follow those of the file.
    if (options.scan_file) scans.insert(scans.end(), options.scans.begin(), options.scans.end());
    transmission = WandTransmission(options.format, scans);
  } else {
    // Opened before the path is printed, so a file that cannot be written ends the run before a
    // program can connect.
    if (options.output) output_file = OpenForWriting(*options.output);
    if (options.settings) settings_file = OpenForWriting(*options.settings);
  }
  PseudoTerminal terminal;
  // std::endl flushes, which matters on a pipe: the reader needs this line before it can open the
  // device.
  std::cout << terminal.path() << std::endl;
  if (options.kind == SimKind::kWand) {
    std::optional<std::chrono::milliseconds> delay;
    if (options.delay_seconds) delay = std::chrono::milliseconds(static_cast<long long>(*options.delay_seconds * 1000));
    PlayWand(terminal, transmission, delay, stop);
  } else {
    // Without --settings the line settings go to stderr, which keeps them out of captured bytes
    // that follow the path on stdout.
    PlayCapture(terminal, options.output ? output_file : std::cout, options.settings ? settings_file : std::cerr,
                stop);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  static const std::string description = Description();
  const qor::CommandUse use{"qor-device-sim", kArguments, description, "qor-device-sim"};
  if (const auto status = qor::AnswerStandardOptions(argc, argv, use)) return *status;
  ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options) {
    std::cerr << "qor-device-sim: " << parsed.problem << "\n" << qor::UsageLine(use) << "\n";
    return 2;
  }
  CatchStopSignals();
  try {
    return Run(*parsed.options);
  } catch (const qor::Error& error) {
    std::cerr << "qor-device-sim: " << qor::LineForTerminal(error.what()) << "\n";
    return 1;
  }
}
