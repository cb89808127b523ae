/*
 * Pins the exact bytes of lock keys, attribute bytes and file name blocks, and the record numbers
 * refused a lock.
 */
#include "network/lock_names.h"

#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"

namespace qor {
namespace {

TEST(LockNames, ADataRecordLockIsOfRecords1To65535Only) {
  const platform::DosName file = platform::ParseDosName("f:Qd2.Mas", 'C');
  // The key ends in the record number as four hex digits, low byte first: 1 is 0100, not 0001.
  EXPECT_EQ(DataRecordLock(file, 1).Name(), "FQD2     MAS0100");
  EXPECT_EQ(DataRecordLock(file, 65535).Name(), "FQD2     MASFFFF");
  for (long record : {0L, -1L, 65536L}) {
    SCOPED_TRACE(record);
    try {
      DataRecordLock(file, record);
      ADD_FAILURE() << "locked";
    } catch (const Error& refused) {
      EXPECT_STREQ(refused.what(), ("File Qd2.Mas: record " + std::to_string(record) +
                                    " cannot be locked; records 1 to 65535 can").c_str());
    }
  }
}

TEST(LockNames, AttributeByteSumsTheFlagsThatAreNotN) {
  // "YYYY" adds 80h, 04h, 02h and 01h to 87h; in "nNNN" the small n is not "N", so its flag counts
  // as on.
  struct Case {
    const char* flags;
    int attributes;
  } cases[] = {
      {"SNNN", 0x80}, {"NNNN", 0x00}, {"NSNN", 0x04}, {"NNSN", 0x02}, {"NNNS", 0x01}, {"YYYY", 0x87}, {"nNNN", 0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(AttributeByte(c.flags), c.attributes);
  }
}

TEST(LockNames, FileNameBlockTurnsTheDriveIntoItsNumberAndUnderscoresIntoBlanks) {
  // The third block splits its literal after "\x03" because A to E are hex digits and would be
  // read as part of the escape.
  struct Case {
    const char* normalised;
    const char* text;   // the 12 characters before the 26 blanks
    const char* block;  // the 12 bytes before the 26 zero bytes
  } cases[] = {
      {"F:QD2     .MAS", "FQD2     MAS", "\x06QD2     MAS"},
      {"A:MY_FILE .D_T", "AMY_FILE D_T", "\x01MY FILE D T"},
      {"C:ABCDE   .   ", "CABCDE      ", "\x03" "ABCDE      "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.normalised);
    std::string text = FileNameBlockText(c.normalised);
    EXPECT_EQ(text, std::string(c.text) + std::string(26, ' '));
    // A std::string made from a literal ends at the first zero byte, so the 26 zeros are appended
    // by count.
    EXPECT_EQ(FileNameBlock(text), std::string(c.block) + std::string(26, '\0'));
  }
}

}  // namespace
}  // namespace qor
