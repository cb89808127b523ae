/*
 * Checks the command-line parser and the scan-file splitter on literal input. A parse gives either
 * options or a problem text, and the tests look at the side that applies. They create none of the
 * files they name, so parsing must succeed without them.
 */
#include "tools/device_sim/sim_options.h"

#include <gtest/gtest.h>

namespace qor::device_sim {
namespace {

TEST(ParseOptions, TakesEachDeviceKindWithItsOptions) {
  // The bare "--" ends the options, so "-5" and "--file" after it are scans. Read as an option,
  // that last "--file" would lack its value.
  ParsedOptions wand = ParseOptions({"wand", "--format", "2", "--delay", "1.5", "0012", "--", "-5", "--file"});
  // ASSERT rather than EXPECT, since the lines below dereference the optional.
  ASSERT_TRUE(wand.options) << wand.problem;
  EXPECT_EQ(wand.options->kind, SimKind::kWand);
  EXPECT_EQ(wand.options->format, WandFormat::kTwo);
  EXPECT_EQ(wand.options->delay_seconds, 1.5);
  EXPECT_EQ(wand.options->scans, (std::vector<std::string>{"0012", "-5", "--file"}));

  // No --format is given here, so the format must come out as the default.
  ParsedOptions from_file = ParseOptions({"wand", "--file", "scans.txt"});
  ASSERT_TRUE(from_file.options);
  EXPECT_EQ(from_file.options->format, WandFormat::kOne);
  EXPECT_EQ(from_file.options->scan_file, "scans.txt");

  ParsedOptions capture = ParseOptions({"capture", "--output", "out.bin", "--settings", "line.txt"});
  ASSERT_TRUE(capture.options) << capture.problem;
  EXPECT_EQ(capture.options->kind, SimKind::kCapture);
  EXPECT_EQ(capture.options->output, "out.bin");
  EXPECT_EQ(capture.options->settings, "line.txt");
}

TEST(ParseOptions, NamesWhatIsWrong) {
  struct Case {
    std::vector<std::string> arguments;
    std::string problem;
  };
  // The options are bound to their device kind: --output is unknown to wand and --format to
  // capture. A delay of "-1" is a number, yet refused with the same text as "soon".
  const Case cases[] = {
      {{}, "no device kind given"},
      {{"printer"}, "unknown argument printer"},
      {{"--help", "wand"}, "unknown argument --help"},
      {{"wand", "--format", "3"}, "--format needs 1 or 2"},
      {{"wand", "--format"}, "--format needs a value"},
      {{"wand", "--delay", "soon"}, "--delay needs a number of seconds"},
      {{"wand", "--delay", "-1"}, "--delay needs a number of seconds"},
      {{"wand", "--output", "x"}, "unknown argument --output"},
      {{"capture", "--format", "1"}, "unknown argument --format"},
      {{"capture", "stray"}, "unknown argument stray"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    ParsedOptions parsed = ParseOptions(c.arguments);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.problem, c.problem);
  }
}

TEST(ScansOfFile, TakesOneScanALineWhateverTheLineEnd) {
  // The empty line after 1234567K gives no scan, and 7654321M counts although no line end follows
  // it.
  EXPECT_EQ(ScansOfFile("0012\r\n1234567K\n\n0013\r\n7654321M"),
            (std::vector<std::string>{"0012", "1234567K", "0013", "7654321M"}));
  EXPECT_TRUE(ScansOfFile("").empty());
}

}  // namespace
}  // namespace qor::device_sim
