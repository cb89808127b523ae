/*
 * Runs the disk and the in-memory locks through one parameterized suite of shared promises, then
 * checks what belongs to the disk alone: which byte of which lock file is taken, what a killed
 * process leaves behind, and which entries are refused. A name is turned into a key and logged on
 * a station; LockAll then takes the logged names together, and ClearAll releases them and empties
 * the log. Disk tests build a temporary tree and change the working directory of the whole
 * process, so they must run one after another within it. The last group sets shared readers
 * against writing stations on the same lock files.
 */
#include "platform/record_locks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

namespace qor::platform {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Records 1 and 2 of F:Qd2.Mas, record 1 of F:Qd4.Mas.
const std::string kRecord1 = "FQD2     MAS0100";
// The last four characters are two hexadecimal bytes, low byte first, so 0200 is record 2, not
// 512.
const std::string kRecord2 = "FQD2     MAS0200";
const std::string kOtherFile = "FQD4     MAS0100";

// A temporary installation: drive C is the working directory, F another.
class TempDrives {
  // The process id keeps test programs running side by side out of each other's tree.
  fs::path root_ = fs::temp_directory_path() / ("qor-locks-" + std::to_string(getpid()));
  fs::path old_;

 public:
  TempDrives() {
    fs::create_directories(root_ / "c");
    fs::create_directories(root_ / "f");
    old_ = fs::current_path();
    // Drive C has no directory of its own in the map below; it is wherever the process stands.
    fs::current_path(root_ / "c");
  }
  ~TempDrives() {
    // The process leaves the tree before it is deleted, so that it does not stand in a directory
    // that is gone.
    fs::current_path(old_);
    fs::remove_all(root_);
  }
  const fs::path& root() const { return root_; }
  // Declared after root_, which its initializer reads. The directory behind G is never made, which
  // gives the tests a mapped drive that cannot be used.
  DiskFileSystem files{'C', {{'F', (root_ / "f").string()}, {'G', (root_ / "missing").string()}}};
};

// What both implementations promise, with every station in this process.
class Stations {
 public:
  virtual ~Stations() = default;
  virtual std::unique_ptr<RecordLocks> NewStation() = 0;
};

// Its stations meet through lock files in one shared tree, which lasts as long as this object.
class DiskStations : public Stations {
 public:
  std::unique_ptr<RecordLocks> NewStation() override { return std::make_unique<DiskRecordLocks>(drives_.files); }

 private:
  TempDrives drives_;
};

// Its stations conflict through the one table they are all given.
class MemoryStations : public Stations {
 public:
  std::unique_ptr<RecordLocks> NewStation() override { return std::make_unique<MemoryRecordLocks>(table_); }

 private:
  LockTable table_;
};

class EveryRecordLocks : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "Disk")
      stations_ = std::make_unique<DiskStations>();
    else
      stations_ = std::make_unique<MemoryStations>();
  }
  // The station comes back with its names logged but nothing locked; the caller still has to call
  // LockAll.
  std::unique_ptr<RecordLocks> Station(const Names& logged) {
    auto station = stations_->NewStation();
    for (const std::string& name : logged) station->Log(RecordLockKey::FromName(name));
    return station;
  }
  // Destroyed after the test body's own stations, so the tree or table they work on outlives them.
  std::unique_ptr<Stations> stations_;
};

TEST_P(EveryRecordLocks, AHeldNameShutsOtherStationsOutUntilItIsCleared) {
  auto first = Station({kRecord1});
  ASSERT_TRUE(first->LockAll(false));
  EXPECT_TRUE(first->LockAll(false)) << "locking again what the station holds must succeed";
  auto second = Station({kRecord1});
  EXPECT_FALSE(second->LockAll(false));
  EXPECT_EQ(second->Logged(), Names{kRecord1}) << "a failed lock keeps the log until it is cleared";
  first->ClearAll();
  EXPECT_EQ(first->Logged(), Names{});
  // The second station does not log again: its failed attempt left the name in the log, and this
  // call retries it.
  EXPECT_TRUE(second->LockAll(false));
}

