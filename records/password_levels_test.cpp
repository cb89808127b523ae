/*
 * Checks the byte positions, signs and unused bytes of the level record, on strings and through an
 * in-memory file; the level arrays count from 0, menus and entries from 1.
 */
#include "records/password_levels.h"

#include <gtest/gtest.h>

#include "base/hex_for_tests.h"

namespace qor {
namespace {

// The example of docs/formats.md: Price (menu 2 entry 2) asks for the
// manager, EOM (menu 5 entry 3) for the comptroller, Pass (menu 6 entry 3)
// for both.
PasswordLevels Example() {
  PasswordLevels levels;
  levels.level[1][1] = 1;
  levels.level[4][2] = 2;
  levels.level[5][2] = 3;
  return levels;
}

TEST(PasswordLevels, TheDocumentedExampleReadsAndWritesBack) {
  std::string bytes(128, '\0');
  // The offsets are 20 + 2 = 22, 80 + 4 = 84 and 100 + 4 = 104. The low byte alone is enough for
  // these small levels.
  bytes[22] = 1;
  bytes[84] = 2;
  bytes[104] = 3;
  EXPECT_EQ(DecodePasswordLevelsRecord(bytes), Example());
  EXPECT_EQ(Hex(EncodePasswordLevelsRecord(Example())), Hex(bytes));
}

TEST(PasswordLevels, EveryEntryHasItsOwnTwoBytesAndNegativeLevelsAreKept) {
  for (int menu = 1; menu <= kMenus; ++menu) {
    for (int entry = 1; entry <= kEntriesPerMenu; ++entry) {
      PasswordLevels levels;
      // -2 is 0xFFFE, so its two bytes differ and a swapped order would show; the other 59 levels
      // stay 0, which would show a wrong position.
      levels.level[menu - 1][entry - 1] = -2;
      const std::string bytes = EncodePasswordLevelsRecord(levels);
      std::string expected(128, '\0');
      expected[20 * (menu - 1) + 2 * (entry - 1)] = '\xFE';
      expected[20 * (menu - 1) + 2 * (entry - 1) + 1] = '\xFF';
      ASSERT_EQ(Hex(bytes), Hex(expected)) << "menu " << menu << " entry " << entry;
      ASSERT_EQ(DecodePasswordLevelsRecord(bytes), levels) << "menu " << menu << " entry " << entry;
    }
  }
}

TEST(PasswordLevelFile, AMissingFileIsAllZeroAndAWriteKeepsTheUnusedBytes) {
  platform::MemoryFileSystem files;
  EXPECT_EQ(PasswordLevelFile(files, platform::Access::kRead).Read(), PasswordLevels{});
  EXPECT_FALSE(files.Exists("Qd4.Mas")) << "reading must not create the file";

  std::string record(128, '\0');
  record.replace(120, 8, "kept....");
  // The eight bytes after the first 128 show whether Write leaves alone what follows record 1.
  files.ReplaceText("Qd4.Mas", record + "record 2");
  PasswordLevelFile(files, platform::Access::kReadWrite).Write(Example());
  PasswordLevels over_record = Example();
  over_record.stored.bytes = record;
  EXPECT_EQ(Hex(files.Bytes("Qd4.Mas")), Hex(EncodePasswordLevelsRecord(over_record) + "record 2"));
  EXPECT_EQ(files.Bytes("Qd4.Mas").substr(120, 8), "kept....");
  EXPECT_EQ(PasswordLevelFile(files, platform::Access::kRead).Read(), Example());
}

TEST(PasswordLevels, AShortRecordReadsItsMissingLevelsAsZero) {
  PasswordLevels expected;
  expected.level[0][0] = 1;
  // The length 3 is given because the text holds a zero byte. Entry 2 has only its low byte 02
  // here, so it is expected to read as 0.
  EXPECT_EQ(DecodePasswordLevelsRecord(std::string("\x01\x00\x02", 3)), expected);
}

}  // namespace
}  // namespace qor
