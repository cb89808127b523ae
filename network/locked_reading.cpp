#include "network/locked_reading.h"

#include <algorithm>
#include <limits>

namespace qor {

namespace {

// A record that changes between this many reads in a row is being written
// without pause; better to say so than to keep reading.
constexpr int kMostReads = 100;

std::string RecordOf(long record, std::string_view name) {
  return "record " + std::to_string(record) + " of " + std::string(name);
}

// Releases the reader's locks however the reading ends.
class Releasing {
 public:
  explicit Releasing(platform::ReaderLocks& locks) : locks_(locks) {}
  ~Releasing() { locks_.ReleaseAll(); }
  Releasing(const Releasing&) = delete;
  Releasing& operator=(const Releasing&) = delete;

 private:
  platform::ReaderLocks& locks_;
};

// Takes the read lock of the record: at once when it is free, else after
// telling the caller, waiting up to the limit.
void Hold(platform::ReaderLocks& locks, std::string_view name, long record, const LockWait& wait) {
  using Hold = platform::ReaderLocks::Hold;
  if (locks.TryHold(name, record, 0) != Hold::kLockedOut) return;
  if (wait.waiting) wait.waiting(RecordOf(record, name));
  const auto limit = std::min<std::chrono::milliseconds::rep>(wait.limit.count(), std::numeric_limits<int>::max());
  if (locks.TryHold(name, record, static_cast<int>(limit)) != Hold::kLockedOut) return;
  throw LockStillHeld(RecordOf(record, name) + " stayed locked by another station for " +
                      std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait.limit).count()) +
                      " seconds");
}

std::string Settled(platform::RandomFile& file, std::string_view name, long record) {
  std::string bytes = file.Read(record);
  for (int reads = 1;; ++reads) {
    std::string again = file.Read(record);
    if (again == bytes) return bytes;
    if (reads == kMostReads)
      throw RecordKeptChanging(RecordOf(record, name) + " kept changing while it was read; try again later",
                               record);
    bytes = std::move(again);
  }
}

void RequireLength(std::string_view name, int length) {
  if (length < 1)
    throw platform::Error("File " + std::string(name) + ": record length " + std::to_string(length) +
                          " is not usable");
}

}  // namespace

std::string ReadTextUnderLocks(platform::FileSystem& files, platform::ReaderLocks& locks, std::string_view name,
                               LockScope scope, const LockWait& wait) {
  Releasing release(locks);
  if (scope == LockScope::kWholeFile) Hold(locks, name, 1, wait);
  return files.ReadText(name);
}

void ReadRecordsUnderLocks(platform::FileSystem& files, platform::ReaderLocks& locks, std::string_view name,
                           int length, long count, LockScope scope, const LockWait& wait,
                           const std::function<void(long record, const std::string& bytes)>& each) {
  RequireLength(name, length);
  Releasing release(locks);
  if (scope == LockScope::kWholeFile) Hold(locks, name, 1, wait);
  auto file = files.OpenRandom(name, length, platform::Access::kReadAsStored);
  // The size is asked again only for a record past the size known, which
  // the file may have grown to meanwhile.
  std::uint64_t size = files.Size(name).value_or(0);
  const auto held = [&](long record) {
    const std::uint64_t start = static_cast<std::uint64_t>(record - 1) * static_cast<std::uint64_t>(length);
    if (start < size) return true;
    size = files.Size(name).value_or(0);
    return start < size;
  };
  for (long record = 1; record <= count && held(record); ++record) {
    std::string bytes;
    if (scope == LockScope::kEachRecord) {
      Hold(locks, name, record, wait);
      bytes = file->Read(record);
      locks.ReleaseAll();
    } else if (scope == LockScope::kUnlocked) {
      bytes = Settled(*file, name, record);
    } else {
      bytes = file->Read(record);
    }
    each(record, bytes);
  }
}

std::string ReadFileUnderLocks(platform::FileSystem& files, platform::ReaderLocks& locks, std::string_view name,
                               int length, LockScope scope, const LockWait& wait) {
  if (scope == LockScope::kNone || scope == LockScope::kWholeFile)
    return ReadTextUnderLocks(files, locks, name, scope, wait);
  std::string content;
  std::uint64_t size = 0;
  ReadRecordsUnderLocks(files, locks, name, length, std::numeric_limits<long>::max(), scope, wait,
                        [&](long record, const std::string& bytes) {
                          // The record as far as the file holds it now: the size
                          // is asked again for a record that ends past the size known.
                          const std::uint64_t start = static_cast<std::uint64_t>(record - 1) * length;
                          if (start + bytes.size() > size) size = files.Size(name).value_or(0);
                          content += bytes.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(
                                                         bytes.size(), size > start ? size - start : 0)));
                        });
  return content;
}

}  // namespace qor
