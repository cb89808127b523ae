/*
 * Compares whole transmissions of both formats byte for byte, and checks that an unsendable byte
 * is refused with the number of the scan that holds it.
 */
#include "tools/device_sim/wand_transmission.h"

#include <gtest/gtest.h>

#include "base/errors.h"

namespace qor::device_sim {
namespace {

using namespace std::string_literals;

TEST(WandTransmission, FramesTheRecordsAsTheWandSendsThem) {
  struct Case {
    WandFormat format;
    std::vector<std::string> records;
    std::string bytes;
  };
  const std::vector<std::string> four = {"0012", "1234567K", "0013", "7654321M"};
  // The literals are split after \x17 because a hex escape takes in every hex digit that follows:
  // "\x17002" would be read as one escape.
  const Case cases[] = {
      {WandFormat::kOne, four, "\r\n\x02I0004\r0012\r1234567K\r0013\r7654321M\r\x03"s},
      // Each record is followed by its check digit (sum of its bytes mod 10).
      {WandFormat::kTwo, four,
       "\x02[01DW0004^00000000"
       "00125\x17"
       "002"
       "1234567K9\x17"
       "003"
       "00136\x17"
       "004"
       "7654321M1\x03"s},
      {WandFormat::kOne, {"5"}, "\r\n\x02I0001\r5\r\x03"s},
      {WandFormat::kTwo, {"5"}, "\x02[01DW0001^000000005" "3\x03"s},
      {WandFormat::kOne, {}, "\r\n\x02I0000\r\x03"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.records) + " format " + std::to_string(static_cast<int>(c.format)));
    EXPECT_EQ(WandTransmission(c.format, c.records), c.bytes);
  }
}

TEST(WandTransmission, RefusesAScanThatWouldBreakTheFraming) {
  // One case each for CR, ETX, ETB and a byte above 126.
  for (const std::string& bad : {"12\r3"s, "12\x03"s, "A\x17"s, "caf\xe9"s}) {
    SCOPED_TRACE(testing::PrintToString(bad));
    try {
      WandTransmission(WandFormat::kOne, {"0012", bad});
      ADD_FAILURE() << "sent";
    } catch (const Error& error) {
      // rfind from position 0 can match only at the start of the message. The bad record is the
      // second, hence "scan 2".
      EXPECT_EQ(std::string(error.what()).rfind("scan 2 (\"", 0), 0u) << error.what();
    }
  }
}

}  // namespace
}  // namespace qor::device_sim
