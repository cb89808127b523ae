/*
 * Plays stations, programs, restores and backups against each other on real lock files, in a
 * temporary directory named by process id and removed after each test. Apart from the exec test,
 * which forks, the parties are objects of one process. The first fixture sets record and rewrite
 * locks against InstallationLocks, the second sets InstallationUse against restores, readers and
 * the hand-over through QOR_IN_USE_FD. Locks end with the object that holds them, so block ends
 * and reset() calls are what order the events.
 */
#include "platform/installation_locks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/files.h"
#include "platform/record_locks.h"
#include "platform/replace_together.h"

namespace qor::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// An installation directory as drive C of a station on real lock files.
class InstallationLocksTest : public ::testing::Test {
 protected:
  InstallationLocksTest() { fs::create_directories(directory_); }
  ~InstallationLocksTest() override { fs::remove_all(directory_); }
  std::string directory() const { return directory_.string(); }

  fs::path directory_ = fs::temp_directory_path() / ("qor-installation-locks-" + std::to_string(getpid()));
  // Must stay below directory_, which its initializer reads: members are built in the order of
  // their declaration.
  DiskFileSystem files{'Z', {{'C', directory_.string()}}};
};

TEST_F(InstallationLocksTest, AnyLockAStationHoldsMakesTheDirectoryBusy) {
  DiskRecordLocks station(files);
  station.Log(RecordLockKey::FromName("CQD4     MAS0100"));  // makes .QD4.MAS.lck, held by no one
  station.Log(RecordLockKey::FromName("CQD2     MAS0500"));
  ASSERT_TRUE(station.LockAll(false));
  station.ClearAll();
  // Only QD2.MAS is locked this time, so busy() has to pass over the idle lock file of QD4.MAS and
  // name this one.
  station.Log(RecordLockKey::FromName("CQD2     MAS0500"));
  ASSERT_TRUE(station.LockAll(false));
  {
    InstallationLocks hold(directory());
    EXPECT_EQ(hold.busy(), directory() + "/.QD2.MAS.lck");
  }
  // Drops the record lock, so that in the next block the rewrite alone makes the directory busy.
  station.ClearAll();
  {
    RewriteLock rewriting(directory(), "QD2.MAS", "C:QD2.MAS");
    InstallationLocks hold(directory());
    EXPECT_EQ(hold.busy(), directory() + "/.QD2.MAS.lck") << "a rewrite in progress";
  }
}

TEST_F(InstallationLocksTest, AnIdleDirectoryIsHeldUntilTheHoldEnds) {
  DiskRecordLocks station(files);
  // Locked and let go once so that a lock file exists: the hold takes the bytes of the lock files
  // it finds.
  station.Log(RecordLockKey::FromName("CQD2     MAS0100"));
  ASSERT_TRUE(station.LockAll(false));
  station.ClearAll();
  {
    InstallationLocks hold(directory());
    EXPECT_EQ(hold.busy(), "");
    station.Log(RecordLockKey::FromName("CQD2     MAS0100"));
    EXPECT_FALSE(station.LockAll(false)) << "no station locks a record while the hold lasts";
    RewriteLock own_rewrite(directory(), "QD2.MAS", "C:QD2.MAS");  // the holder's rewrites still go
    station.ClearAll();
  }
  station.Log(RecordLockKey::FromName("CQD2     MAS0100"));
  EXPECT_TRUE(station.LockAll(false));
  // A missing directory has no lock files, so this is an empty busy() and not an Error.
  EXPECT_EQ(InstallationLocks(fs::temp_directory_path().string() + "/qor-no-such-directory").busy(), "");
}

TEST_F(InstallationLocksTest, ALockFileThatIsALinkIsRefused) {
  // The link leads to a regular file, so a check that followed it would accept it.
  fs::create_symlink("/etc/passwd", directory_ / ".QD2.MAS.lck");
  EXPECT_THROW(InstallationLocks{directory()}, Error);
}

