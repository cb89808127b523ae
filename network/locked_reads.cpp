#include "network/locked_reads.h"

#include <algorithm>
#include <thread>

#include "network/lock_names.h"

namespace qor {

namespace {

constexpr std::chrono::milliseconds kPollInterval{50};
// A record that changes between this many reads in a row is being written
// without pause; better to say so than to keep reading.
constexpr int kMostReads = 100;

std::string RecordOf(long record, std::string_view name) {
  return "record " + std::to_string(record) + " of " + std::string(name);
}

// Holds the lock of one record while it lives: without waiting when it
// is free, else asking again every moment until the limit.
class RecordLock {
 public:
  RecordLock(platform::FileSystem& files, platform::RecordLocks& locks, std::string_view name, long record,
             const LockWait& wait)
      : locks_(locks) {
    const platform::DosName file = platform::ParseDosName(name, files.CurrentDrive());
    locks_.Log(RecordLockName(file.drive, DirectoryName(file), record));
    if (locks_.LockAll(false)) return;
    if (wait.waiting) wait.waiting(RecordOf(record, name));
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + wait.limit;
    while (Clock::now() < deadline) {
      std::this_thread::sleep_for(std::min<Clock::duration>(kPollInterval, deadline - Clock::now()));
      if (locks_.LockAll(false)) return;
    }
    locks_.ClearAll();
    throw LockStillHeld(RecordOf(record, name) + " stayed locked by another station for " +
                        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait.limit).count()) +
                        " seconds");
  }
  ~RecordLock() { locks_.ClearAll(); }
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;

 private:
  platform::RecordLocks& locks_;
};

// The bytes of record r that the file holds: the record, cut where the
// file ends.
std::string Held(std::string bytes, long record, std::uint64_t size, int record_length) {
  const std::uint64_t start = static_cast<std::uint64_t>(record - 1) * record_length;
  bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(record_length, size > start ? size - start : 0)));
  return bytes;
}

std::uint64_t SizeOf(platform::FileSystem& files, std::string_view name) { return files.Size(name).value_or(0); }

void RequireLength(std::string_view name, int record_length) {
  if (record_length < 1)
    throw platform::Error("File " + std::string(name) + ": record length " + std::to_string(record_length) +
                          " is not usable");
}

}  // namespace

std::string ReadRecordByRecord(platform::FileSystem& files, platform::RecordLocks& locks, std::string_view name,
                               int record_length, const LockWait& wait) {
  RequireLength(name, record_length);
  auto file = files.OpenRandom(name, record_length, platform::Access::kRead);
  std::string content;
  // The file may grow meanwhile: its size is asked again after each record.
  for (long record = 1; static_cast<std::uint64_t>(record - 1) * record_length < SizeOf(files, name); ++record) {
    RecordLock lock(files, locks, name, record, wait);
    std::string bytes = file->Read(record);
    content += Held(std::move(bytes), record, SizeOf(files, name), record_length);
  }
  return content;
}

std::string ReadUnderFileLock(platform::FileSystem& files, platform::RecordLocks& locks, std::string_view name,
                              const LockWait& wait) {
  RecordLock lock(files, locks, name, 1, wait);
  return files.ReadText(name);
}

std::string ReadSettled(platform::FileSystem& files, std::string_view name, int record_length) {
  RequireLength(name, record_length);
  auto file = files.OpenRandom(name, record_length, platform::Access::kRead);
  std::string content;
  for (long record = 1; static_cast<std::uint64_t>(record - 1) * record_length < SizeOf(files, name); ++record) {
    std::string bytes = file->Read(record);
    for (int reads = 1;; ++reads) {
      std::string again = file->Read(record);
      if (again == bytes) break;
      if (reads == kMostReads)
        throw platform::Error(RecordOf(record, name) + " kept changing while it was read; try again later");
      bytes = std::move(again);
    }
    content += Held(std::move(bytes), record, SizeOf(files, name), record_length);
  }
  return content;
}

}  // namespace qor
