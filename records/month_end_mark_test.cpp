/*
 * Checks the mark's text form against a fixed line and follows a mark through absence, writing,
 * damage and removal in memory.
 */
#include "records/month_end_mark.h"

#include <gtest/gtest.h>

#include "platform/files.h"

namespace qor {
namespace {

// The example of docs/formats.md.
TEST(MonthEndMark, TheDocumentedExampleReadsAndWritesBack) {
  const MonthEndMark mark{"2", "01-15-2026", "09:30:00"};
  const std::string line = "\"2\",\"01-15-2026\",\"09:30:00\"\r\n";
  EXPECT_EQ(FormatMonthEndMark(mark), line);
  EXPECT_EQ(ParseMonthEndMark(line), mark);
}

TEST(MonthEndMark, IsThereOrNotAndADamagedOneIsThereAllTheSame) {
  platform::MemoryFileSystem files;
  EXPECT_EQ(ReadMonthEndMark(files), std::nullopt);
  WriteMonthEndMark(files, {"12", "01-31-2026", "18:05:59"});
  EXPECT_EQ(ReadMonthEndMark(files), (MonthEndMark{"12", "01-31-2026", "18:05:59"}));
  // No closing quote and no further items: the station still reads as 7, and the two missing texts
  // as empty.
  files.ReplaceText(kMonthEndMarkName, "\"7");
  EXPECT_EQ(ReadMonthEndMark(files), (MonthEndMark{"7", "", ""})) << "a short line";
  RemoveMonthEndMark(files);
  EXPECT_FALSE(files.Exists(kMonthEndMarkName));
}

}  // namespace
}  // namespace qor