// Each InstallationUse opens a description of its own: in one process they
// are as many programs.
class InstallationUseTest : public ::testing::Test {
 protected:
  InstallationUseTest() { fs::create_directories(directory_); }
  ~InstallationUseTest() override {
    // The environment belongs to the whole process: a setting left behind would reach the next
    // test's programs.
    unsetenv("QOR_IN_USE_FD");
    fs::remove_all(directory_);
  }
  std::string directory() const { return directory_.string(); }
  // Starts a program that runs until the pointer is reset or dropped; station 0 takes none, as
  // stations begin at 1. The checks are EXPECT because ASSERT returns without a value, which does
  // not compile in a function that returns a pointer.
  std::unique_ptr<InstallationUse> Program(int station = 0) {
    auto program = std::make_unique<InstallationUse>(directory(), 100ms);
    EXPECT_TRUE(program->Enter());
    if (station > 0) {
      EXPECT_TRUE(program->HoldStation(StationNumber{station})) << "station " << station;
    }
    return program;
  }
  std::string Read(const char* name) {
    std::ifstream in(directory_ / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path directory_ = fs::temp_directory_path() / ("qor-installation-use-" + std::to_string(getpid()));
};

TEST_F(InstallationUseTest, ARestoreIsKeptOutWhileAnyProgramRunsAndKnowsHowMany) {
  EXPECT_EQ(ActivityIn(directory()).programs, 0) << "no lock file: nothing ever ran";
  EXPECT_FALSE(fs::exists(directory_ / kInUseLockFile)) << "looking makes nothing";
  auto first = Program(1);
  auto second = Program(2);
  EXPECT_EQ(ActivityIn(directory()).programs, 2);
  {
    InstallationAlone restore(directory());
    EXPECT_FALSE(restore.held());
    EXPECT_EQ(restore.programs(), 2);
  }
  first.reset();
  second.reset();
  EXPECT_EQ(ActivityIn(directory()).programs, 0) << "an ended program holds nothing";
  InstallationAlone restore(directory());
  EXPECT_TRUE(restore.held());
  EXPECT_TRUE(ActivityIn(directory()).restoring);
  InstallationUse during(directory(), 100ms);
  EXPECT_FALSE(during.Enter()) << "no program starts while a restore writes";
  InstallationReading backup(directory());
  EXPECT_TRUE(backup.restoring());
}

TEST_F(InstallationUseTest, ABackupOrCheckThatReadsKeepsARestoreOutButCountsAsNoProgram) {
  // A reader never makes the lock file; without one the backup would hold nothing and the restore
  // would get in.
  Program().reset();  // makes the lock file
  InstallationReading backup(directory());
  EXPECT_FALSE(backup.restoring());
  InstallationAlone restore(directory());
  EXPECT_FALSE(restore.held());
  EXPECT_EQ(restore.programs(), 0);
}

TEST_F(InstallationUseTest, OneProgramAtATimePerStation) {
  auto first = Program(2);
  InstallationUse second(directory(), 100ms);
  ASSERT_TRUE(second.Enter());
  EXPECT_FALSE(second.HoldStation(StationNumber{2}));
  EXPECT_TRUE(second.HoldStation(StationNumber{3}));
  first.reset();
  EXPECT_TRUE(second.HoldStation(StationNumber{2})) << "free once the first has ended";
  // The check is the EXPECT on HoldStation inside Program.
  auto third = Program(3);  // the second let go of station 3 when it took 2
}

// The description a program passes on is the one the next program keeps:
// its station and its share of the installation never come free between.
TEST_F(InstallationUseTest, WhatAProgramHoldsPassesToTheProgramThatReplacesIt) {
  auto menu = Program(4);
  menu->PassOn();
  const char* named = std::getenv("QOR_IN_USE_FD");
  ASSERT_NE(named, nullptr);
  // The next program's copy of the description, as exec would leave it.
  setenv("QOR_IN_USE_FD", std::to_string(dup(std::atoi(named))).c_str(), 1);
  InstallationUse next(directory(), 100ms);
  EXPECT_EQ(std::getenv("QOR_IN_USE_FD"), nullptr) << "no command the program starts sees it";
  // Closes one descriptor only. The locks belong to the description, which the copy in `next`
  // keeps open, so station 4 stays held.
  menu.reset();
  InstallationUse other(directory(), 100ms);
  ASSERT_TRUE(other.Enter());
  EXPECT_FALSE(other.HoldStation(StationNumber{4})) << "held through the hand-over";
  ASSERT_TRUE(next.Enter());
  EXPECT_TRUE(next.HoldStation(StationNumber{4})) << "the next program's own";
  // One for the hand-over and one for `other`; a second program byte taken by `next` would make it
  // 3.
  EXPECT_EQ(ActivityIn(directory()).programs, 2) << "the hand-over counts as one program";
}

TEST_F(InstallationUseTest, ASettingThatNamesAnotherFileIsNotTakenOver) {
  // Makes the lock file, which the read-only open below does not create.
  Program().reset();
  const int other_file = open((directory_ / "Qd2.Mas").c_str(), O_RDWR | O_CREAT, 0600);
  const int read_only = open((directory_ / kInUseLockFile).c_str(), O_RDONLY);
  // In turn: a descriptor of another file, one of the lock file that cannot carry a write lock
  // because it is open for reading only, text that is no number, and a number with no open
  // descriptor behind it.
  for (const std::string& named : {std::to_string(other_file), std::to_string(read_only), std::string("x"),
                                   std::string("999999")}) {
    setenv("QOR_IN_USE_FD", named.c_str(), 1);
    auto program = Program(5);
    EXPECT_EQ(ActivityIn(directory()).programs, 1) << named;
  }
  close(other_file);
  close(read_only);
}

// A real exec: the locks stay with the process that replaced the program.
TEST_F(InstallationUseTest, TheLocksOutliveExec) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstallationUse program(directory(), 100ms);
    // The child leaves by _exit, since returning would run the fixture's destructor and remove the
    // directory the parent still uses. Status 2 means the locks were refused, 3 that exec failed.
    if (!program.Enter() || !program.HoldStation(StationNumber{6})) _exit(2);
    program.PassOn();
    execlp("sleep", "sleep", "1", static_cast<char*>(nullptr));
    _exit(3);
  }
  const auto give_up = std::chrono::steady_clock::now() + 5s;
  // Waits for the child to appear as a running program; the limit of 5 s keeps a child that failed
  // early from hanging the test.
  while (ActivityIn(directory()).programs == 0 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(10ms);
  InstallationUse other(directory(), 100ms);
  ASSERT_TRUE(other.Enter());
  EXPECT_FALSE(other.HoldStation(StationNumber{6})) << "sleep, which replaced the program, holds station 6";
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(other.HoldStation(StationNumber{6})) << "free once it ended";
}

// A restore killed after its journal: the first program in finishes it
// before it reads anything.
TEST_F(InstallationUseTest, AProgramStartFinishesARestoreThatWasCutShort) {
  std::ofstream(directory_ / "Qd1.Mas") << "old table";
  std::ofstream(directory_ / "QJOURNAL.3") << "old journal";
  struct Killed {};
  int steps = 0;
  try {
    // An entry with {} for its content is a file to be removed. The callback runs at each step,
    // and throwing from it at the sixth breaks the replacement off.
    ReplaceTogether(directory(), {{"Qd1.Mas", "new table"}, {"Qd2.Mas", "new stations"}, {"QJOURNAL.3", {}}},
                    [&] {
                      if (++steps == 6) throw Killed{};  // the first rename
                    });
  } catch (const Killed&) {
  }
  ASSERT_EQ(ReplacementLeftIn(directory()), LeftReplacement::kDecided);
  // Nothing is in place yet, which proves that the new contents seen below come from the program's
  // start.
  EXPECT_EQ(Read("Qd1.Mas"), "old table");
  Program().reset();
  EXPECT_EQ(ReplacementLeftIn(directory()), LeftReplacement::kNone);
  EXPECT_EQ(Read("Qd1.Mas"), "new table");
  EXPECT_EQ(Read("Qd2.Mas"), "new stations");
  EXPECT_FALSE(fs::exists(directory_ / "QJOURNAL.3"));
}

}  // namespace
}  // namespace qor::platform
