/*
 * Pins the edges of both station functions: connections below 1 name no station, 21 and 250 pass
 * through as they are, and only one-digit numbers are padded.
 */
#include "base/station.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(StationOfConnection, NamesTheConnectionsNumberAndNoneWithoutANetwork) {
  struct Case {
    int connection;
    int station;  // 0: none
  } cases[] = {{0, 0}, {-1, 0}, {1, 1}, {12, 12}, {21, 21}, {250, 250}};
  for (const Case& c : cases) {
    const std::optional<StationNumber> station = StationOfConnection(c.connection);
    // Folding "none" to 0 is unambiguous, since a station returned is at least 1.
    EXPECT_EQ(station ? station->number : 0, c.station) << c.connection;
  }
}

TEST(StationText, IsTwoCharactersRightJustifiedAndAWiderNumberWhole) {
  struct Case {
    int station;
    const char* text;
  } cases[] = {{1, " 1"}, {9, " 9"}, {12, "12"}, {99, "99"}, {250, "250"}};
  for (const Case& c : cases) EXPECT_EQ(StationText(StationNumber{c.station}), c.text) << c.station;
}

}  // namespace
}  // namespace qor
