#include "network/locked_reading.h"

#include <algorithm>
#include <limits>

#include "network/lock_names.h"

namespace qor {

namespace {

// A record that changes between this many reads in a row is being written
// without pause; better to say so than to keep reading.
constexpr int kMostReads = 100;

std::string RecordOf(long record, std::string_view name) {
  if (record == kRecordOneSaveLock) return "the save lock of record 1 of " + std::string(name);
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
  // Any answer but kLockedOut lets the reading go on, including that of a file which has no lock
  // to take. The wait of 0 tries once, so that a free record is read without calling wait.waiting.
  if (locks.TryHold(name, record, 0) != Hold::kLockedOut) return;
  if (wait.waiting) wait.waiting(RecordOf(record, name));
  // TryHold takes its wait as an int of milliseconds, so a longer limit is cut to the largest int
  // instead of overflowing in the cast.
  const auto limit = std::min<std::chrono::milliseconds::rep>(wait.limit.count(), std::numeric_limits<int>::max());
  if (locks.TryHold(name, record, static_cast<int>(limit)) != Hold::kLockedOut) return;
  throw LockStillHeld(RecordOf(record, name) + " stayed locked by another station for " +
                      std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait.limit).count()) +
                      " seconds");
}

// Compares each read with the one just before it, not with the first: reads of A, B, B give B. Up
// to kMostReads further reads follow the first, so a record that never settles fails after 101
// reads.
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
    throw Error("File " + std::string(name) + ": record length " + std::to_string(length) +
                " is not usable");
}

// Records are read this many bytes' worth at a time.
constexpr std::size_t kBlockBytes = 64 * 1024;

// For kWholeFile: record 1, which stands for the file, then the save lock
// of record 1, which a save of record 1 alone takes instead ("Qd2.Mas"
// passwords), in the order every writer that takes both takes them.
void HoldWholeFile(platform::ReaderLocks& locks, std::string_view name, const LockWait& wait) {
  Hold(locks, name, 1, wait);
  Hold(locks, name, kRecordOneSaveLock, wait);
}

// For kEachRecord: the read locks of a block's records, all at once (one
// lock and one read for the block) when no station holds any of them.
bool HeldAtOnce(platform::ReaderLocks& locks, std::string_view name, long first, long count) {
  return first + count - 1 <= platform::RecordLockKey::kLastRecord &&
         locks.TryHoldRecords(name, first, count) != platform::ReaderLocks::Hold::kLockedOut;
}

// Records `first` to `first + count - 1` as one block. kUnlocked: read
// twice, and a record whose two reads differ read again until two agree.
std::string Block(platform::RandomFile& file, std::string_view name, long first, long count, LockScope scope) {
  std::string block = file.ReadRecords(first, count);
  if (scope != LockScope::kUnlocked) return block;
  const std::string again = file.ReadRecords(first, count);
  const std::size_t length = static_cast<std::size_t>(file.RecordLength());
  for (long n = 0; n < count; ++n) {
    const std::size_t at = static_cast<std::size_t>(n) * length;
    if (block.compare(at, length, again, at, length) != 0) block.replace(at, length, Settled(file, name, first + n));
  }
  return block;
}

