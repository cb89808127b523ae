#include "network/locked_reading.h"

namespace qor {

namespace {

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

bool Hold(platform::ReaderLocks& locks, std::string_view name, long record, int patience_ms) {
  return locks.TryHold(name, record, patience_ms) != platform::ReaderLocks::Hold::kLockedOut;
}

}  // namespace

std::optional<std::string> ReadTextUnderLocks(platform::FileSystem& files, platform::ReaderLocks& locks,
                                              std::string_view name, LockScope scope, int patience_ms) {
  Releasing release(locks);
  if (scope == LockScope::kWholeFile && !Hold(locks, name, 1, patience_ms)) return std::nullopt;
  return files.ReadText(name);
}

bool ReadRecordsUnderLocks(platform::FileSystem& files, platform::ReaderLocks& locks, std::string_view name, int length,
                           long count, LockScope scope, int patience_ms,
                           const std::function<void(long record, const std::string& bytes)>& each) {
  Releasing release(locks);
  if (scope == LockScope::kWholeFile && !Hold(locks, name, 1, patience_ms)) return false;
  auto file = files.OpenRandom(name, length, platform::Access::kRead);
  for (long record = 1; record <= count; ++record) {
    if (scope == LockScope::kEachRecord && !Hold(locks, name, record, patience_ms)) return false;
    const std::string bytes = file->Read(record);
    if (scope == LockScope::kEachRecord) locks.ReleaseAll();
    each(record, bytes);
  }
  return true;
}

}  // namespace qor
