/*
 * Runs stations and holds against real lock files in one process, which works because
 * open-file-description locks conflict between separate opens even there. Inner blocks end a hold
 * or a rewrite at a known point, before the station's next step.
 */
#include "platform/installation_locks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/record_locks.h"

namespace qor::platform {
namespace {

namespace fs = std::filesystem;

// An installation directory as drive C of a station on real lock files.
class InstallationLocksTest : public ::testing::Test {
 protected:
  InstallationLocksTest() { fs::create_directories(directory_); }
  ~InstallationLocksTest() override { fs::remove_all(directory_); }
  std::string directory() const { return directory_.string(); }

  // The process id keeps parallel runs apart. This member must stay above files, whose initializer
  // reads it.
  fs::path directory_ = fs::temp_directory_path() / ("qor-installation-locks-" + std::to_string(getpid()));
  DiskFileSystem files{'Z', {{'C', directory_.string()}}};
};

TEST_F(InstallationLocksTest, AnyLockAStationHoldsMakesTheDirectoryBusy) {
  DiskRecordLocks station(files);
  station.Log("CQD4     MAS0100");  // makes .QD4.MAS.lck, held by no one
  station.Log("CQD2     MAS0500");
  ASSERT_TRUE(station.LockAll(false));
  // Frees the first record, so that of the two lock files only the one for QD2.MAS is in use when
  // the hold is tried.
  station.ClearAll();
  station.Log("CQD2     MAS0500");
  ASSERT_TRUE(station.LockAll(false));
  {
    InstallationLocks hold(directory());
    EXPECT_EQ(hold.busy(), directory() + "/.QD2.MAS.lck");
  }
  // With the record lock gone, only the rewrite below can make the directory busy.
  station.ClearAll();
  {
    RewriteLock rewriting(directory(), "QD2.MAS", "C:QD2.MAS");
    InstallationLocks hold(directory());
    EXPECT_EQ(hold.busy(), directory() + "/.QD2.MAS.lck") << "a rewrite in progress";
  }
}

TEST_F(InstallationLocksTest, AnIdleDirectoryIsHeldUntilTheHoldEnds) {
  DiskRecordLocks station(files);
  station.Log("CQD2     MAS0100");
  ASSERT_TRUE(station.LockAll(false));
  // The lock file stays behind unlocked, which gives the hold something to take.
  station.ClearAll();
  {
    InstallationLocks hold(directory());
    EXPECT_EQ(hold.busy(), "");
    station.Log("CQD2     MAS0100");
    EXPECT_FALSE(station.LockAll(false)) << "no station locks a record while the hold lasts";
    // Succeeds because the hold tests the rewrite byte without locking it.
    RewriteLock own_rewrite(directory(), "QD2.MAS", "C:QD2.MAS");  // the holder's rewrites still go
    station.ClearAll();
  }
  station.Log("CQD2     MAS0100");
  EXPECT_TRUE(station.LockAll(false));
  // A directory that cannot be opened lists no lock files, so it counts as idle and raises no
  // error.
  EXPECT_EQ(InstallationLocks(fs::temp_directory_path().string() + "/qor-no-such-directory").busy(), "");
}

TEST_F(InstallationLocksTest, ALockFileThatIsALinkIsRefused) {
  // The target exists, so the refusal comes from the link itself and not from a missing file.
  fs::create_symlink("/etc/passwd", directory_ / ".QD2.MAS.lck");
  EXPECT_THROW(InstallationLocks{directory()}, Error);
}

}  // namespace
}  // namespace qor::platform
