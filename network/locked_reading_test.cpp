/*
 * Sets locked reads of a file against another station that holds, writes or lets go of locks, and
 * checks the bytes or records delivered and that no lock stays behind. LockedReadingTest does this
 * in memory: reader and station work on one LockTable, so a lock taken by one shuts out the other.
 * TornReads damages reads instead, to drive the re-reading of kUnlocked files. SharedDrive runs
 * the disk classes on a temporary directory, where the two meet through lock files.
 */
#include "network/locked_reading.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include "network/memory_reader_locks.h"
#include "network/station_reader_locks.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

using namespace std::chrono_literals;

constexpr const char* kSales = "C:QdP3.Trn";
constexpr int kLength = 128;
// The names must match what the reader derives from kSales: the drive, the file name padded to
// eight characters, the extension and four digits, "0300" for record 3 and "0100" for record 1.
// With a mismatch the two would not meet and the reads would simply succeed.
const std::string kRecord3Lock = "CQDP3    TRN0300";
const std::string kRecord1Lock = "CQDP3    TRN0100";
const std::string kSaveLock = "CQDP3    TRN0000";  // taken by a save of record 1 alone

std::string Record(char fill) { return std::string(kLength, fill); }

class LockedReadingTest : public ::testing::Test {
 protected:
  // Four records of 128 bytes with different letters, so a skipped, repeated or swapped record
  // shows up in a comparison of the content.
  LockedReadingTest() { files.Bytes(kSales) = Record('a') + Record('b') + Record('c') + Record('d'); }
  // Another station holding the lock of a record.
  void OtherStationHolds(const std::string& name) {
    // LockAll takes whatever has been logged, and names stay logged until ClearAll, so a test that
    // moves to another lock clears first.
    other_station.Log(platform::RecordLockKey::FromName(name));
    ASSERT_TRUE(other_station.LockAll(false));
  }

  platform::MemoryFileSystem files;
  // Declared before the reader and the station built on it, so that it exists before them and
  // outlives them.
  platform::LockTable table;
  MemoryReaderLocks reader{table, 'C'};
  platform::MemoryRecordLocks other_station{table};
};

// The reader waits at the held record; the other station writes it and
// lets go, and the reader has the record as written, never the old bytes.
TEST_F(LockedReadingTest, RecordByRecordWaitsForAHeldRecordAndReadsItAsWritten) {
  OtherStationHolds(kRecord3Lock);
  // Carries the notice from the reader's thread to the test's. A promise can be set once, so a
  // second notice would throw.
  std::promise<std::string> told;
  LockWait wait{10s, [&](const std::string& what) { told.set_value(what); }};
  auto read = std::async(std::launch::async, [&] { return ReadFileUnderLocks(files, reader, kSales, kLength, LockScope::kEachRecord, wait); });

  auto waiting = told.get_future();
  // Once the notice has come, the reader is known to have met the lock, so the write below cannot
  // happen before the wait began.
  ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(waiting.get(), "record 3 of C:QdP3.Trn");
  // Record 3 starts at byte 2 * 128 = 256, as records count from 1. The write comes before
  // ClearAll because the reader may take the record as soon as it is free.
  files.Bytes(kSales).replace(2 * kLength, kLength, Record('C'));
  other_station.ClearAll();

  EXPECT_EQ(read.get(), Record('a') + Record('b') + Record('C') + Record('d'));
  EXPECT_TRUE(reader.Held().empty());
}

