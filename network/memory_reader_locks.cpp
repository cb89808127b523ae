#include "network/memory_reader_locks.h"

#include <chrono>
#include <thread>


namespace qor {

platform::ReaderLocks::Hold MemoryReaderLocks::TryHold(std::string_view data_file, long record, int patience_ms) {
  const platform::DosName file = platform::ParseDosName(data_file, current_drive_);
  const std::string name = platform::RecordLockKey::Of(file, record).Name();
  constexpr int kStepMs = 5;
  for (int waited = 0;; waited += kStepMs) {
    if (table_.TryTake(name, this)) {
      held_.push_back(name);
      return Hold::kHeld;
    }
    if (waited >= patience_ms) return Hold::kLockedOut;
    std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
  }
}

void MemoryReaderLocks::ReleaseAll() {
  for (const std::string& name : held_) table_.Release(name, this);
  held_.clear();
}

}  // namespace qor