// Hands records 1 to `count` (as far as the file held them when it was
// opened) to `each` in blocks: for kEachRecord each block under the read
// locks of its records.
void ReadBlocks(platform::FileSystem& files, platform::ReaderLocks& locks, std::string_view name, int length,
                long count, LockScope scope, const LockWait& wait, std::uint64_t largest,
                const std::function<void(std::uint64_t size)>& begin,
                const std::function<void(long first, const std::string& block)>& each) {
  RequireLength(name, length);
  Releasing release(locks);
  if (scope == LockScope::kWholeFile) HoldWholeFile(locks, name, wait);
  auto file = files.OpenRandom(name, length, platform::Access::kReadAsStored);
  const std::uint64_t size = file->Size();
  if (size > largest) throw platform::TooLarge(name, size, largest);
  if (begin) begin(size);
  const auto record_length = static_cast<std::uint64_t>(length);
  const long held = static_cast<long>(std::min<std::uint64_t>((size + record_length - 1) / record_length,
                                                              static_cast<std::uint64_t>(count)));
  const long per_block = std::max<long>(1, static_cast<long>(kBlockBytes / record_length));
  for (long first = 1; first <= held; first += per_block) {
    const long records = std::min(per_block, held - first + 1);
    if (scope != LockScope::kEachRecord) {
      each(first, Block(*file, name, first, records, scope));
    } else if (HeldAtOnce(locks, name, first, records)) {
      const std::string block = file->ReadRecords(first, records);
      locks.ReleaseAll();
      each(first, block);
    } else {
      // A station holds one of them: each record under its own lock,
      // waiting for the one held.
      for (long record = first; record < first + records; ++record) {
        Hold(locks, name, record, wait);
        const std::string one = file->ReadRecords(record, 1);
        locks.ReleaseAll();
        each(record, one);
      }
    }
  }
}

}  // namespace

std::string ReadTextUnderLocks(platform::FileSystem& files, platform::ReaderLocks& locks, std::string_view name,
                               LockScope scope, const LockWait& wait, std::uint64_t largest) {
  Releasing release(locks);
  if (scope == LockScope::kWholeFile) HoldWholeFile(locks, name, wait);
  return files.ReadText(name, largest);
}

void ReadRecordsUnderLocks(platform::FileSystem& files, platform::ReaderLocks& locks, std::string_view name,
                           int length, long count, LockScope scope, const LockWait& wait,
                           const std::function<void(long record, const std::string& bytes)>& each) {
  const auto record_length = static_cast<std::size_t>(length);
  ReadBlocks(files, locks, name, length, count, scope, wait, std::numeric_limits<std::uint64_t>::max(), {},
             [&](long first, const std::string& block) {
               for (std::size_t at = 0; at < block.size(); at += record_length)
                 each(first + static_cast<long>(at / record_length), block.substr(at, record_length));
             });
}

void StreamFileUnderLocks(platform::FileSystem& files, platform::ReaderLocks& locks, std::string_view name, int length,
                          LockScope scope, const LockWait& wait, std::uint64_t largest,
                          const std::function<void(std::uint64_t size)>& begin,
                          const std::function<void(std::string_view bytes)>& each) {
  if (scope == LockScope::kNone || scope == LockScope::kWholeFile) {
    const std::string content = ReadTextUnderLocks(files, locks, name, scope, wait, largest);
    begin(content.size());
    each(content);
    return;
  }
  std::uint64_t size = 0, sent = 0;
  ReadBlocks(files, locks, name, length, std::numeric_limits<long>::max(), scope, wait, largest,
             [&](std::uint64_t at_open) {
               size = at_open;
               begin(size);
             },
             [&](long, const std::string& block) {
               // The last record as far as the file held it.
               const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - sent));
               each(std::string_view(block).substr(0, part));
               sent += part;
             });
}

std::string ReadRecordOneUnderItsSaveLock(platform::FileSystem& files, platform::ReaderLocks& locks,
                                          std::string_view name, int length, const LockWait& wait) {
  RequireLength(name, length);
  Releasing release(locks);
  Hold(locks, name, kRecordOneSaveLock, wait);
  auto file = files.OpenRandom(name, length, platform::Access::kReadAsStored);
  return file->ReadRecords(1, 1);
}

std::string ReadFileUnderLocks(platform::FileSystem& files, platform::ReaderLocks& locks, std::string_view name,
                               int length, LockScope scope, const LockWait& wait, std::uint64_t largest) {
  std::string content;
  StreamFileUnderLocks(files, locks, name, length, scope, wait, largest,
                       [&](std::uint64_t size) { content.reserve(static_cast<std::size_t>(size)); },
                       [&](std::string_view bytes) { content += bytes; });
  return content;
}

}  // namespace qor
