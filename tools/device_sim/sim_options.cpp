/*
 * Turns the command line into options for one simulated device, and the text of a scan file into
 * scans. The first argument picks the device kind, which decides what is accepted after it.
 * Parsing stops at the first problem and returns its text in place of the options. No file is
 * opened here: the paths are only stored, and the caller reads the scan file and passes its
 * content to ScansOfFile.
 */
#include "tools/device_sim/sim_options.h"

#include <cstdlib>
#include <sstream>

namespace qor::device_sim {

namespace {

// The whole text has to be a number from 0 to 86400: "1.5" passes, while "5s" and "86401" do not.
// The empty text is refused first, since strtod would give 0 for it and leave end at the
// terminator.
std::optional<double> Seconds(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // The range test is written as a negation so that "nan" is refused too: every comparison with it
  // is false.
  if (*end != '\0' || !(value >= 0 && value <= 86400)) return std::nullopt;
  return value;
}

// A result without options marks failure, and the caller tests that, not the text.
ParsedOptions Problem(std::string problem) { return {std::nullopt, std::move(problem)}; }

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return Problem("no device kind given");
  SimOptions options;
  const std::string& kind = arguments[0];
  if (kind == "wand")
    options.kind = SimKind::kWand;
  else if (kind == "capture")
    options.kind = SimKind::kCapture;
  else
    return Problem("unknown argument " + kind);

  const bool wand = options.kind == SimKind::kWand;
  bool only_scans = false;  // after "--" every argument is a scan
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" and an empty argument do not count as options, so for the wand they are scans.
    // After "--" even "--delay" is one.
    const bool option = !only_scans && argument.size() > 1 && argument[0] == '-';
    if (!option) {
      // The capture takes no plain arguments at all.
      if (!wand) return Problem("unknown argument " + argument);
      options.scans.push_back(argument);
      continue;
    }
    // Has to come before the test for a value, since "--" takes none and may be the last argument.
    if (argument == "--" && wand) {
      only_scans = true;
      continue;
    }
    if (i + 1 >= arguments.size()) return Problem(argument + " needs a value");
    // The next argument is the value whatever it looks like: in "--file --delay" the file is named
    // "--delay". A repeated option replaces the earlier value.
    const std::string& value = arguments[++i];
    if (wand && argument == "--format") {
      if (value != "1" && value != "2") return Problem("--format needs 1 or 2");
      options.format = value == "1" ? WandFormat::kOne : WandFormat::kTwo;
    } else if (wand && argument == "--delay") {
      // Assigns and tests in one step. The test asks whether there is a value, so a delay of 0 is
      // accepted.
      if (!(options.delay_seconds = Seconds(value))) return Problem("--delay needs a number of seconds");
    } else if (wand && argument == "--file") {
      options.scan_file = value;
    } else if (!wand && argument == "--output") {
      options.output = value;
    } else if (!wand && argument == "--settings") {
      options.settings = value;
    } else {
      return Problem("unknown argument " + argument);
    }
  }
  return {options, ""};
}

std::vector<std::string> ScansOfFile(const std::string& content) {
  std::vector<std::string> scans;
  std::istringstream lines(content);
  for (std::string line; std::getline(lines, line);) {
    // The carriage return goes before the test for emptiness, so a blank line with CR LF is left
    // out as well. "0012\r\n\r\n1234567K" gives the two scans "0012" and "1234567K"; the last line
    // needs no line end.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) scans.push_back(line);
  }
  return scans;
}

// The text repeats facts fixed elsewhere in the code, such as the wand's 1200 baud and 2 stop
// bits, the two formats and the exit statuses, so a change there has to be made here too. The
// process test looks for "QOR_COMn" in the help.
std::string Description() {
  return "\n"
         "Plays one serial device of a station on a pseudo-terminal, so that QUTIL's\n"
         "station test can be tried without the hardware. The first line printed is\n"
         "the pseudo-terminal's device path: give it to the program as QOR_COMn\n"
         "(QOR_COM2=/dev/pts/5 for the station's COM2). The simulator runs until it\n"
         "is stopped (Ctrl-C, SIGTERM), the wand until its upload has been read.\n"
         "\n"
         "Device kinds:\n"
         "  wand      a bar-code wand that uploads the SCANs (or the scans of FILE,\n"
         "            one a line) as one transmission as soon as the program opens\n"
         "            the port with the wand's line settings (1200 baud, 2 stop bits),\n"
         "            or after --delay SECONDS whatever the settings.\n"
         "              --format 1|2     the transmission format (default 1)\n"
         "              --delay SECONDS  send after this time instead\n"
         "              --file FILE      scans from FILE; empty lines are left out\n"
         "              --               every later argument is a scan\n"
         "  capture   a receiving device (tag printer, conveyor controller, cash\n"
         "            drawer): every byte received goes to --output FILE (default\n"
         "            standard output, after the path line), and each time the\n"
         "            program changes the line settings a line such as\n"
         "            \"line: 9600 8N1\" goes to --settings FILE (default standard\n"
         "            error). A pseudo-terminal keeps only the baud rate and the\n"
         "            stop bits of what the program sets: it always reports 8 data\n"
         "            bits and no parity. It has no modem lines, so a cash drawer\n"
         "            pulse is refused by the program with a message.\n"
         "\n"
         "Exit status: 0 when stopped or done, 1 on a failure (message on standard\n"
         "error), 2 for wrong arguments.\n"
         "\n";
}

}  // namespace qor::device_sim
