#pragma once
// The station's logical record locks: a set of logged record locks
// (RecordLockKey, named as every program of the installation names them)
// that the station locks all together and clears all together. On disk the
// lock of record r of file F is a write lock on byte r of the lock file
// ".NAME.EXT.lck" in F's directory, so it does not depend on F itself
// (which may be replaced by rename).

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "platform/files.h"
#include "platform/record_lock_key.h"

namespace qor::platform {

// The byte of a lock file that every whole-file rewrite of its data file
// holds: one past the highest 16-bit record number, so no record lock
// meets it.
inline constexpr long kRewriteLockByte = 65536;

// The lock file ".NAME.EXT.lck" of the data file `data_file` ("F:QD2.MAS"),
// whose upper-case name is `file_name`, in `directory`: opened for
// locking, made when missing, writable for every station's user. Anything
// else in its place (a symbolic link, a FIFO) is refused with an Error
// naming it, and left alone.
struct LockFile {
  int fd;
  std::string path;
};
LockFile OpenLockFile(const std::string& directory, const std::string& file_name, const std::string& data_file);

// Holds the rewrite byte of a data file's lock file while it lives; waits
// first while another station rewrites the same file.
class RewriteLock {
 public:
  RewriteLock(const std::string& directory, const std::string& file_name, const std::string& data_file);
  ~RewriteLock();  // closing the description drops its lock
  RewriteLock(const RewriteLock&) = delete;
  RewriteLock& operator=(const RewriteLock&) = delete;

 private:
  int fd_;
};

class RecordLocks {
 public:
  virtual ~RecordLocks() = default;
  // Adds the lock to the log; nothing is locked yet. Error when its lock
  // file cannot be opened.
  virtual void Log(const RecordLockKey& key) = 0;
  // Locks every logged name. Without waiting: all of them, or none and
  // false at once when another station holds any. Waiting: returns true
  // when all are held; a failure other than another station's lock throws
  // Error rather than letting the caller work unguarded.
  virtual bool LockAll(bool wait) = 0;
  // Unlocks and forgets every logged name.
  virtual void ClearAll() = 0;
  // The names of the locks logged and not yet cleared, in lock order.
  virtual std::vector<std::string> Logged() const = 0;
};

// Open-file-description locks on lock files beside the data files. Each
// instance is one station: two instances exclude each other even inside
// one process, and the kernel frees a station's locks when it dies. A
// forked child shares its parent's descriptions, so it must make its own
// instance rather than use the parent's.
class DiskRecordLocks : public RecordLocks {
 public:
  // The drives are the file system's: a lock file sits in the directory
  // where `files` keeps the locked file.
  explicit DiskRecordLocks(FileSystem& files) : files_(files) {}
  ~DiskRecordLocks() override;
  DiskRecordLocks(const DiskRecordLocks&) = delete;
  DiskRecordLocks& operator=(const DiskRecordLocks&) = delete;

  void Log(const RecordLockKey& key) override;
  bool LockAll(bool wait) override;
  void ClearAll() override;
  std::vector<std::string> Logged() const override;

 private:
  struct Place {
    int fd;
    long byte;
    std::string lock_file;
    bool held = false;
  };
  Place Locate(const RecordLockKey& key);
  bool Lock(Place& place, bool wait);
  void Unlock(Place& place);

  FileSystem& files_;
  std::map<std::string, std::pair<int, std::string>> lock_files_;  // by data file "F:QD2.MAS": fd, path; kept open
  std::map<std::string, Place> logged_;  // by lock name; ordered, so all stations lock in one order
};

// A reader's share of the stations' record locks, for a program that only
// reads (the data checker, a backup): a read lock on the byte of record r
// of a data file's lock file keeps out every station's write lock of that
// record, and is kept out by one, while other readers share it. The lock
// file is opened for reading only and never made: a data file without one
// has never been locked or rewritten by any station, and is read as it is.
class ReaderLocks {
 public:
  enum class Hold { kHeld, kNoLockFile, kLockedOut };
  virtual ~ReaderLocks() = default;
  // Takes the read lock of the record of the data file (a DOS name), trying
  // again for up to `patience_ms` while a station holds it. Error when the
  // lock file is anything but a regular file, or cannot be read.
  virtual Hold TryHold(std::string_view data_file, long record, int patience_ms) = 0;
  // Takes the read locks of records `first` to `first + count - 1` of the
  // data file all at once, or none of them: kLockedOut at once, without
  // waiting, when a station holds any of them. Errors as TryHold.
  virtual Hold TryHoldRecords(std::string_view data_file, long first, long count) = 0;
  // Drops every read lock taken.
  virtual void ReleaseAll() = 0;
};

class DiskReaderLocks : public ReaderLocks {
 public:
  explicit DiskReaderLocks(FileSystem& files) : files_(files) {}
  ~DiskReaderLocks() override;
  DiskReaderLocks(const DiskReaderLocks&) = delete;
  DiskReaderLocks& operator=(const DiskReaderLocks&) = delete;
  Hold TryHold(std::string_view data_file, long record, int patience_ms) override;
  Hold TryHoldRecords(std::string_view data_file, long first, long count) override;
  void ReleaseAll() override;

 private:
  struct Held {
    int fd;
    long first, count;  // bytes
  };
  // The open lock file of the data file, or -1 when it has none.
  int LockFileOf(std::string_view data_file);

  FileSystem& files_;
  std::map<std::string, int> lock_files_;  // by data file "F:QD2.MAS": fd of its lock file, once there is one
  std::vector<Held> held_;
};

// For tests: the locks of every station that shares one table.
class LockTable {
 public:
  bool TryTake(const std::string& name, const void* station);
  void Take(const std::string& name, const void* station);
  void Release(const std::string& name, const void* station);

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::map<std::string, const void*> holders_;
};

class MemoryRecordLocks : public RecordLocks {
 public:
  explicit MemoryRecordLocks(LockTable& table) : table_(table) {}
  ~MemoryRecordLocks() override { ClearAll(); }
  void Log(const RecordLockKey& key) override;
  bool LockAll(bool wait) override;
  void ClearAll() override;
  std::vector<std::string> Logged() const override;

 private:
  LockTable& table_;
  std::map<std::string, bool> logged_;  // name, held
};

}  // namespace qor::platform
