#include "network/locked_reading.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace qor {
namespace {

namespace fs = std::filesystem;

// Drive F in a temporary directory with a three-record file of 2-byte
// records, "AABBCC", and a station that has locked it before.
class SharedDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_);
    std::ofstream(root_ / "Qd2.Mas") << "AABBCC";
    std::ofstream(root_ / "QdB1.MAS") << "\"7\"\r\n";
    std::ofstream(root_ / ".QD2.MAS.lck");
    std::ofstream(root_ / ".QDB1.MAS.lck");
  }
  void TearDown() override { fs::remove_all(root_); }

  std::vector<long> ReadRecords(LockScope scope, bool* whole) {
    std::vector<long> read;
    *whole = ReadRecordsUnderLocks(files_, reader_, "F:Qd2.Mas", 2, 3, scope, 0,
                                   [&](long record, const std::string&) { read.push_back(record); });
    return read;
  }
  void StationLocks(const char* name) {
    station_.Log(name);
    ASSERT_TRUE(station_.LockAll(false));
  }

  fs::path root_ = fs::temp_directory_path() / ("qor-locked-reading-" + std::to_string(getpid()));
  platform::DiskFileSystem files_{'C', {{'F', root_.string()}}};
  platform::DiskReaderLocks reader_{files_};
  platform::DiskRecordLocks station_{files_};
};

TEST_F(SharedDrive, ReadsEveryRecordAndLeavesNoLockHeld) {
  bool whole = false;
  EXPECT_EQ(ReadRecords(LockScope::kEachRecord, &whole), (std::vector<long>{1, 2, 3}));
  EXPECT_TRUE(whole);
  StationLocks("FQD2     MAS0100");  // the reader let go of every record
}

TEST_F(SharedDrive, AStationsLockStopsTheReadingWhereItHolds) {
  StationLocks("FQD2     MAS0200");
  bool whole = true;
  EXPECT_EQ(ReadRecords(LockScope::kEachRecord, &whole), (std::vector<long>{1}));
  EXPECT_FALSE(whole);
  EXPECT_EQ(ReadRecords(LockScope::kWholeFile, &whole), (std::vector<long>{1, 2, 3})) << "record 1 is free";
  EXPECT_TRUE(whole);
  station_.ClearAll();
  StationLocks("FQD2     MAS0100");
  EXPECT_TRUE(ReadRecords(LockScope::kWholeFile, &whole).empty()) << "record 1 stands for the file";
  EXPECT_FALSE(whole);
}

TEST_F(SharedDrive, ATextFileIsReadUnderTheLockOfItsRecord1) {
  EXPECT_EQ(ReadTextUnderLocks(files_, reader_, "F:QdB1.MAS", LockScope::kWholeFile, 0), "\"7\"\r\n");
  StationLocks("FQDB1    MAS0100");
  EXPECT_EQ(ReadTextUnderLocks(files_, reader_, "F:QdB1.MAS", LockScope::kWholeFile, 0), std::nullopt);
  EXPECT_EQ(ReadTextUnderLocks(files_, reader_, "F:QdB1.MAS", LockScope::kNone, 0), "\"7\"\r\n");
}

}  // namespace
}  // namespace qor
