/*
 * Keeps stations off each other's records with byte locks on a lock file beside each data file. A
 * writing station logs keys, which finds or opens their lock files, then takes them together with
 * LockAll and lets go with ClearAll; readers take shared locks on the same bytes and drop them
 * with ReleaseAll. A whole-file rewrite holds a byte of its own in the same file. The in-memory
 * variant follows the same log, lock and clear order against a table shared by its stations,
 * guarded by a mutex.
 */
#include "platform/record_locks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/byte_locks.h"
#include "platform/regular_files.h"

namespace qor::platform {

namespace {

std::string Reason() { return std::strerror(errno); }

[[noreturn]] void NotRegular(const std::string& lock_file, const std::string& data_file, mode_t mode) {
  throw Error("The lock file " + lock_file + " of " + data_file + " is " + KindOf(mode) +
              ", not a regular file; it is not used: remove it and start again");
}

}  // namespace

LockFile OpenLockFile(const std::string& directory, const std::string& file_name, const std::string& data_file) {
  const std::string path = directory + "/." + file_name + ".lck";
  // The mode given here is still cut by the umask: under 022 a new file gets 0640, which the step
  // below widens to 0660.
  const RegularOpen opened = OpenRegularFile(path, O_RDWR | O_CREAT, 0660);
  if (opened.refused) NotRegular(path, data_file, *opened.refused);
  if (opened.fd < 0)
    throw Error("Cannot open the lock file " + path + " of " + data_file + ": " + std::strerror(opened.error) +
                "; the directory " + directory +
                " must exist, and it and the lock file must be writable by every station's user");
  const int fd = opened.fd;
  const struct stat& info = opened.info;
  // Other stations' users need to write-lock it too, whatever our umask;
  // a file with other names as well is someone else's, not ours to open up.
  if (info.st_uid == geteuid() && info.st_nlink == 1 && (info.st_mode & 0660) != 0660)
    fchmod(fd, (info.st_mode & 07777) | 0660);
  return {fd, path};
}

RewriteLock::RewriteLock(const std::string& directory, const std::string& file_name, const std::string& data_file) {
  LockFile lock_file = OpenLockFile(directory, file_name, data_file);
  fd_ = lock_file.fd;
  if (!SetByteLock(fd_, F_WRLCK, kRewriteLockByte, 1, true)) {
    // The reason is read before close, which may change errno. The descriptor is closed by hand
    // because the destructor does not run when a constructor throws.
    std::string reason = Reason();
    close(fd_);
    throw Error("Cannot lock " + data_file + " for rewriting in the lock file " + lock_file.path + ": " + reason);
  }
}

RewriteLock::~RewriteLock() { close(fd_); }

DiskRecordLocks::~DiskRecordLocks() {
  for (auto& [key, file] : lock_files_) close(file.first);  // closing drops every lock they hold
}

// Finds the descriptor and byte for a key. Each data file's lock file is opened once and then
// shared by all its records, until the destructor closes it.
DiskRecordLocks::Place DiskRecordLocks::Locate(const RecordLockKey& key) {
  const std::string data_file = key.DataFile();
  auto known = lock_files_.find(data_file);
  if (known != lock_files_.end()) return Place{known->second.first, key.record, known->second.second};

  std::string path = files_.HostPath(data_file);  // refuses bad names and unmapped drives
  LockFile lock_file = OpenLockFile(path.substr(0, path.rfind('/')), key.FileName(), data_file);
  lock_files_[data_file] = {lock_file.fd, lock_file.path};
  return Place{lock_file.fd, key.record, lock_file.path};
}

void DiskRecordLocks::Log(const RecordLockKey& key) {
  const std::string name = key.Name();
  // A name logged twice keeps its first place, and with it the mark that its lock is already held.
  if (logged_.find(name) != logged_.end()) return;
  logged_.emplace(name, Locate(key));
}

bool DiskRecordLocks::Lock(Place& place, bool wait) {
  if (SetByteLock(place.fd, F_WRLCK, place.byte, 1, wait)) return place.held = true;
  // Both codes can mean that another station holds the byte; any other failure throws, so it is
  // never taken for a busy record.
  if (!wait && (errno == EAGAIN || errno == EACCES)) return false;
  throw Error("Cannot lock record " + std::to_string(place.byte) + " in the lock file " + place.lock_file + ": " +
              Reason());
}

void DiskRecordLocks::Unlock(Place& place) {
  if (!place.held) return;
  SetByteLock(place.fd, F_UNLCK, place.byte);  // cannot block; a failure leaves nothing we could do better
  place.held = false;
}

// Locks what is logged but not yet held, so it may be called again after more names are logged.
// When one is busy, only the locks taken in this call are given back; those held before stay held.
bool DiskRecordLocks::LockAll(bool wait) {
  std::vector<Place*> taken;
  for (auto& [name, place] : logged_) {
    if (place.held) continue;
    if (!Lock(place, wait)) {
      for (Place* back : taken) Unlock(*back);
      return false;
    }
    // Pointers into the map stay valid, as nothing is added or removed during the loop.
    taken.push_back(&place);
  }
  return true;
}

// Forgets the names but leaves the lock files open, so the next Log for the same data file need
// not open them again.
void DiskRecordLocks::ClearAll() {
  for (auto& [name, place] : logged_) Unlock(place);
  logged_.clear();
}

std::vector<std::string> DiskRecordLocks::Logged() const {
  std::vector<std::string> names;
  for (const auto& [name, place] : logged_) names.push_back(name);
  return names;
}

DiskReaderLocks::~DiskReaderLocks() {
  for (auto& [key, fd] : lock_files_) close(fd);
}

int DiskReaderLocks::LockFileOf(std::string_view data_file) {
  const DosName dos = ParseDosName(data_file, files_.CurrentDrive());
  auto known = lock_files_.find(dos.Key());
  if (known != lock_files_.end()) return known->second;
  const std::string path = files_.HostPath(data_file);
  // The key starts with the drive and a colon, so "F:QD2.MAS" without its first two characters
  // gives ".QD2.MAS.lck".
  const std::string lock_path = path.substr(0, path.rfind('/')) + "/." + dos.Key().substr(2) + ".lck";
  // Reading rights are enough for a shared lock, and without O_CREAT a missing file stays missing.
  const RegularOpen opened = OpenRegularFile(lock_path, O_RDONLY);
  if (opened.refused) NotRegular(lock_path, dos.Key(), *opened.refused);
  if (opened.fd < 0 && opened.error != ENOENT)
    throw Error("Cannot read the lock file " + lock_path + " of " + dos.Key() + ": " + std::strerror(opened.error));
  // No lock file yet: asked again next time, for a station that locks
  // the file from then on makes one.
  if (opened.fd >= 0) lock_files_.emplace(dos.Key(), opened.fd);
  return opened.fd;
}

ReaderLocks::Hold DiskReaderLocks::TryHold(std::string_view data_file, long record, int patience_ms) {
  const int fd = LockFileOf(data_file);
  if (fd < 0) return Hold::kNoLockFile;
  // A station holds a record only for moments, or for a whole job: a
  // short wait in steps covers the first without hanging on the second.
  constexpr int kStepMs = 20;
  // Tries first and sleeps after, so a patience of 0 still makes one attempt. With 50 it tries at
  // about 0, 20, 40 and 60 ms, so the wait is rounded up to a whole step.
  for (int waited = 0;; waited += kStepMs) {
    if (TryHoldRecords(data_file, record, 1) == Hold::kHeld) return Hold::kHeld;
    if (waited >= patience_ms) return Hold::kLockedOut;
    struct timespec step {0, kStepMs * 1'000'000L};
    nanosleep(&step, nullptr);
  }
}

ReaderLocks::Hold DiskReaderLocks::TryHoldRecords(std::string_view data_file, long first, long count) {
  const int fd = LockFileOf(data_file);
  if (fd < 0) return Hold::kNoLockFile;
  // One request covers the whole range, which is why the records are taken all together or not at
  // all.
  if (SetByteLock(fd, F_RDLCK, first, count)) {
    // Noted so that ReleaseAll can unlock exactly this range.
    held_.push_back({fd, first, count});
    return Hold::kHeld;
  }
  if (errno != EAGAIN && errno != EACCES)
    throw Error("Cannot lock " +
                (count == 1 ? "record " + std::to_string(first)
                            : "records " + std::to_string(first) + " to " + std::to_string(first + count - 1)) +
                " of " + ParseDosName(data_file, files_.CurrentDrive()).Key() + " for reading: " + Reason());
  return Hold::kLockedOut;
}

void DiskReaderLocks::ReleaseAll() {
  for (const Held& held : held_) {
    SetByteLock(held.fd, F_UNLCK, held.first, held.count);
  }
  held_.clear();
}

bool LockTable::TryTake(const std::string& name, const void* station) {
  std::lock_guard<std::mutex> guard(mutex_);
  // emplace leaves an existing holder in place, so the take succeeds when the name was free or
  // already belongs to this station.
  auto [it, fresh] = holders_.emplace(name, station);
  return fresh || it->second == station;
}

void LockTable::Take(const std::string& name, const void* station) {
  std::unique_lock<std::mutex> guard(mutex_);
  // Waiting lets go of the mutex, so other stations can release meanwhile; the condition is tested
  // again under the mutex after each wake-up.
  released_.wait(guard, [&] {
    auto it = holders_.find(name);
    return it == holders_.end() || it->second == station;
  });
  holders_[name] = station;
}

void LockTable::Release(const std::string& name, const void* station) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = holders_.find(name);
    // A station cannot free a name that another one holds.
    if (it == holders_.end() || it->second != station) return;
    holders_.erase(it);
  }
  // Wakes everyone, because waiters for different names share one condition, and waking a single
  // one might pick a station whose name is still taken.
  released_.notify_all();
}

// Logging a name again leaves its held mark as it is.
void MemoryRecordLocks::Log(const RecordLockKey& key) { logged_.emplace(key.Name(), false); }

// The address of this object stands for the station in the table. Names are taken in sorted order,
// so two waiting stations that each lock their whole set at once cannot each hold what the other
// needs.
bool MemoryRecordLocks::LockAll(bool wait) {
  std::vector<const std::string*> taken;
  for (auto& [name, held] : logged_) {
    if (held) continue;
    if (wait) {
      table_.Take(name, this);
    } else if (!table_.TryTake(name, this)) {
      // Gives back only what this call took, and resets the marks so that a later call tries those
      // names again.
      for (const std::string* back : taken) {
        table_.Release(*back, this);
        logged_[*back] = false;
      }
      return false;
    }
    held = true;
    taken.push_back(&name);
  }
  return true;
}

void MemoryRecordLocks::ClearAll() {
  for (auto& [name, held] : logged_)
    if (held) table_.Release(name, this);
  logged_.clear();
}

std::vector<std::string> MemoryRecordLocks::Logged() const {
  std::vector<std::string> names;
  for (const auto& [name, held] : logged_) names.push_back(name);
  return names;
}

}  // namespace qor::platform
