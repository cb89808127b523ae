#pragma once
// Which programs run in an installation, through one lock file of its
// directory, ".QOR-IN-USE.lck" (its name part is longer than a DOS name,
// so it is no data file's lock file), whose bytes mean:
//  - byte 0: every running program holds a read lock on it for its whole
//    run; a restore holds it as a write lock, so that it never writes
//    under a running program and no program starts while it writes;
//  - byte s (1 to 250): held, as a write lock, by the program that runs as
//    station s: a second program on that station is refused meanwhile;
//  - bytes 1000 on: each running program holds one, so that a restore can
//    say how many programs it waits for.
// The locks are open-file-description locks of one description, which a
// program passes on to the program it hands over to (the description
// stays open across exec; QOR_IN_USE_FD names it), so that the
// installation is never free between the two. The kernel frees them when
// the last program ends or dies.
//
// And whether any station works in an installation directory, seen through
// the lock files of its data files (record_locks.h): a station holds a
// lock for as long as it works on a record or rewrites a file, and the
// kernel frees the locks of one that dies.

#include <chrono>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/station.h"

namespace qor::platform {


inline constexpr const char* kInUseLockFile = ".QOR-IN-USE.lck";

// What a program holds in its installation while it runs.
class InstallationHold {
 public:
  virtual ~InstallationHold() = default;
  // Holds the installation as one of its programs, first finishing a
  // restore that was cut short there. False when a restore keeps it
  // longer than the patience. Error when the lock file cannot be used or
  // the restore cannot be finished.
  virtual bool Enter() = 0;
  // Holds the station (1 to 250), letting go of one held before; false
  // when another program runs as that station.
  virtual bool HoldStation(StationNumber station) = 0;
};

// For tests: an installation no other program uses.
class FreeInstallation : public InstallationHold {
 public:
  bool Enter() override { return true; }
  bool HoldStation(StationNumber) override { return true; }
};

class InstallationUse : public InstallationHold {
 public:
  // The installation in `directory`. Takes over the description that the
  // program which started this one passed on, when it names that
  // directory's lock file; holds nothing else yet.
  explicit InstallationUse(std::string directory,
                           std::chrono::milliseconds restore_patience = std::chrono::seconds(5));
  ~InstallationUse() override;
  InstallationUse(const InstallationUse&) = delete;
  InstallationUse& operator=(const InstallationUse&) = delete;

  bool Enter() override;
  bool HoldStation(StationNumber station) override;
  // Right before this program is replaced by another (exec): what it holds
  // stays held in the other. KeepBack when the replacement failed.
  void PassOn();
  void KeepBack();

 private:
  std::string directory_;
  std::chrono::milliseconds restore_patience_;
  int fd_ = -1;
};

// What runs in an installation, seen from outside (a restore, a backup,
// the data checker); makes nothing, for without the lock file no program
// has ever run there.
struct InstallationActivity {
  int programs = 0;        // programs running there
  bool restoring = false;  // a restore holds it
};
InstallationActivity ActivityIn(const std::string& directory);

// A reader's share of the installation (a backup, the data checker):
// byte 0 as a read lock while it lives, so that no restore replaces the
// files it reads. Opens the lock file for reading only, when it is there.
class InstallationReading {
 public:
  explicit InstallationReading(const std::string& directory);
  ~InstallationReading();
  InstallationReading(const InstallationReading&) = delete;
  InstallationReading& operator=(const InstallationReading&) = delete;
  // A restore holds the installation: nothing is held.
  bool restoring() const { return restoring_; }

 private:
  int fd_ = -1;
  bool restoring_ = false;
};

// A restore's hold: byte 0 as a write lock while it lives, when no program
// runs and no backup or check reads. Makes the lock file when missing.
class InstallationAlone {
 public:
  explicit InstallationAlone(const std::string& directory);
  ~InstallationAlone();
  InstallationAlone(const InstallationAlone&) = delete;
  InstallationAlone& operator=(const InstallationAlone&) = delete;
  bool held() const { return held_; }
  // When not held: the programs that run there (0: a backup or check reads).
  int programs() const { return programs_; }

 private:
  int fd_ = -1;
  bool held_ = false;
  int programs_ = 0;
};



// Takes every record byte (0 to 65535) of every lock file in the
// directory, without waiting, and holds them while it lives, so that no
// station locks a record there meanwhile. The rewrite byte is only looked
// at: a rewrite in progress makes the directory busy too, but the holder's
// own rewrites may take it. Error when a lock file is not a regular file.
class InstallationLocks {
 public:
  explicit InstallationLocks(const std::string& directory);
  ~InstallationLocks();
  InstallationLocks(const InstallationLocks&) = delete;
  InstallationLocks& operator=(const InstallationLocks&) = delete;

  // The lock file in which another process holds a lock; empty when every
  // lock file of the directory is held here.
  const std::string& busy() const { return busy_; }

 private:
  void Release();
  std::vector<int> held_;
  std::string busy_;
};

}  // namespace qor::platform
