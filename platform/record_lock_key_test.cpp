/*
 * Pins the 16-character record lock names letter by letter and checks which names and record
 * numbers are refused. Each row of the first table goes from file and record to name, and from
 * that name back to an equal key. The second test looks for the reason in each error's text.
 */
#include "platform/record_lock_key.h"

#include <gtest/gtest.h>

namespace qor::platform {
namespace {

TEST(RecordLockKey, NamesPutTheLowByteOfTheRecordFirstAndReadBack) {
  struct Case {
    const char* file;  // as a program opens it, current drive F
    long record;
    const char* name;
    const char* data_file;
  } cases[] = {
      {"Qd2.Mas", 1, "FQD2     MAS0100", "F:QD2.MAS"},
      {"Qd2.Mas", 256, "FQD2     MAS0001", "F:QD2.MAS"},
      {"Qd2.Mas", 258, "FQD2     MAS0201", "F:QD2.MAS"},
      {"f:QD2.MAS", 1, "FQD2     MAS0100", "F:QD2.MAS"},  // the same file however it is spelt
      {"Qd2.Mas", 0, "FQD2     MAS0000", "F:QD2.MAS"},   // the save lock of record 1
      {"C:QdP1.Mas", 100, "CQDP1    MAS6400", "C:QDP1.MAS"},
      {"c:qdp1.mas", 65535, "CQDP1    MASFFFF", "C:QDP1.MAS"},
      {"TCALL.12", 4660, "FTCALL   12 3412", "F:TCALL.12"},
      {"QUTIL", 1, "FQUTIL      0100", "F:QUTIL"},
      {"my_file.dat", 1, "FMY_FILE DAT0100", "F:MY_FILE.DAT"},  // the directory name keeps its "_"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The 'F' is the current drive, used for the rows that name no drive.
    const RecordLockKey key = RecordLockKey::Of(ParseDosName(c.file, 'F'), c.record);
    EXPECT_EQ(key.Name(), c.name);
    EXPECT_EQ(key.DataFile(), c.data_file);
    // Compares all four fields, so the drive, blank trimming and byte order must all survive the
    // way back.
    EXPECT_EQ(RecordLockKey::FromName(c.name), key);
  }
}

TEST(RecordLockKey, RefusesWhatNamesNoLockSayingWhy) {
  struct Case {
    const char* name;
    const char* why;  // part of the message
  } cases[] = {
      {"FQD2 MAS0100", "not 16 characters"},
      {"FQD2     MAS01g0", "hexadecimal"},
      {"fQD2     MAS0100", "drive letter"},
      {"\x1b" "QD2     MAS0100", "drive letter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      RecordLockKey::FromName(c.name);
      // Reached only when a bad name was accepted, since FromName should have thrown.
      ADD_FAILURE() << "read as a lock";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
      // One row starts with a raw escape byte; the message may show it only in escaped form.
      EXPECT_EQ(std::string(e.what()).find('\x1b'), std::string::npos) << "a name is quoted escaped";
    }
  }
  // These are the nearest numbers outside the range on either side: -1 below 0, and 65536, which
  // would need a fifth hexadecimal digit.
  for (long record : {-1L, 65536L}) {
    SCOPED_TRACE(record);
    EXPECT_THROW(RecordLockKey::Of(ParseDosName("Qd2.Mas", 'F'), record), Error);
  }
}

}  // namespace
}  // namespace qor::platform
