/*
 * Keeps the month-end mark as one line of three texts, whose order station, date, time is shared
 * by FormatMonthEndMark and ParseMonthEndMark. The presence of the file counts for more than its
 * content.
 */
#include "records/month_end_mark.h"

#include <utility>

#include "base/sequential.h"

namespace qor {

std::string FormatMonthEndMark(const MonthEndMark& mark) {
  return SequentialWriter().Text(mark.station).Text(mark.date).Text(mark.time).EndLine().Content();
}

MonthEndMark ParseMonthEndMark(std::string content) {
  SequentialReader reader(std::move(content), kMonthEndMarkName);
  MonthEndMark mark;
  mark.station = reader.ReadText();
  mark.date = reader.ReadText();
  mark.time = reader.ReadText();
  return mark;
}

std::optional<MonthEndMark> ReadMonthEndMark(platform::FileSystem& files) {
  // Asked first, so that a missing file gives nullopt while one that cannot be read still throws.
  if (!files.Exists(kMonthEndMarkName)) return std::nullopt;
  return ParseMonthEndMark(files.ReadText(kMonthEndMarkName));
}

void WriteMonthEndMark(platform::FileSystem& files, const MonthEndMark& mark) {
  files.ReplaceText(kMonthEndMarkName, FormatMonthEndMark(mark));
}

void RemoveMonthEndMark(platform::FileSystem& files) { files.Remove(kMonthEndMarkName); }

}  // namespace qor
