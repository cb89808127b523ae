#pragma once
// The month-end update's mark "QMONTH.RUN", in the current directory: one
// line of three texts, the station that began the update and the date
// (MM-DD-YYYY) and time (HH:MM:SS) it began. It is written, flushed to
// disk, before the update changes its first record and removed once the
// last is written, so a mark that is there when QMONTH starts is an update
// cut short, which that start finishes.
// docs/formats.md, ""QMONTH.RUN": the month-end update under way".

#include <optional>
#include <string>

#include "platform/files.h"

namespace qor {

inline constexpr const char* kMonthEndMarkName = "QMONTH.RUN";

struct MonthEndMark {
  std::string station;
  std::string date;
  std::string time;
  bool operator==(const MonthEndMark&) const = default;
};

std::string FormatMonthEndMark(const MonthEndMark& mark);
// A short or damaged line reads as empty texts: the mark is there all the
// same.
MonthEndMark ParseMonthEndMark(std::string content);

// The mark as the file holds it now, none when there is no file;
// Error when it cannot be read (not a regular file).
std::optional<MonthEndMark> ReadMonthEndMark(platform::FileSystem& files);
// Replaces the file whole and flushed, so that it is there on disk before
// the caller goes on.
void WriteMonthEndMark(platform::FileSystem& files, const MonthEndMark& mark);
void RemoveMonthEndMark(platform::FileSystem& files);

}  // namespace qor
