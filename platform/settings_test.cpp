#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/errors.h"

namespace qor::platform {
namespace {

// A station number typed with a blank before or after it is the same
// station; anything else that is no number from 1 to 250 is refused.
TEST(Settings, AStationNumberIsReadWithoutItsBlanks) {
  struct Case {
    const char* text;
    int station;  // 0: refused
  } cases[] = {{"2", 2}, {" 2", 2}, {"2 ", 2}, {" 2 ", 2}, {"\t12\t", 12}, {"250", 250},
               {"0", 0}, {"251", 0}, {"2 2", 0}, {"x", 0},   {" ", -1},     {"-3", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    setenv("QOR_STATION", c.text, 1);
    if (c.station > 0) {
      EXPECT_EQ(Settings::FromEnvironment().station, c.station);
    } else if (c.station < 0) {
      EXPECT_EQ(Settings::FromEnvironment().station, 0) << "blanks alone are no setting, as an empty one";
    } else {
      EXPECT_THROW(Settings::FromEnvironment(), Error);
    }
  }
  unsetenv("QOR_STATION");
}

}  // namespace
}  // namespace qor::platform