// The free record is logged before the held one, so an implementation that locks in log order
// already has record 1 when it meets record 2, and must give it back.
TEST_P(EveryRecordLocks, NoWaitTakesEveryNameOrNone) {
  auto holder = Station({kRecord2});
  ASSERT_TRUE(holder->LockAll(false));
  auto loser = Station({kRecord1, kRecord2});  // record 1 is free and comes first
  EXPECT_FALSE(loser->LockAll(false));
  EXPECT_TRUE(Station({kRecord1})->LockAll(false)) << "the loser must not keep record 1";
}

// The second station shares the file with the first in one name and the record number in the
// other, so a key that ignored either part would conflict here.
TEST_P(EveryRecordLocks, DifferentRecordsAndFilesDoNotConflict) {
  auto first = Station({kRecord1});
  ASSERT_TRUE(first->LockAll(false));
  auto second = Station({kRecord2, kOtherFile});
  EXPECT_TRUE(second->LockAll(false));
  EXPECT_EQ(second->Logged(), (Names{kRecord2, kOtherFile}));
}

TEST_P(EveryRecordLocks, WaitingStationProceedsWhenTheHolderClears) {
  auto holder = Station({kRecord1});
  ASSERT_TRUE(holder->LockAll(false));
  auto waiter = Station({kRecord1});
  // Atomic, because the waiting thread writes it while this one reads it.
  std::atomic<bool> locked = false;
  std::thread waiting([&] { locked = waiter->LockAll(true); });
  // Gives the waiter time to go ahead wrongly. A thread that is slow to start also leaves the flag
  // false, so a busy machine cannot make the next check fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(locked) << "the waiter went ahead while the name was held";
  holder->ClearAll();
  waiting.join();
  EXPECT_TRUE(locked);
  // A third station is shut out, which shows that the waiter really holds the name and did not
  // merely return true.
  EXPECT_FALSE(Station({kRecord1})->LockAll(false));
}

INSTANTIATE_TEST_SUITE_P(Implementations, EveryRecordLocks, ::testing::Values("Disk", "Memory"),
                         [](const auto& info) { return info.param; });

// Whether another description could take a write lock on the byte.
bool ByteIsLocked(const fs::path& lock_file, long byte) {
  // A lock of this kind belongs to the open file description, not to the process, so a fresh open
  // sees locks held by stations of this same process.
  int fd = open(lock_file.c_str(), O_RDWR);
  if (fd < 0) return false;
  // Zeroed because F_OFD_GETLK requires l_pid to be 0.
  struct flock probe {};
  // A write lock conflicts with read and write locks alike, so the probe finds either.
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = byte;
  probe.l_len = 1;
  // The call takes no lock: it sets l_type to F_UNLCK when the lock could be had, and otherwise
  // describes the one in the way.
  bool locked = fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  close(fd);
  return locked;
}

