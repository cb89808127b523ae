/*
 * Checks how a command answers --help, -h and --version, and what becomes of its other arguments.
 * Two sample commands stand for the two kinds: one takes no arguments and refuses strangers, the
 * other parses its own. The first three tests pass argument lists through the helper to AnswerTo
 * and compare status, standard output and standard error in one go. The last one calls
 * AnswerStandardOptions with an argv as main gets it.
 */
#include "command_line/standard_options.h"

#include <gtest/gtest.h>

#include <vector>

#include "command_line/version.h"

namespace qor {
namespace {

// The empty arguments text is what makes this command refuse strangers. With no manual named, its
// help ends at the --version line.
constexpr CommandUse kFullScreen{"QPRICE", "", "Keeps the price list.\n"};
constexpr CommandUse kTool{"qor-setup", "[--demo] DIR", "Makes an installation in DIR.\n", "qor-setup"};

// A vector lets the tests write a braced list and keeps its elements alive until AnswerTo returns.
std::optional<StandardAnswer> Answer(std::vector<std::string_view> arguments, const CommandUse& use) {
  return AnswerTo(arguments, use);
}

const std::string kVersion = std::string(kQorVersion);

TEST(StandardOptions, HelpAndVersionGoToStandardOutputWithStatusZero) {
  const StandardAnswer tool_help{0,
                                 "usage: qor-setup [--demo] DIR\n"
                                 "Makes an installation in DIR.\n"
                                 "  -h, --help  show this help and exit\n"
                                 "  --version   show the version and exit\n"
                                 "More in its manual page: man qor-setup\n",
                                 ""};
  const StandardAnswer program_help{0,
                                    "usage: QPRICE\n"
                                    "Keeps the price list.\n"
                                    "  -h, --help  show this help and exit\n"
                                    "  --version   show the version and exit\n",
                                    ""};
  struct Case {
    std::vector<std::string_view> arguments;
    const CommandUse& use;
    StandardAnswer answer;
  };
  // The cases with "--version" in front show that help wins by kind, not by place. Those with
  // "DIR" or "x" in front show that a standard option is found behind other arguments.
  const Case cases[] = {
      {{"--help"}, kTool, tool_help},
      {{"-h"}, kTool, tool_help},
      {{"--demo", "--help"}, kTool, tool_help},
      {{"DIR", "-h"}, kTool, tool_help},
      {{"--version", "-h"}, kTool, tool_help},
      {{"--version", "--help"}, kTool, tool_help},
      {{"--version"}, kTool, {0, "qor-setup (qor) " + kVersion + "\n", ""}},
      {{"DIR", "--version"}, kTool, {0, "qor-setup (qor) " + kVersion + "\n", ""}},
      {{"--help"}, kFullScreen, program_help},
      {{"-h"}, kFullScreen, program_help},
      {{"x", "-h"}, kFullScreen, program_help},
      {{"--version"}, kFullScreen, {0, "QPRICE (qor) " + kVersion + "\n", ""}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (std::string_view argument : c.arguments) shown += std::string(argument) + " ";
    EXPECT_EQ(Answer(c.arguments, c.use), c.answer) << c.use.name << " " << shown;
  }
}

TEST(StandardOptions, OtherArgumentsAreTheToolsOwnAndNoneGoesOn) {
  EXPECT_EQ(Answer({}, kFullScreen), std::nullopt);
  EXPECT_EQ(Answer({}, kTool), std::nullopt);
  EXPECT_EQ(Answer({"--demo", "/srv/shop"}, kTool), std::nullopt);
  EXPECT_EQ(Answer({"--helpful"}, kTool), std::nullopt) << "only the option itself is answered";
}

TEST(StandardOptions, AProgramWithoutArgumentsRefusesAnyOtherOnOneLine) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string error;
  };
  // Only the first stranger is named, and an empty argument counts as one. Control bytes come out
  // as \x1b and \x0a, so the refusal stays on one line and no escape sequence reaches the
  // terminal.
  const Case cases[] = {
      {{"x"}, "QPRICE: unknown argument \"x\"; usage: QPRICE [--help | --version]\n"},
      {{"-x", "y"}, "QPRICE: unknown argument \"-x\"; usage: QPRICE [--help | --version]\n"},
      {{""}, "QPRICE: unknown argument \"\"; usage: QPRICE [--help | --version]\n"},
      {{"\x1b[31m\nred"}, "QPRICE: unknown argument \"\\x1b[31m\\x0ared\"; usage: QPRICE [--help | --version]\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Answer(c.arguments, kFullScreen), (StandardAnswer{2, "", c.error})) << c.arguments.front();
}

TEST(StandardOptions, MainsArgumentsLeaveOutTheCommandName) {
  const char* none[] = {"QPRICE"};
  EXPECT_EQ(AnswerStandardOptions(1, none, kFullScreen), std::nullopt);
  // With a count of 0 there is not even a name to skip, so the number of arguments must not drop
  // below zero.
  EXPECT_EQ(AnswerStandardOptions(0, none, kFullScreen), std::nullopt);
  const char* refused[] = {"QPRICE", "--verbose"};
  testing::internal::CaptureStderr();
  EXPECT_EQ(AnswerStandardOptions(2, refused, kFullScreen), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "QPRICE: unknown argument \"--verbose\"; usage: QPRICE [--help | --version]\n");
}

}  // namespace
}  // namespace qor
