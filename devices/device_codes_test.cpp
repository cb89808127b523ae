/*
 * Checks both conversions against one table of items, from empty to longer than two characters.
 */
#include "devices/device_codes.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(DeviceCodes, TwoDigitsAndTheirValue) {
  // "123" shows that the front is cut, and "1A" that a letter ends the number.
  struct Case {
    const char* item;
    const char* two_digits;
    int value;
  } cases[] = {{"3", "03", 3},   {" 12", "12", 12}, {"", "00", 0},   {"0", "00", 0},
               {"00", "00", 0},  {" 07 ", "07", 7}, {"123", "23", 23}, {"1A", "1A", 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(TwoDigitDeviceCode(c.item), c.two_digits) << '"' << c.item << '"';
    EXPECT_EQ(DeviceCodeValue(c.item), c.value) << '"' << c.item << '"';
  }
}

}  // namespace
}  // namespace qor