TEST_F(LockedReadingTest, ALockHeldPastTheLimitFailsTheReadNamingTheRecord) {
  // Each row pairs a held lock with a scope that needs it. A whole-file read can be stopped at
  // record 1 or at its save lock, and the message has to say which.
  struct Case {
    const char* what;
    std::string lock;
    std::function<std::string(const LockWait&)> read;
    const char* says;
  } cases[] = {
      {"record by record", kRecord3Lock,
       [&](const LockWait& wait) { return ReadFileUnderLocks(files, reader, kSales, kLength, LockScope::kEachRecord, wait); },
       "record 3 of C:QdP3.Trn stayed locked by another station"},
      {"under the file's lock", kRecord1Lock,
       [&](const LockWait& wait) { return ReadFileUnderLocks(files, reader, kSales, kLength, LockScope::kWholeFile, wait); },
       "record 1 of C:QdP3.Trn stayed locked by another station"},
      {"under the save lock of record 1", kSaveLock,
       [&](const LockWait& wait) { return ReadFileUnderLocks(files, reader, kSales, kLength, LockScope::kWholeFile, wait); },
       "the save lock of record 1 of C:QdP3.Trn stayed locked by another station"},
  };
  for (const Case& c : cases) {
    // Drops the lock of the previous row; otherwise the third row would be stopped by record 1 and
    // not by the save lock.
    other_station.ClearAll();
    OtherStationHolds(c.lock);
    int told = 0;
    LockWait wait{20ms, [&](const std::string&) { ++told; }};
    try {
      c.read(wait);
      ADD_FAILURE() << c.what << ": read while locked";
    } catch (const LockStillHeld& held) {
      EXPECT_NE(std::string(held.what()).find(c.says), std::string::npos) << c.what << ": " << held.what();
    }
    // One notice for the whole wait, however often the lock is asked for within the 20 ms.
    EXPECT_EQ(told, 1) << c.what;
    // In the save lock row record 1 was already held when the wait ran out, so it has to be let go
    // too.
    EXPECT_TRUE(reader.Held().empty()) << c.what;
  }
}

// A program reads as a tool does, through its own station's locks: the
// record a station holds is waited for, record 1 stays held while its save
// lock is waited for, and nothing stays logged or held after.
TEST_F(LockedReadingTest, AProgramsOwnLocksServeAsAReadersLocks) {
  platform::MemoryRecordLocks station{table};
  StationReaderLocks own{station, 'C'};
  const std::string content = files.Bytes(kSales);
  for (const std::string& held : {kRecord3Lock, kSaveLock}) {
    SCOPED_TRACE(held);
    // Record 3 is met when reading record by record, the save lock when reading the whole file.
    const LockScope scope = held == kSaveLock ? LockScope::kWholeFile : LockScope::kEachRecord;
    OtherStationHolds(held);
    std::vector<std::string> logged_while_waiting;
    LockWait wait{10s, [&](const std::string&) {
                    // The log is copied before the other station lets go, while the reader is
                    // still shut out; ClearAll then lets the read go on to its end.
                    logged_while_waiting = station.Logged();
                    other_station.ClearAll();
                  }};
    EXPECT_EQ(ReadFileUnderLocks(files, own, kSales, kLength, scope, wait), content);
    const std::vector<std::string> logged =
        held == kSaveLock ? std::vector<std::string>{kSaveLock, kRecord1Lock} : std::vector<std::string>{kRecord3Lock};
    EXPECT_EQ(logged_while_waiting, logged);
    EXPECT_TRUE(station.Logged().empty());
  }
  OtherStationHolds(kRecord3Lock);
  // With a limit of 0 ms the held record fails the read, and the name logged for it must be gone
  // from the station's log afterwards.
  EXPECT_THROW(ReadFileUnderLocks(files, own, kSales, kLength, LockScope::kEachRecord, {0ms, {}}), LockStillHeld);
  EXPECT_TRUE(station.Logged().empty());
}

TEST_F(LockedReadingTest, EveryReadGivesTheFileByteForByte) {
  // Lengths of 0, 128, 138 and 384 bytes. The record read pads the 10-byte tail with zeros, which
  // must be cut off again, while the zeros of the last content belong to the file and must stay.
  for (std::string content : {std::string(), Record('x'), Record('x') + "short tail", std::string(3 * kLength, '\0')}) {
    files.Bytes(kSales) = content;
    for (LockScope scope : {LockScope::kNone, LockScope::kWholeFile, LockScope::kEachRecord, LockScope::kUnlocked})
      EXPECT_EQ(ReadFileUnderLocks(files, reader, kSales, kLength, scope, {}), content)
          << content.size() << " bytes, scope " << static_cast<int>(scope);
  }
  EXPECT_TRUE(reader.Held().empty());
}

