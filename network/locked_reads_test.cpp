/*
 * Runs the three whole-file readers against a file system and lock table in memory, checking that
 * they wait for a held lock, give up at the limit, return the exact bytes and reread a record
 * until it settles. The reader and the other station are two lock sessions on one table, so a lock
 * taken through one keeps the other out. The torn-read test brings its own file system, which
 * spoils record 2 a set number of times.
 */
#include "network/locked_reads.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace qor {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSales = "C:QdP3.Trn";
constexpr int kLength = 128;
// Must equal the names the reader logs, or the two stations would never meet: drive, name padded
// to eight, extension, then four digits with the low pair first, so record 3 ends in 0300.
const std::string kRecord3Lock = "CQDP3    TRN0300";
const std::string kRecord1Lock = "CQDP3    TRN0100";

std::string Record(char fill) { return std::string(kLength, fill); }

class LockedReadsTest : public ::testing::Test {
 protected:
  LockedReadsTest() { files.Bytes(kSales) = Record('a') + Record('b') + Record('c') + Record('d'); }
  // Another station holding the lock of a record.
  void OtherStationHolds(const std::string& name) {
    other_station.Log(name);
    ASSERT_TRUE(other_station.LockAll(false));
  }

  platform::MemoryFileSystem files;
  // Declared before the two sessions that refer to it, so it is built first and destroyed last.
  platform::LockTable table;
  platform::MemoryRecordLocks reader{table};
  platform::MemoryRecordLocks other_station{table};
};

// The reader waits at the held record; the other station writes it and
// lets go, and the reader has the record as written, never the old bytes.
TEST_F(LockedReadsTest, RecordByRecordWaitsForAHeldRecordAndReadsItAsWritten) {
  // Taken before the reader starts, otherwise it could pass record 3 unhindered.
  OtherStationHolds(kRecord3Lock);
  std::promise<std::string> told;
  // A promise can be set only once; that suffices, as a single record is held.
  LockWait wait{10s, [&](const std::string& what) { told.set_value(what); }};
  auto read = std::async(std::launch::async, [&] { return ReadRecordByRecord(files, reader, kSales, kLength, wait); });

  auto waiting = told.get_future();
  // Once told, the reader has found record 3 locked, so the write below falls within its wait.
  ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(waiting.get(), "record 3 of C:QdP3.Trn");
  // Record 3 starts at byte 2 * 128 = 256. It is written before the lock is cleared, as the reader
  // may take the record at once.
  files.Bytes(kSales).replace(2 * kLength, kLength, Record('C'));
  other_station.ClearAll();

  EXPECT_EQ(read.get(), Record('a') + Record('b') + Record('C') + Record('d'));
  EXPECT_TRUE(reader.Logged().empty());
}

TEST_F(LockedReadsTest, ALockHeldPastTheLimitFailsTheReadNamingTheRecord) {
  struct Case {
    const char* what;
    std::string lock;
    std::function<std::string(const LockWait&)> read;
    const char* says;
  } cases[] = {
      {"record by record", kRecord3Lock,
       [&](const LockWait& wait) { return ReadRecordByRecord(files, reader, kSales, kLength, wait); },
       "record 3 of C:QdP3.Trn stayed locked by another station"},
      {"under the file's lock", kRecord1Lock,
       [&](const LockWait& wait) { return ReadUnderFileLock(files, reader, kSales, wait); },
       "record 1 of C:QdP3.Trn stayed locked by another station"},
  };
  for (const Case& c : cases) {
    // Frees the lock of the case before, so that each case meets only its own.
    other_station.ClearAll();
    OtherStationHolds(c.lock);
    int told = 0;
    // Shorter than the reader's 50 ms poll: its sleep is cut to the time left, then it tries once
    // more and fails.
    LockWait wait{20ms, [&](const std::string&) { ++told; }};
    try {
      c.read(wait);
      ADD_FAILURE() << c.what << ": read while locked";
    } catch (const LockStillHeld& held) {
      EXPECT_NE(std::string(held.what()).find(c.says), std::string::npos) << c.what << ": " << held.what();
    }
    EXPECT_EQ(told, 1) << c.what;
    // The lock's constructor throws, so its destructor does not run; the name must be cleared
    // before the throw.
    EXPECT_TRUE(reader.Logged().empty()) << c.what;
  }
}

TEST_F(LockedReadsTest, EveryReadGivesTheFileByteForByte) {
  // Empty, one whole record, 128 + 10 bytes whose second record is cut to 10, and zero bytes that
  // must not pass for padding.
  for (std::string content : {std::string(), Record('x'), Record('x') + "short tail", std::string(3 * kLength, '\0')}) {
    files.Bytes(kSales) = content;
    EXPECT_EQ(ReadRecordByRecord(files, reader, kSales, kLength, {}), content) << content.size();
    EXPECT_EQ(ReadUnderFileLock(files, reader, kSales, {}), content) << content.size();
    EXPECT_EQ(ReadSettled(files, kSales, kLength), content) << content.size();
  }
  EXPECT_TRUE(reader.Logged().empty());
}

// A disk whose record 2 reads torn a number of times before it reads whole,
// as a read that meets another station's write half-way would.
class TornReads : public platform::MemoryFileSystem {
 public:
  std::unique_ptr<platform::RandomFile> OpenRandom(std::string_view name, int length,
                                                   platform::Access access) override {
    // The counter goes in by reference, so rereads count it down and the file system must outlive
    // the file.
    return std::make_unique<File>(MemoryFileSystem::OpenRandom(name, length, access), torn);
  }
  int torn = 0;

 private:
  class File : public platform::RandomFile {
   public:
    File(std::unique_ptr<platform::RandomFile> file, int& torn)
        : RandomFile(file->Name(), file->RecordLength()), file_(std::move(file)), torn_(torn) {}
    std::string Read(long record) override {
      std::string bytes = file_->Read(record);
      // The index moves with the count, so two torn reads in a row spoil different bytes and
      // cannot agree by chance.
      if (record == 2 && torn_ > 0) bytes[torn_-- % RecordLength()] ^= 1;
      return bytes;
    }
    void Write(long record, std::string_view bytes) override { file_->Write(record, bytes); }
    void Flush() override {}
    long RecordCount() override { return file_->RecordCount(); }

   private:
    std::unique_ptr<platform::RandomFile> file_;
    int& torn_;
  };
};

TEST(ReadSettled, ReadsARecordAgainUntilTwoReadsAgree) {
  TornReads files;
  files.Bytes(kSales) = Record('a') + Record('b');
  // Reads one to three are spoiled at bytes 3, 2 and 1; the fourth is whole and the fifth agrees
  // with it.
  files.torn = 3;
  EXPECT_EQ(ReadSettled(files, kSales, kLength), Record('a') + Record('b'));

  // More than the reader's limit: it gives up after the first read and 100 differing rereads.
  files.torn = 1000;
  try {
    ReadSettled(files, kSales, kLength);
    ADD_FAILURE() << "a record that never settles was read";
  } catch (const platform::Error& changing) {
    EXPECT_NE(std::string(changing.what()).find("record 2 of C:QdP3.Trn kept changing"), std::string::npos)
        << changing.what();
  }
}

}  // namespace
}  // namespace qor
