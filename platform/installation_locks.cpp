#include "platform/installation_locks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "platform/byte_locks.h"
#include "platform/record_locks.h"
#include "platform/regular_files.h"
#include "platform/replace_together.h"

namespace qor::platform {

namespace {

constexpr const char* kHandedOver = "QOR_IN_USE_FD";
constexpr const char* kLockName = "QOR-IN-USE";  // kInUseLockFile without its dot and ".lck"
constexpr long kInUseByte = 0;
constexpr long kHighestStation = 250;
constexpr long kFirstProgramByte = 1000;
constexpr long kProgramBytes = 4096;

std::string LockPath(const std::string& directory) { return directory + "/" + kInUseLockFile; }

// The first byte from `start` on, below `end`, on which another
// description holds a lock that keeps out `type`; `end` when there is none.
long Held(int fd, short type, long start, long end) {
  if (start >= end) return end;
  struct flock lock = ByteRange(type, start, end - start);
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) return end;
  return lock.l_start < start ? start : static_cast<long>(lock.l_start);
}

// The program bytes others hold in [start, end): each held byte splits the
// range, so that it takes two questions per program.
int CountPrograms(int fd, long start, long end) {
  const long held = Held(fd, F_WRLCK, start, end);
  if (held >= end) return 0;
  return 1 + CountPrograms(fd, start, held) + CountPrograms(fd, held + 1, end);
}

int ProgramsHeld(int fd) { return CountPrograms(fd, kFirstProgramByte, kFirstProgramByte + kProgramBytes); }

void Pause() {
  timespec pause{0, 20'000'000};
  nanosleep(&pause, nullptr);
}

void SetCloseOnExec(int fd, bool close_on_exec) {
  const int flags = fcntl(fd, F_GETFD);
  if (flags >= 0) fcntl(fd, F_SETFD, close_on_exec ? flags | FD_CLOEXEC : flags & ~FD_CLOEXEC);
}

// The description named by QOR_IN_USE_FD, when it is this directory's lock
// file open for reading and writing; -1 otherwise. The setting goes, so
// that no command this program starts sees it.
int HandedOver(const std::string& directory) {
  const char* named = std::getenv(kHandedOver);
  const std::string text = named ? named : "";
  unsetenv(kHandedOver);
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  const int fd = std::atoi(text.c_str());
  struct stat open_file {}, entry {};
  if (fstat(fd, &open_file) != 0 || !S_ISREG(open_file.st_mode)) return -1;
  if (lstat(LockPath(directory).c_str(), &entry) != 0 || entry.st_dev != open_file.st_dev ||
      entry.st_ino != open_file.st_ino)
    return -1;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) != O_RDWR) return -1;
  SetCloseOnExec(fd, true);
  return fd;
}

// The lock file for reading only, when it is there and a regular file.
int OpenForLooking(const std::string& directory) { return OpenRegularFile(LockPath(directory), O_RDONLY).fd; }


constexpr std::string_view kLockPrefix = ".";
constexpr std::string_view kLockSuffix = ".lck";

// The lock files of data files; the installation's in-use lock file is
// held apart (InstallationAlone).
bool IsLockFileName(std::string_view entry) {
  return entry != kInUseLockFile && entry.size() > kLockPrefix.size() + kLockSuffix.size() &&
         entry.substr(0, 1) == kLockPrefix &&
         entry.substr(entry.size() - kLockSuffix.size()) == kLockSuffix;
}

}  // namespace

InstallationUse::InstallationUse(std::string directory, std::chrono::milliseconds restore_patience)
    : directory_(std::move(directory)), restore_patience_(restore_patience), fd_(HandedOver(directory_)) {}

InstallationUse::~InstallationUse() {
  if (fd_ >= 0) close(fd_);  // closing the description drops its locks
}

