#pragma once
// The options that every program and tool of the installation answers the
// same way: --help or -h (what it does and how it is called) and --version,
// both on standard output with exit status 0.
//
// Call AnswerStandardOptions first thing in main, before anything else
// happens (a full-screen program before it opens the terminal):
//
//   constexpr qor::CommandUse kUse{
//       "qor-example", "[--all] DIR",
//       "Does one thing to the installation in DIR.\n"
//       "  --all  does it to every file\n",
//       "qor-example"};  // its manual page, when it has one
//
//   int main(int argc, char** argv) {
//     if (const auto status = qor::AnswerStandardOptions(argc, argv, kUse)) return *status;
//     ...  // the command's own arguments, as before
//   }
//
// When the answer is std::nullopt, main goes on with its own work. Every
// program and tool links this library (qor_program does it); nothing else
// comes with it.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qor {

// How a command is called, for its --help.
struct CommandUse {
  std::string_view name;         // as it is typed: "QPRICE", "qor-setup"
  std::string_view arguments;    // what follows the name: "[--demo] DIR"; empty: the command takes none
  std::string_view description;  // what it does and what its arguments mean: whole lines, each ending "\n"
  std::string_view manual = {};  // the manual page that says more: "qor-setup"; empty: none
};

// What the standard options ask of the command: the texts for standard
// output and standard error and the exit status, or nothing when the
// command goes on. --help (-h) wins over --version wherever they stand. A
// command that takes no arguments refuses any other argument with one
// usage line on standard error and exit status 2; a command with arguments
// of its own parses them itself.
struct StandardAnswer {
  int status = 0;
  std::string output;
  std::string error;
  bool operator==(const StandardAnswer&) const = default;
};
std::optional<StandardAnswer> AnswerTo(std::span<const std::string_view> arguments, const CommandUse& use);

// The answer above for main's arguments, written out: the exit status to
// return from main, or nothing when the command goes on.
std::optional<int> AnswerStandardOptions(int argc, const char* const* argv, const CommandUse& use);

// "usage: NAME ARGUMENTS", for a command's own refusals.
std::string UsageLine(const CommandUse& use);

}  // namespace qor
