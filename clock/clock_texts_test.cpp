/*
 * Runs the clock texts on a fake station whose clock the test sets, and compares what lands in its
 * context, from the edges of the 12-hour form to blank dates.
 */
#include "clock/clock_texts.h"

#include <gtest/gtest.h>

#include "context/fake_station.h"

namespace qor {
namespace {

TEST(ClockTexts, TwelveHourTimeIsAlwaysEightCharacters) {
  struct Case {
    const char* time;
    const char* shown;
  } cases[] = {
      {"00:05:00", " 0:05 AM"}, {"09:07:10", " 9:07 AM"}, {"12:00:00", "12:00 PM"},
      {"13:30:00", " 1:30 PM"}, {"23:59:59", "11:59 PM"}, {"11:59:00", "11:59 AM"},
  };
  FakeStation station;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    station.clock.time = c.time;
    UpdateClock(station.context);
    EXPECT_EQ(station.context.clock.clock_text, c.shown);
  }
}

TEST(ClockTexts, StampTakesEitherDateForm) {
  FakeStation station;
  MakeStamp(station.context, "07-31-1988", "14:05:09");
  // The year is the last two characters, so 1988 and 88 give the same stamp, and the seconds are
  // left out.
  EXPECT_EQ(station.context.clock.clock_stamp, "0731881405");
  MakeStamp(station.context, "07/31/88", "14:05");
  EXPECT_EQ(station.context.clock.clock_stamp, "0731881405");
}

TEST(ClockTexts, SixDigitDatesGetSlashesAndEmptyDatesBecomeZeros) {
  FakeStation station;
  std::string date = "073188";
  FormatDate6(station.context, date);
  EXPECT_EQ(station.context.clock.date_text, "07/31/88");
  // By value, because FormatDate6 writes the zeros into the text it is given.
  for (std::string empty : {std::string(), std::string("      ")}) {
    FormatDate6(station.context, empty);
    EXPECT_EQ(station.context.clock.date_text, "00/00/00");
    EXPECT_EQ(empty, "000000");
  }
}

}  // namespace
}  // namespace qor
