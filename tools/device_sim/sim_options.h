#pragma once
// The command line of qor-device-sim.

#include <optional>
#include <string>
#include <vector>

#include "tools/device_sim/wand_transmission.h"

namespace qor::device_sim {

// What follows the name on the command line (--help and --version are
// answered before these are parsed).
inline constexpr const char* kArguments =
    "wand [--format 1|2] [--delay SECONDS] [--file FILE] [SCAN...] | capture [--output FILE] [--settings FILE]";

enum class SimKind { kWand, kCapture };

struct SimOptions {
  SimKind kind = SimKind::kWand;
  // wand
  WandFormat format = WandFormat::kOne;
  std::optional<double> delay_seconds;
  std::optional<std::string> scan_file;
  std::vector<std::string> scans;
  // capture
  std::optional<std::string> output;
  std::optional<std::string> settings;
};

// The options, or the reason the arguments are wrong ("unknown argument
// --x", "--format needs 1 or 2").
struct ParsedOptions {
  std::optional<SimOptions> options;
  std::string problem;
};
ParsedOptions ParseOptions(const std::vector<std::string>& arguments);

// The scans of a scan file: one a line, line ends CR LF or LF, empty lines
// left out.
std::vector<std::string> ScansOfFile(const std::string& content);

// What --help prints.
std::string Description();

}  // namespace qor::device_sim