// A restore that was cut short once decided is finished by the first
// program in, with the installation to itself; two that start at once take
// turns. Only the journal is looked at, so that a start reads no listing
// of a large directory for the temporaries of a restore that changed
// nothing.
bool InstallationUse::Enter() {
  if (fd_ < 0) fd_ = OpenLockFile(directory_, kLockName, "the installation").fd;
  const auto give_up = std::chrono::steady_clock::now() + restore_patience_;
  while (true) {
    if (SetByteLock(fd_, F_RDLCK, kInUseByte)) {
      if (!ReplacementDecidedIn(directory_)) break;
      if (SetByteLock(fd_, F_WRLCK, kInUseByte)) {
        FinishReplacement(directory_);
        SetByteLock(fd_, F_RDLCK, kInUseByte);
        break;
      }
      SetByteLock(fd_, F_UNLCK, kInUseByte);
    }
    if (std::chrono::steady_clock::now() > give_up) return false;
    Pause();
  }
  // A description handed over holds the byte of the program before.
  SetByteLock(fd_, F_UNLCK, kFirstProgramByte, kProgramBytes);
  for (long byte = kFirstProgramByte; byte < kFirstProgramByte + kProgramBytes; ++byte)
    if (SetByteLock(fd_, F_WRLCK, byte)) break;
  return true;
}

bool InstallationUse::HoldStation(StationNumber held) {
  const int station = held.number;
  if (fd_ < 0 || station < 1 || station > kHighestStation) return true;
  // Taken before the station handed over is let go, so that no other
  // program slips in between when both are the same.
  if (!SetByteLock(fd_, F_WRLCK, station)) return false;
  // A length of 0 would mean every byte to the end of the file.
  if (station > 1) SetByteLock(fd_, F_UNLCK, 1, station - 1);
  if (station < kHighestStation) SetByteLock(fd_, F_UNLCK, station + 1, kHighestStation - station);
  return true;
}

void InstallationUse::PassOn() {
  if (fd_ < 0) return;
  SetCloseOnExec(fd_, false);
  setenv(kHandedOver, std::to_string(fd_).c_str(), 1);
}

void InstallationUse::KeepBack() {
  if (fd_ < 0) return;
  SetCloseOnExec(fd_, true);
  unsetenv(kHandedOver);
}

InstallationActivity ActivityIn(const std::string& directory) {
  InstallationActivity activity;
  const int fd = OpenForLooking(directory);
  if (fd < 0) return activity;
  activity.restoring = Held(fd, F_RDLCK, kInUseByte, kInUseByte + 1) == kInUseByte;
  activity.programs = ProgramsHeld(fd);
  close(fd);
  return activity;
}

InstallationReading::InstallationReading(const std::string& directory) : fd_(OpenForLooking(directory)) {
  if (fd_ < 0 || SetByteLock(fd_, F_RDLCK, kInUseByte)) return;
  restoring_ = true;
  close(fd_);
  fd_ = -1;
}

InstallationReading::~InstallationReading() {
  if (fd_ >= 0) close(fd_);
}

InstallationAlone::InstallationAlone(const std::string& directory)
    : fd_(OpenLockFile(directory, kLockName, "the installation").fd) {
  held_ = SetByteLock(fd_, F_WRLCK, kInUseByte);
  if (!held_) programs_ = ProgramsHeld(fd_);
}

InstallationAlone::~InstallationAlone() { close(fd_); }

InstallationLocks::InstallationLocks(const std::string& directory) {
  std::vector<std::string> lock_files;
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir))
      if (IsLockFileName(entry->d_name)) lock_files.emplace_back(entry->d_name);
    closedir(dir);
  }
  std::sort(lock_files.begin(), lock_files.end());
  try {
    for (const std::string& entry : lock_files) {
      const std::string file_name = entry.substr(1, entry.size() - 1 - kLockSuffix.size());
      LockFile lock_file = OpenLockFile(directory, file_name, file_name);
      held_.push_back(lock_file.fd);
      if (!SetByteLock(lock_file.fd, F_WRLCK, 0, kRewriteLockByte) ||
          Held(lock_file.fd, F_WRLCK, kRewriteLockByte, kRewriteLockByte + 1) == kRewriteLockByte) {
        busy_ = lock_file.path;
        Release();
        return;
      }
    }
  } catch (...) {
    Release();
    throw;
  }
}

InstallationLocks::~InstallationLocks() { Release(); }

void InstallationLocks::Release() {
  for (int fd : held_) close(fd);  // closing a description drops its locks
  held_.clear();
}

}  // namespace qor::platform
