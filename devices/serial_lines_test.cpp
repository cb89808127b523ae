/*
 * Checks the padding, cutting and line ending of SerialLine; no port is opened.
 */
#include "devices/serial_lines.h"

#include <gtest/gtest.h>

#include "context/fake_station.h"  // Hex

namespace qor {
namespace {

TEST(SerialLine, TextInItsFieldThenCarriageReturnAndLineFeed) {
  const struct {
    std::string_view text;
    int width;
    std::string line;
  } cases[] = {
      {"42", 4, "42  \r\n"},         // padded
      {"ABCDEF", 4, "ABCD\r\n"},     // cut
      {"ABCD", 4, "ABCD\r\n"},       // exact
      {"", 3, "   \r\n"},            // empty
      {"X", 0, "\r\n"},              // no field
  };
  // Compared as hex so that a failure shows blanks, carriage returns and line feeds.
  for (const auto& c : cases) EXPECT_EQ(Hex(SerialLine(c.text, c.width)), Hex(c.line)) << c.text << " in " << c.width;
}

}  // namespace
}  // namespace qor
