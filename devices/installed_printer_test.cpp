/*
 * Checks which printer code a tool gets for its station, and when it is refused. The tests build a
 * station file in memory, with the count in record 1 and a record for each station after it, and
 * then ask for the printer of a connection number. Record locks come from a lock table that a
 * second station can share, so a save under way can be played on one thread.
 */
#include "devices/installed_printer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/record.h"
#include "network/memory_reader_locks.h"

namespace qor {
namespace {

void WriteStationCount(platform::MemoryFileSystem& files, const char* count) {
  RecordWriter writer("Qd2.Mas", 1, 64);
  writer.Text(count).Text("").Text("");
  files.OpenRandom("Qd2.Mas", 64, platform::Access::kReadWrite)->Write(1, writer.Bytes());
}

// Station n has record n + 1, so record 4 belongs to station 3. The printer is the first item,
// port 1.
void WriteStation(platform::MemoryFileSystem& files, long record, const char* printer) {
  RecordWriter writer("Qd2.Mas", record, 64);
  writer.Text(printer).Text("0").Text("21").Text("0").Text("0").Text("");
  files.OpenRandom("Qd2.Mas", 64, platform::Access::kReadWrite)->Write(record, writer.Bytes());
}

TEST(InstalledPrinterType, IsPortOneOfThisStationsRecord) {
  // Connection 0 and the marker both lead to station 1, so to record 2 and its "9". Station 5 is
  // within the count, but its record 6 is never written, which gives 0.
  struct Case {
    const char* name;
    int connection;
    bool stand_alone;
    int type;
  } cases[] = {
      {"station 3 of the network", 3, false, 11}, {"no network", 0, false, 9},
      {"stand-alone marker", 3, true, 9},
      {"leading zero and blanks", 4, false, 7},   {"station without a record", 5, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem files;
    platform::LockTable locks;
    MemoryReaderLocks reader(locks, 'C');
    WriteStationCount(files, "5");
    WriteStation(files, 2, "9");
    WriteStation(files, 4, "11");
    WriteStation(files, 5, " 07 ");
    // Only the marker's presence is looked at, so an empty file will do.
    if (c.stand_alone) files.ReplaceText("Qd5.Mas", "");
    EXPECT_EQ(InstalledPrinterType(files, reader, {}, c.connection), c.type);
  }
}

TEST(InstalledPrinterType, RefusesAStationAboveTheStationCountAsTheProgramsDo) {
  struct Case {
    const char* count;
    int connection;
    const char* refusal;  // empty: the station's printer
  } cases[] = {
      {"4", 4, ""}, {"4", 5, "ERROR STATION # 5 > 4"}, {"4", 12, "ERROR STATION #12 > 4"},
      {"", 1, "ERROR STATION # 1 > "}, {"4", 21, "ERROR STATION #21 > 4"}, {"30", 25, "ERROR STATION #25 > 30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("count '") + c.count + "', connection " + std::to_string(c.connection));
    platform::MemoryFileSystem files;
    platform::LockTable locks;
    MemoryReaderLocks reader(locks, 'C');
    WriteStationCount(files, c.count);
    for (long record = 2; record <= 13; ++record) WriteStation(files, record, "11");
    // StartsWith an empty text matches any message, so the check after it is what catches a
    // refusal nobody expected. The one after the call catches a refusal that did not come.
    try {
      EXPECT_EQ(InstalledPrinterType(files, reader, {}, c.connection), 11);
      EXPECT_STREQ(c.refusal, "") << "the station was not refused";
    } catch (const Error& e) {
      EXPECT_THAT(e.what(), ::testing::StartsWith(c.refusal));
      EXPECT_STRNE(c.refusal, "") << e.what();
    }
  }
}

TEST(InstalledPrinterType, WithoutAnInstallationNamesTheStationFile) {
  platform::MemoryFileSystem files;
  platform::LockTable locks;
  MemoryReaderLocks reader(locks, 'C');
  try {
    InstalledPrinterType(files, reader, {}, 0);
    FAIL() << "no Qd2.Mas, yet a printer";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("Qd2.Mas Not Found"));
  }
}

// The station count is read while no password save writes record 1: a
// save under way is waited for, and one that stays is named. A station
// devices job, which holds record 1 for long, is not waited for.
TEST(InstalledPrinterType, ReadsTheStationCountWhileNoSaveWritesIt) {
  platform::MemoryFileSystem files;
  platform::LockTable locks;
  MemoryReaderLocks reader(locks, 'C');
  platform::MemoryRecordLocks other_station(locks);
  WriteStationCount(files, "5");
  WriteStation(files, 4, "11");
  other_station.Log(platform::RecordLockKey::FromName("CQD2     MAS0100"));  // the station devices job
  ASSERT_TRUE(other_station.LockAll(false));
  // A wait of zero would throw at once if the job's lock stood in the way.
  EXPECT_EQ(InstalledPrinterType(files, reader, {std::chrono::milliseconds(0), {}}, 3), 11);

  other_station.Log(platform::RecordLockKey::FromName("CQD2     MAS0000"));  // a password save
  ASSERT_TRUE(other_station.LockAll(false));
  EXPECT_THROW(InstalledPrinterType(files, reader, {std::chrono::milliseconds(0), {}}, 3), LockStillHeld);
  std::vector<std::string> told;
  // The callback drops the other station's locks, so the wait can end long before its ten seconds.
  const LockWait wait{std::chrono::seconds(10), [&](const std::string& what) {
                        told.push_back(what);
                        other_station.ClearAll();
                      }};
  EXPECT_EQ(InstalledPrinterType(files, reader, wait, 3), 11);
  EXPECT_EQ(told, std::vector<std::string>{"the save lock of record 1 of Qd2.Mas"});
  // No read lock is left behind, not even by the call that threw.
  EXPECT_TRUE(reader.Held().empty());
}

}  // namespace
}  // namespace qor
