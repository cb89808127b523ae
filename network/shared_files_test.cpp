/*
 * Checks name forms, lock names and station numbers on a FakeStation, then real locking on
 * DiskStations that share a temporary directory as drive F. Other stations are mostly child
 * processes started by SharedDisk::Spawn, which report through their exit status. Pipes tell one
 * side when the other has reached a step, and the counters written to the shared file show whether
 * reads and writes under a lock stayed in order.
 */
#include "network/shared_files.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "context/fake_station.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

platform::Settings OnDrive(char drive, int station = 0) {
  platform::Settings settings;
  settings.current_drive = drive;
  settings.station = station;
  return settings;
}

TEST(NormalisedFileName, PadsCutsAndUpperCasesTheNameOnTheCurrentDrive) {
  struct Case {
    const char* given;
    const char* normalised;
  } cases[] = {
      {"Qd1.Mas", "F:QD1     .MAS"},
      {"  Qd2.Mas  ", "F:QD2     .MAS"},
      {"c:qutil.exe", "C:QUTIL   .EXE"},
      {"ABCDE", "F:ABCDE   .   "},
      {"TCALL.", "F:TCALL   .   "},
      {"TCALL.12", "F:TCALL   .12 "},
      {"TOOLONGNAME.EXTN", "F:TOOLONGN.EXT"},
      {"AB", "F:AB      .   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    // Drive F is passed in here, so a result on C can only come from the drive in the given name.
    NormalisedName result = NormalisedFileName(c.given, 'F');
    EXPECT_EQ(result.name, c.normalised);
    EXPECT_EQ(result.fault, "");
  }
}

// Two different checks are met here. "  X  " is trimmed to one character and fails on length,
// while "F:" is long enough but leaves the name part blank. The second message shows the padded
// form, the first only the trimmed text.
TEST(NormalisedFileName, TooShortOrNamelessNamesAreFaults) {
  struct Case {
    const char* given;
    const char* fault;
  } cases[] = {
      {"X", "Bad Length FCB Passed In >X"},
      {"  X  ", "Bad Length FCB Passed In >X"},
      {"", "Bad Length FCB Passed In >"},
      {"F:", "Illegal FCB Passed In >F:        .   "},
      {".Mas", "Illegal FCB Passed In >F:        .MAS"},
      {"c: .Mas", "Illegal FCB Passed In >C:        .MAS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    NormalisedName result = NormalisedFileName(c.given, 'F');
    EXPECT_EQ(result.fault, c.fault);
    EXPECT_EQ(result.name, "");
  }
}

// The stop is the frame's to show (RunProgramOn): nothing is drawn here.
TEST(ClearSharedFile, ANameAtFaultStopsWithItsMessageAndDrawsNothing) {
  using Procedure = std::function<void(Context&, const char*)>;
  // Both functions check the name by the same route, so one table of faults must stop either of
  // them with the same message.
  const Procedure procedures[] = {
      [](Context& ctx, const char* name) { ClearSharedFile(ctx, name); },
      [](Context& ctx, const char* name) { SetSharedFileAttributes(ctx, "SNNN", name); },
  };
  const char* faults[][2] = {
      {"X", "Bad Length FCB Passed In >X"},
      {"F:", "Illegal FCB Passed In >F:        .   "},
  };
  for (const Procedure& procedure : procedures) {
    for (auto [name, message] : faults) {
      SCOPED_TRACE(name);
      FakeStation station(OnDrive('F'));
      const platform::CellBuffer before = station.context.screen;
      try {
        procedure(station.context, name);
        ADD_FAILURE() << "did not stop";
      } catch (const FileNameStop& stop) {
        EXPECT_EQ(std::string(stop.what()), message);
      }
      EXPECT_EQ(station.context.screen, before);
      EXPECT_EQ(station.terminal.presents, 0);
    }
  }
}

TEST(LogRecordLock, LogsOneNamePerRecordWhateverTheSpelling) {
  FakeStation station(OnDrive('F'));
  Context& ctx = station.context;
  LogRecordLock(ctx, "Qd2.Mas", 1);
  LogRecordLock(ctx, "f:QD2.MAS", 1);
  LogRecordLock(ctx, "C:QdP1.Mas", 258);
  // The suffix is the record number in four hex digits, low byte first: 258 is 0x0102 and gives
  // 0201, 1 gives 0100. The two spellings of QD2 on drive F fold into one entry, and the name on C
  // comes first although it was logged last.
  EXPECT_EQ(station.locks.Logged(), (Names{"CQDP1    MAS0201", "FQD2     MAS0100"}));
  EXPECT_EQ(LockLoggedRecords(ctx, 0), 0);
  ClearRecordLocks(ctx);
  EXPECT_EQ(station.locks.Logged(), Names{});
}

// The save lock of record 1 and record 1's own lock are two locks: a job
// that holds record 1 for long leaves the save lock free.
TEST(LogRecordOneSaveLock, IsALockOfItsOwnThatNamesNoRecord) {
  // One table behind both stations lets each see the locks of the other; without it the saver
  // would succeed whatever it asked for.
  platform::LockTable table;
  FakeStation job({}, &table);
  FakeStation saver({}, &table);
  LogRecordLock(job.context, "Qd2.Mas", 1);
  ASSERT_EQ(LockLoggedRecords(job.context, 0), 0);
  LogRecordOneSaveLock(saver.context, "Qd2.Mas");
  // The suffix 0000 would belong to record 0, which LogRecordLock refuses, so this lock cannot
  // collide with that of a real record.
  EXPECT_EQ(saver.locks.Logged(), Names{"CQD2     MAS0000"});
  EXPECT_EQ(LockLoggedRecords(saver.context, 0), 0);
}

// Four hex digits reach 65535 (FFFF); 65536 would need a fifth. Record 0 is refused too, as its
// digits are those of the save lock.
TEST(LogRecordLock, RefusesRecordsFourDigitsCannotNameAndBadFileNames) {
  struct Case {
    const char* file;
    long record;
    const char* expected;  // part of the message
  } cases[] = {
      {"QdP1.Mas", 0, "QdP1.Mas: record 0 cannot be locked"},
      {"QdP1.Mas", 65536, "QdP1.Mas: record 65536 cannot be locked"},
      {"C:\\QdP1.Mas", 1, "a path is not allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    FakeStation station;
    try {
      LogRecordLock(station.context, c.file, c.record);
      ADD_FAILURE() << "logged";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
    // A refused name must leave no entry behind, or a later LockLoggedRecords would try to take
    // it.
    EXPECT_EQ(station.locks.Logged(), Names{});
  }
}

TEST(GetStationNumber, GivesTheStationOfTheSettingsConnectionAndNoneWithoutNetwork) {
  struct Case {
    int connection;
    int station;  // 0: none
  } cases[] = {{0, 0}, {3, 3}, {12, 12}, {250, 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connection);
    FakeStation station(OnDrive('C', c.connection));
    const std::optional<StationNumber> number = GetStationNumber(station.context);
    EXPECT_EQ(number ? number->number : 0, c.station);
  }
}

// A station with real files and locks: drive F is a temporary directory.
constexpr const char* kCounters = "F:QdS1.Mas";
constexpr int kCounterLength = 4;

std::uint32_t Counter(platform::RandomFile& file, long record) {
  std::string bytes = file.Read(record);
  std::uint32_t value = 0;
  // The lowest byte is stored first, so the loop runs from the last byte down: 02 01 00 00 gives 1
  // << 8 | 2 = 258. The cast to unsigned char keeps bytes from 80 hex up from being sign-extended
  // over the higher bits.
  for (int i = kCounterLength - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

void SetCounter(platform::RandomFile& file, long record, std::uint32_t value) {
  std::string bytes(kCounterLength, '\0');
  // The cast keeps only the low byte of each shifted value, so 258 is stored as 02 01 00 00, the
  // order Counter reads.
  for (int i = 0; i < kCounterLength; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
  file.Write(record, bytes);
}

// One byte messages between the test and its child stations.
class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe(ends_), 0); }
  ~Pipe() {
    CloseWriting();
    close(ends_[0]);
  }
  void Send(char c) { EXPECT_EQ(write(ends_[1], &c, 1), 1); }
  // The next byte, or 0 at the end of the pipe.
  char Receive() {
    char c = 0;
    // End of file comes only when every copy of the writing end is closed, including those that
    // forked children inherited.
    return read(ends_[0], &c, 1) == 1 ? c : 0;
  }
  bool Waiting(int milliseconds) {
    pollfd readable{ends_[0], POLLIN, 0};
    return poll(&readable, 1, milliseconds) == 0;
  }
  void CloseWriting() {
    if (ends_[1] >= 0) close(ends_[1]);
    // Marks the end as closed, so that the destructor does not close the same number again after
    // it may have been given to another descriptor.
    ends_[1] = -1;
  }

 private:
  int ends_[2] = {-1, -1};
};

// Gives each test its own drive F and keeps the children it has started. Those not yet collected
// by ExitStatus are killed and reaped in TearDown before the directory goes, so a test that stops
// at a failed ASSERT leaves no station running.
class SharedDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's directory.
    drive_f_ = fs::temp_directory_path() / ("qor-shared-" + std::to_string(getpid()));
    fs::create_directories(drive_f_);
    alarm(60);  // a station that waits when it must not fails the test instead of hanging it
  }
  void TearDown() override {
    alarm(0);
    for (pid_t child : children_) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    fs::remove_all(drive_f_);
  }

  // Runs the body as a station of its own in a child process; its exit
  // status is what the body returns (9 when it throws).
  pid_t Spawn(const std::function<int(Context&)>& body) {
    pid_t pid = fork();
    if (pid == 0) {
      int status = 9;
      try {
        DiskStation station(drive_f_.string());
        status = body(station.context);
      } catch (...) {
      }
      // _exit ends the child without the exit handlers and buffered output it copied from the test
      // program. The station has already been destroyed at the end of the try block.
      _exit(status);
    }
    children_.push_back(pid);
    return pid;
  }

  int ExitStatus(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A reaped pid may be reused by the system, so TearDown must no longer signal it.
    std::erase(children_, pid);
    // A child ended by a signal gives -1, which no body's expected status matches.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // With WNOHANG, waitpid returns 0 at once while the child is still running and its pid when it
  // has ended.
  bool Running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

  fs::path drive_f_;
  std::vector<pid_t> children_;
};

TEST_F(SharedDisk, NoWaitAnswersAtOnceWhileAnotherStationHoldsTheRecord) {
  Pipe locked, finish;
  pid_t holder = Spawn([&](Context& ctx) {
    LogRecordLock(ctx, kCounters, 1);
    if (LockLoggedRecords(ctx, 0) != 0) return 1;
    locked.Send('L');
    // Keeps the record locked until the test has made its attempts and sends a byte.
    finish.Receive();
    ClearRecordLocks(ctx);
    return 0;
  });
  ASSERT_EQ(locked.Receive(), 'L');

  DiskStation loser(drive_f_.string());
  LogRecordLock(loser.context, kCounters, 1);
  EXPECT_EQ(LockLoggedRecords(loser.context, 0), 1);
  // A failed attempt leaves its record logged. Without this call the next LockLoggedRecords would
  // ask for record 1 again and fail with the free ones.
  ClearRecordLocks(loser.context);
  EXPECT_EQ(loser.locks.Logged(), Names{});

  LogRecordLock(loser.context, kCounters, 2);
  LogRecordLock(loser.context, "F:QdS2.Mas", 1);
  EXPECT_EQ(LockLoggedRecords(loser.context, 0), 0) << "other records and files are free";
  ClearRecordLocks(loser.context);

  finish.Send('Q');
  // Waiting for the exit makes sure the holder has cleared its lock before record 1 is tried
  // again.
  EXPECT_EQ(ExitStatus(holder), 0);
  LogRecordLock(loser.context, kCounters, 1);
  EXPECT_EQ(LockLoggedRecords(loser.context, 0), 0);
}

TEST_F(SharedDisk, WaitingStationProceedsOnceTheHolderClears) {
  DiskStation holder(drive_f_.string());
  auto file = holder.files.OpenRandom(kCounters, kCounterLength, platform::Access::kReadWrite);
  LogRecordLock(holder.context, kCounters, 1);
  ASSERT_EQ(LockLoggedRecords(holder.context, 0), 0);

  Pipe started;
  pid_t waiter = Spawn([&](Context& ctx) {
    auto file = ctx.services.files.OpenRandom(kCounters, kCounterLength, platform::Access::kReadWrite);
    // Sent before the lock is asked for; sent after it, the byte would not come while the test
    // holds the record, and the test would wait for it in vain.
    started.Send('S');
    LogRecordLock(ctx, kCounters, 1);
    LockLoggedRecords(ctx, 1);
    std::uint32_t seen = Counter(*file, 1);
    SetCounter(*file, 1, seen + 1);
    ClearRecordLocks(ctx);
    return seen == 1 ? 0 : 2;
  });
  ASSERT_EQ(started.Receive(), 'S');
  // Gives the waiter time to reach the lock, so that still running afterwards means it is blocked
  // there.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(Running(waiter)) << "the waiter went ahead of the holder";
  // Must come before the clear: the waiter returns 0 only if it reads this 1, and its own update
  // then makes the 2 expected below.
  SetCounter(*file, 1, 1);
  ClearRecordLocks(holder.context);
  EXPECT_EQ(ExitStatus(waiter), 0) << "the waiter must read what the holder wrote";
  EXPECT_EQ(Counter(*file, 1), 2u);
}

// POSIX fcntl locks belong to the process and would not by themselves keep these two stations
// apart, so this case is tested beside those with child processes.
TEST_F(SharedDisk, TwoStationsInOneProcessExcludeEachOther) {
  DiskStation first(drive_f_.string()), second(drive_f_.string());
  LogRecordLock(first.context, kCounters, 1);
  ASSERT_EQ(LockLoggedRecords(first.context, 0), 0);
  LogRecordLock(second.context, kCounters, 1);
  EXPECT_EQ(LockLoggedRecords(second.context, 0), 1);
  ClearRecordLocks(first.context);
  // Nothing is logged again here: the entry from the refused attempt is still there and is now
  // granted.
  EXPECT_EQ(LockLoggedRecords(second.context, 0), 0);
}

TEST_F(SharedDisk, TwentyStationsUpdatingTheSameRecordsLoseNoUpdate) {
  constexpr int kStations = 20, kRecords = 100, kRounds = 10;
  Pipe start;
  std::vector<pid_t> stations;
  for (int s = 0; s < kStations; ++s) {
    stations.push_back(Spawn([&](Context& ctx) {
      auto file = ctx.services.files.OpenRandom(kCounters, kCounterLength, platform::Access::kReadWrite);
      UpdateSharedFileSize(*file);
      // The child holds its own copy of the writing end and would otherwise wait on itself. As
      // each child closes its copy only after opening the file, none starts before all are ready.
      start.CloseWriting();
      start.Receive();  // every station starts when the test closes the pipe
      for (int round = 0; round < kRounds; ++round) {
        for (long record = 1; record <= kRecords; ++record) {
          LogRecordLock(ctx, kCounters, record);
          LockLoggedRecords(ctx, 1);
          // Reading and writing back must both lie within the lock. If two stations both read 5,
          // both would write 6 and one update would be lost.
          SetCounter(*file, record, Counter(*file, record) + 1);
          ClearRecordLocks(ctx);
        }
      }
      return 0;
    }));
  }
  start.CloseWriting();
  for (pid_t station : stations) EXPECT_EQ(ExitStatus(station), 0);
  DiskStation reader(drive_f_.string());
  auto file = reader.files.OpenRandom(kCounters, kCounterLength, platform::Access::kRead);
  // Each station adds 1 to each record once a round, so 20 stations and 10 rounds must leave 200.
  for (long record = 1; record <= kRecords; ++record)
    EXPECT_EQ(Counter(*file, record), std::uint32_t{kStations * kRounds}) << "record " << record;
}

TEST_F(SharedDisk, SharedAttributesGiveTheFileToTheGroup) {
  fs::path data = drive_f_ / "QdB1.MAS";
  std::ofstream(data) << "x";
  // Starts with owner rights only, so any group right found later was given by the calls under
  // test.
  fs::permissions(data, fs::perms::owner_read | fs::perms::owner_write);
  DiskStation station(drive_f_.string());
  SetSharedFileAttributes(station.context, "NNNN", "F:QdB1.Mas");
  EXPECT_EQ(fs::status(data).permissions() & fs::perms::group_write, fs::perms::none);
  SetSharedFileAttributes(station.context, "SNNN", "F:QdB1.Mas");
  EXPECT_NE(fs::status(data).permissions() & fs::perms::group_write, fs::perms::none);
  EXPECT_NE(fs::status(data).permissions() & fs::perms::group_read, fs::perms::none);

  // Both names are long enough and have a name part, so they pass NormalisedFileName and are
  // refused by a later step, with Error.
  for (const char* bad : {"G:QdB1.Mas", "F:Qd*1.Mas"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(SetSharedFileAttributes(station.context, "SNNN", bad), Error);
  }
  EXPECT_THROW(ClearSharedFile(station.context, "F:Qd*1.Mas"), Error);
}

}  // namespace
}  // namespace qor
