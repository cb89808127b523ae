#pragma once
// The number of a station of the installation, from 1: one program at a
// time runs as each, and its hand-over file, journal and hold are named by
// it.

#include <compare>
#include <optional>
#include <string>

namespace qor {

struct StationNumber {
  int number = 1;
  auto operator<=>(const StationNumber&) const = default;
};

// The station a network connection number names: the number itself from
// 1 on. 0 (no network) names none, and the station is 1. A number above the
// installation's count, and so every number above 20, is a station the
// programs refuse to run as: two programs must never share station 1's
// hand-over file and journal because one of them has a number past 20.
inline std::optional<StationNumber> StationOfConnection(int connection) {
  if (connection < 1) return std::nullopt;
  return StationNumber{connection};
}

// The station as the status corner and the start-up's stop show it: two
// characters, right-justified (" 1", "12"); a wider number whole.
inline std::string StationText(StationNumber station) {
  const std::string digits = std::to_string(station.number);
  return digits.size() < 2 ? " " + digits : digits;
}

}  // namespace qor