// A backup holds a block at a time, however large the file; it is told
// the size first, for the archive's header.
TEST_F(LockedReadingTest, AStreamedFileComesInBlocksAfterItsSize) {
  // 8192 full records and a last one of 4 bytes, so the content spans many blocks and ends inside
  // a record.
  files.Bytes(kSales) = std::string(1 << 20, 's') + "tail";
  for (LockScope scope : {LockScope::kEachRecord, LockScope::kUnlocked}) {
    std::uint64_t told = 0;
    std::size_t largest_block = 0;
    std::string content;
    StreamFileUnderLocks(files, reader, kSales, kLength, scope, {}, 2 << 20, [&](std::uint64_t size) { told = size; },
                         [&](std::string_view bytes) {
                           EXPECT_EQ(told, files.Bytes(kSales).size()) << "the size before the bytes";
                           largest_block = std::max(largest_block, bytes.size());
                           content += bytes;
                         });
    EXPECT_EQ(content, files.Bytes(kSales)) << static_cast<int>(scope);
    // 64 KiB is 512 records of 128 bytes.
    EXPECT_LE(largest_block, 64u * 1024) << static_cast<int>(scope);
  }
  // The limit of 1048576 bytes is 4 less than the file holds.
  EXPECT_THROW(ReadFileUnderLocks(files, reader, kSales, kLength, LockScope::kUnlocked, {}, 1 << 20),
               platform::FileTooLarge);
}

// A disk whose record 2 reads torn a number of times before it reads whole,
// as a read that meets another station's write half-way would.
class TornReads : public platform::MemoryFileSystem {
 public:
  std::unique_ptr<platform::RandomFile> OpenRandom(std::string_view name, int length,
                                                   platform::Access access) override {
    return std::make_unique<File>(MemoryFileSystem::OpenRandom(name, length, access), torn);
  }
  // Torn reads still to come. Opened files refer to this count, so it runs on across opens, and
  // this object must outlive them.
  int torn = 0;

 private:
  class File : public platform::RandomFile {
   public:
    File(std::unique_ptr<platform::RandomFile> file, int& torn)
        : RandomFile(file->Name(), file->RecordLength()), file_(std::move(file)), torn_(torn) {}
    std::string Read(long record) override {
      std::string bytes = file_->Read(record);
      // The count also picks the damaged byte, so two torn reads in a row differ from each other.
      // At a fixed place they would agree and pass for settled.
      if (record == 2 && torn_ > 0) bytes[torn_-- % RecordLength()] ^= 1;
      return bytes;
    }
    std::string ReadRecords(long first, long count) override {
      std::string bytes = file_->ReadRecords(first, count);
      // The same for a block that includes record 2: with first = 1 and torn_ = 3 the damaged byte
      // is 128 + 3 = 131.
      if (first <= 2 && first + count > 2 && torn_ > 0) bytes[(2 - first) * RecordLength() + torn_-- % RecordLength()] ^= 1;
      return bytes;
    }
    void Write(long record, std::string_view bytes) override { file_->Write(record, bytes); }
    void Flush() override {}
    long RecordCount() override { return file_->RecordCount(); }
    std::uint64_t Size() override { return file_->Size(); }

   private:
    std::unique_ptr<platform::RandomFile> file_;
    int& torn_;
  };
};

TEST(UnlockedFile, EachRecordIsReadAgainUntilTwoReadsAgree) {
  TornReads files;
  platform::LockTable table;
  MemoryReaderLocks reader{table, 'C'};
  files.Bytes(kSales) = Record('a') + Record('b');
  // Three reads are damaged, at offsets 3, 2 and 1 of record 2; later ones come whole and agree.
  files.torn = 3;
  EXPECT_EQ(ReadFileUnderLocks(files, reader, kSales, kLength, LockScope::kUnlocked, {}), Record('a') + Record('b'));

  // More torn reads than the reader has patience for, so it must give up before they run out.
  files.torn = 1000;
  try {
    ReadFileUnderLocks(files, reader, kSales, kLength, LockScope::kUnlocked, {});
    ADD_FAILURE() << "a record that never settles was read";
  } catch (const RecordKeptChanging& changing) {
    EXPECT_NE(std::string(changing.what()).find("record 2 of C:QdP3.Trn kept changing"), std::string::npos)
        << changing.what();
  }
}

