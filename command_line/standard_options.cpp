/*
 * Answers the help and version options of a command-line program, and refuses arguments to a
 * program that takes none. AnswerTo decides without printing and returns the texts with an exit
 * status; AnswerStandardOptions drops the program name from argv, prints that answer and returns
 * the status. An empty result means neither option was given and the arguments are left to the
 * caller.
 */
#include "command_line/standard_options.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/errors.h"  // header only: the quoting of a bad argument
#include "command_line/version.h"

namespace qor {

namespace {

constexpr std::string_view kStandardOptions =
    "  -h, --help  show this help and exit\n"
    "  --version   show the version and exit\n";

bool Given(std::span<const std::string_view> arguments, std::string_view option) {
  return std::find(arguments.begin(), arguments.end(), option) != arguments.end();
}

std::string Help(const CommandUse& use) {
  // No newline is added after the description, so it must end with its own or the option list runs
  // on from it.
  std::string help = UsageLine(use) + "\n" + std::string(use.description) + std::string(kStandardOptions);
  if (!use.manual.empty()) help += "More in its manual page: man " + std::string(use.manual) + "\n";
  return help;
}

std::string Version(const CommandUse& use) {
  return std::string(use.name) + " (qor) " + std::string(kQorVersion) + "\n";
}

// One line: the argument quoted with its control bytes escaped, so that a
// stray escape sequence reaches the terminal as text.
std::string Refusal(const CommandUse& use, std::string_view argument) {
  return std::string(use.name) + ": unknown argument \"" + QuoteForDisplay(argument) + "\"; usage: " +
         std::string(use.name) + " [--help | --version]\n";
}

}  // namespace

std::string UsageLine(const CommandUse& use) {
  std::string line = "usage: " + std::string(use.name);
  if (!use.arguments.empty()) line += " " + std::string(use.arguments);
  return line;
}

// Help wins over version wherever the two stand, and either wins over a refusal: "x --version"
// still gives the version with status 0.
std::optional<StandardAnswer> AnswerTo(std::span<const std::string_view> arguments, const CommandUse& use) {
  if (Given(arguments, "--help") || Given(arguments, "-h")) return StandardAnswer{0, Help(use), ""};
  if (Given(arguments, "--version")) return StandardAnswer{0, Version(use), ""};
  if (use.arguments.empty() && !arguments.empty()) return StandardAnswer{2, "", Refusal(use, arguments.front())};
  return std::nullopt;
}

std::optional<int> AnswerStandardOptions(int argc, const char* const* argv, const CommandUse& use) {
  // argc can be 0; the min then keeps the range empty instead of starting past its end.
  const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
  const std::optional<StandardAnswer> answer = AnswerTo(arguments, use);
  if (!answer) return std::nullopt;
  std::fputs(answer->output.c_str(), stdout);
  std::fputs(answer->error.c_str(), stderr);
  // Help written to a full disk or a closed pipe is no success.
  if (std::fflush(stdout) != 0 && answer->status == 0) {
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", std::string(use.name).c_str(),
                 std::strerror(errno));
    return 1;
  }
  // A refusal keeps its 2 even if the flush failed.
  return answer->status;
}

}  // namespace qor