// The byte's offset is the record number, low byte first: 0001 is 0 + 1 * 256 = 256, 0201 is 2 +
// 256 = 258, and 6400 is hexadecimal 64, or 100. The lock file's name is the upper-case file name
// between a dot and .lck, and a blank extension drops its dot too, as in .QUTIL.lck.
TEST(DiskRecordLocks, LocksTheRecordsByteOfALockFileBesideTheDataFile) {
  TempDrives drives;
  std::ofstream(drives.root() / "f" / "Qd2.Mas") << "x";  // the data file's own spelling does not matter
  struct Case {
    const char* name;
    const char* lock_file;
    long byte;
  } cases[] = {
      {"FQD2     MAS0100", "f/.QD2.MAS.lck", 1},
      {"FQD2     MAS0001", "f/.QD2.MAS.lck", 256},
      {"FQD2     MAS0201", "f/.QD2.MAS.lck", 258},
      {"CQDB1    MAS0100", "c/.QDB1.MAS.lck", 1},
      {"CTCALL   12 6400", "c/.TCALL.12.lck", 100},
      {"CQUTIL      0100", "c/.QUTIL.lck", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiskRecordLocks station(drives.files);
    station.Log(RecordLockKey::FromName(c.name));
    ASSERT_TRUE(station.LockAll(false));
    fs::path lock_file = drives.root() / c.lock_file;
    EXPECT_TRUE(ByteIsLocked(lock_file, c.byte));
    // Free neighbours on both sides show that the lock covers one byte and not a range.
    EXPECT_FALSE(ByteIsLocked(lock_file, c.byte - 1));
    EXPECT_FALSE(ByteIsLocked(lock_file, c.byte + 1));
    station.ClearAll();
    EXPECT_FALSE(ByteIsLocked(lock_file, c.byte));
  }
}

// A child process that is killed when the test leaves, whatever happens.
struct KilledOnExit {
  pid_t pid;
  // The kill has to come first: the child pauses for ever, and waitpid alone would not return.
  ~KilledOnExit() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

TEST(DiskRecordLocks, AKilledHolderLosesItsLock) {
  TempDrives drives;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child never leaves this block, so it neither runs on into the other tests nor destroys its
  // copy of drives, which would delete the tree under the parent.
  if (pid == 0) {
    DiskRecordLocks station(drives.files);
    station.Log(RecordLockKey::FromName(kRecord1));
    bool locked = station.LockAll(false);
    (void)!write(ready[1], locked ? "y" : "n", 1);
    for (;;) pause();
  }
  // Set up before the child's answer is checked, since a failed assertion returns from the test at
  // once.
  KilledOnExit holder{pid};
  char answer = 0;
  // This read blocks until the child has tried its lock, so the parent cannot get in first.
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'y');
  DiskRecordLocks station(drives.files);
  station.Log(RecordLockKey::FromName(kRecord1));
  EXPECT_FALSE(station.LockAll(false));
  kill(holder.pid, SIGKILL);
  // Once the child has been waited for, its descriptors are closed and the kernel has dropped its
  // lock; trying right after the kill could come too early.
  waitpid(holder.pid, nullptr, 0);
  EXPECT_TRUE(station.LockAll(false));
  close(ready[0]);
  close(ready[1]);
}

// The refusal comes while the name is being parsed or logged, before LockAll, and leaves nothing
// in the log. The first two cases use one name to check two parts of the same message.
TEST(DiskRecordLocks, RefusesLocksOfFilesItCannotUseNamingTheFault) {
  TempDrives drives;
  struct Case {
    const char* name;
    const char* expected;  // part of the message
  } cases[] = {
      {"GQD2     MAS0100", "missing/.QD2.MAS.lck"},  // the drive's directory does not exist
      {"GQD2     MAS0100", "must exist, and it and the lock file must be writable"},
      {"HQD2     MAS0100", "QOR_DRIVE_H"},  // unmapped drive
      {"FQ*2     MAS0100", "not allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiskRecordLocks station(drives.files);
    try {
      station.Log(RecordLockKey::FromName(c.name));
      ADD_FAILURE() << "logged";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
    EXPECT_EQ(station.Logged(), Names{});
  }
}

// Anyone of the shop's group may plant an entry where a lock file belongs.
TEST(DiskRecordLocks, RefusesALockFileThatIsNotARegularFileAndLeavesItsTargetAlone) {
  TempDrives drives;
  const fs::path lock_file = drives.root() / "f" / ".QD2.MAS.lck";
  const fs::path private_file = drives.root() / "private";
  struct Case {
    const char* kind;
    std::function<void()> plant;
  } cases[] = {
      {"symbolic link", [&] { fs::create_symlink(private_file, lock_file); }},
      {"dangling symbolic link", [&] { fs::create_symlink(drives.root() / "nowhere", lock_file); }},
      {"FIFO", [&] { ASSERT_EQ(mkfifo(lock_file.c_str(), 0660), 0); }},
      {"directory", [&] { fs::create_directory(lock_file); }},
  };
  // Each kind goes wrong in its own way if opened carelessly: a link leads to the private file, a
  // dangling one would have its target created, and a FIFO could block the test.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::ofstream(private_file) << "mine";
    // Owner-only, so that a change of mode made through the link would show in the check below.
    fs::permissions(private_file, fs::perms::owner_read | fs::perms::owner_write);
    c.plant();
    DiskRecordLocks station(drives.files);
    try {
      station.Log(RecordLockKey::FromName(kRecord1));
      ADD_FAILURE() << "logged";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(".QD2.MAS.lck"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("regular file"), std::string::npos) << e.what();
    }
    EXPECT_EQ(fs::status(private_file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(drives.root() / "nowhere"));
    // Removes a link itself and not its target, and clears the place for the next kind.
    fs::remove_all(lock_file);
    fs::remove(private_file);
  }
}

}  // namespace
}  // namespace qor::platform

namespace qor::platform {
namespace {

// Readers take shared locks and stations exclusive ones on the same byte. The last argument of
// TryHold is its patience; with 0 it answers without waiting for a holder.
TEST(DiskReaderLocks, AReaderAndAWritingStationKeepEachOtherOutAndReadersShare) {
  TempDrives drives;
  std::ofstream(drives.root() / "f" / "Qd2.Mas") << "x";
  DiskRecordLocks station(drives.files);
  station.Log(RecordLockKey::FromName(kRecord1));
  ASSERT_TRUE(station.LockAll(false));  // makes the lock file, as a station does

  DiskReaderLocks reader(drives.files);
  EXPECT_EQ(reader.TryHold("F:Qd2.Mas", 1, 0), ReaderLocks::Hold::kLockedOut);
  EXPECT_EQ(reader.TryHold("F:Qd2.Mas", 2, 0), ReaderLocks::Hold::kHeld) << "another record is free";
  station.ClearAll();
  EXPECT_EQ(reader.TryHold("F:Qd2.Mas", 1, 0), ReaderLocks::Hold::kHeld);
  DiskReaderLocks second_reader(drives.files);
  EXPECT_EQ(second_reader.TryHold("F:Qd2.Mas", 1, 0), ReaderLocks::Hold::kHeld) << "readers share";

  // Logged again because ClearAll emptied the log.
  station.Log(RecordLockKey::FromName(kRecord1));
  EXPECT_FALSE(station.LockAll(false)) << "a reader keeps a station's write lock out";
  reader.ReleaseAll();
  second_reader.ReleaseAll();
  // Both readers had to let go first: either one's shared lock is enough to keep the station out.
  EXPECT_TRUE(station.LockAll(false));
}

TEST(DiskReaderLocks, WaitsItsPatienceForAStationThatLetsGo) {
  TempDrives drives;
  std::ofstream(drives.root() / "f" / "Qd2.Mas") << "x";
  DiskRecordLocks station(drives.files);
  station.Log(RecordLockKey::FromName(kRecord1));
  ASSERT_TRUE(station.LockAll(false));
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    station.ClearAll();
  });
  DiskReaderLocks reader(drives.files);
  // The patience has to outlast the 100 milliseconds after which the other thread clears the
  // station.
  EXPECT_EQ(reader.TryHold("F:Qd2.Mas", 1, 5000), ReaderLocks::Hold::kHeld);
  // Joined before the station goes out of scope, as the thread uses it by reference.
  release.join();
}

TEST(DiskReaderLocks, MakesNoLockFileAndRefusesOneThatIsNotARegularFile) {
  TempDrives drives;
  std::ofstream(drives.root() / "f" / "Qd2.Mas") << "x";
  DiskReaderLocks reader(drives.files);
  EXPECT_EQ(reader.TryHold("F:Qd2.Mas", 1, 0), ReaderLocks::Hold::kNoLockFile);
  EXPECT_FALSE(fs::exists(drives.root() / "f" / ".QD2.MAS.lck"));
  // A station that locks the file from now on makes the lock file: the
  // reader, which looked before, meets its lock.
  DiskRecordLocks station(drives.files);
  station.Log(RecordLockKey::FromName(kRecord1));
  ASSERT_TRUE(station.LockAll(false));
  // The same reader now answers differently, so it does not hold on to its earlier finding that
  // there was no lock file.
  EXPECT_EQ(reader.TryHold("F:Qd2.Mas", 1, 0), ReaderLocks::Hold::kLockedOut);

  fs::create_symlink("/dev/null", drives.root() / "f" / ".QD4.MAS.lck");
  try {
    // An entry of the wrong kind is reported by an exception and not by a Hold value, so it cannot
    // be taken for a missing lock file.
    reader.TryHold("F:Qd4.Mas", 1, 0);
    ADD_FAILURE() << "a symbolic link was used";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("symbolic link"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace qor::platform