// Drive F in a temporary directory with a three-record file of 2-byte
// records, "AABBCC", and a station that has locked it before.
class SharedDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_);
    std::ofstream(root_ / "Qd2.Mas") << "AABBCC";
    std::ofstream(root_ / "QdB1.MAS") << "\"7\"\r\n";
    // Empty lock files made by hand: a read lock does not create one, and without it the reader
    // would take no lock at all.
    std::ofstream(root_ / ".QD2.MAS.lck");
    std::ofstream(root_ / ".QDB1.MAS.lck");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Returns the records handed over, including those before a lock stopped the read; `whole` tells
  // whether it reached the end. The limit of 0 keeps a held lock from delaying the test.
  std::vector<long> ReadRecords(LockScope scope, bool* whole) {
    std::vector<long> read;
    try {
      ReadRecordsUnderLocks(files_, reader_, "F:Qd2.Mas", 2, 3, scope, {std::chrono::milliseconds(0), {}},
                            [&](long record, const std::string&) { read.push_back(record); });
      *whole = true;
    } catch (const LockStillHeld&) {
      *whole = false;
    }
    return read;
  }
  void StationLocks(const char* name) {
    station_.Log(platform::RecordLockKey::FromName(name));
    ASSERT_TRUE(station_.LockAll(false));
  }

  // The process id keeps runs at the same time apart. files_ is built from this path and the two
  // lock objects from files_, so the order of these members matters.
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
  // The block of three is refused because of record 2, so the records are taken singly: 1 is
  // handed over and 2 ends the read.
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
  const LockWait at_once{std::chrono::milliseconds(0), {}};
  EXPECT_EQ(ReadTextUnderLocks(files_, reader_, "F:QdB1.MAS", LockScope::kWholeFile, at_once), "\"7\"\r\n");
  StationLocks("FQDB1    MAS0100");
  EXPECT_THROW(ReadTextUnderLocks(files_, reader_, "F:QdB1.MAS", LockScope::kWholeFile, at_once), LockStillHeld);
  // Record 1 is still locked here, but kNone asks for no lock.
  EXPECT_EQ(ReadTextUnderLocks(files_, reader_, "F:QdB1.MAS", LockScope::kNone, at_once), "\"7\"\r\n");
  station_.ClearAll();
  StationLocks("FQDB1    MAS0000");  // a save of record 1 alone
  EXPECT_THROW(ReadTextUnderLocks(files_, reader_, "F:QdB1.MAS", LockScope::kWholeFile, at_once), LockStillHeld);
}

// Records of a block are read under one lock of the block: while it is
// held no station locks any of them; a station's lock inside a block
// stops the reading at that record, and the records before it are read.
TEST_F(SharedDrive, ABlockIsReadUnderTheLocksOfAllItsRecordsAtOnce) {
  bool checked = false;
  ReadRecordsUnderLocks(files_, reader_, "F:Qd2.Mas", 2, 3, LockScope::kEachRecord, {std::chrono::milliseconds(0), {}},
                        [&](long record, const std::string&) {
                          // The first record handed over is enough: record 3 belongs to the same
                          // block, so the station could not lock it now if the block were still
                          // held.
                          if (checked) return;
                          checked = true;
                          EXPECT_EQ(record, 1);
                          station_.Log(platform::RecordLockKey::FromName("FQD2     MAS0300"));
                          EXPECT_TRUE(station_.LockAll(false)) << "the block's locks are let go before it is handed on";
                          station_.ClearAll();
                        });
  EXPECT_TRUE(checked);
  EXPECT_EQ(reader_.TryHoldRecords("F:Qd2.Mas", 1, 3), platform::ReaderLocks::Hold::kHeld);
  for (const char* name : {"FQD2     MAS0100", "FQD2     MAS0300"}) {
    station_.Log(platform::RecordLockKey::FromName(name));
    EXPECT_FALSE(station_.LockAll(false)) << name << " is in the block";
    // Also takes the refused name out of the log, or the next LockAll would ask for it again.
    station_.ClearAll();
  }
  StationLocks("FQD2     MAS0400");  // past the block
  reader_.ReleaseAll();
  station_.ClearAll();
  StationLocks("FQD2     MAS0300");
  // One held record refuses the whole run, although records 1 and 2 are free.
  EXPECT_EQ(reader_.TryHoldRecords("F:Qd2.Mas", 1, 3), platform::ReaderLocks::Hold::kLockedOut);
  StationLocks("FQD2     MAS0100") ;  // the reader holds none of them after all
}

}  // namespace
}  // namespace qor
