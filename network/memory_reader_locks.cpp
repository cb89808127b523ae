/*
 * Keeps read locks as names in a table shared within the process, one name for a file and record,
 * and lists in held_ those this object has taken. Single records can be waited for, a run of
 * records is taken whole or not at all, and ReleaseAll gives back what held_ lists.
 */
#include "network/memory_reader_locks.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace qor {

std::string MemoryReaderLocks::NameOf(std::string_view data_file, long record) const {
  const platform::DosName file = platform::ParseDosName(data_file, current_drive_);
  return platform::RecordLockKey::Of(file, record).Name();
}

platform::ReaderLocks::Hold MemoryReaderLocks::TryHold(std::string_view data_file, long record, int patience_ms) {
  const std::string name = NameOf(data_file, record);
  constexpr int kStepMs = 5;
  for (int waited = 0;; waited += kStepMs) {
    if (table_.TryTake(name, this)) {
      held_.push_back(name);
      return Hold::kHeld;
    }
    // Checked after a try, so a patience of 0 still asks once; 12 ms asks at about 0, 5, 10 and 15
    // ms.
    if (waited >= patience_ms) return Hold::kLockedOut;
    std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
  }
}

platform::ReaderLocks::Hold MemoryReaderLocks::TryHoldRecords(std::string_view data_file, long first, long count) {
  std::vector<std::string> taken;
  for (long record = first; record < first + count; ++record) {
    std::string name = NameOf(data_file, record);
    // Left out of `taken`, so that a refusal further on does not release a lock held since an
    // earlier call.
    if (std::find(held_.begin(), held_.end(), name) != held_.end()) continue;
    if (!table_.TryTake(name, this)) {
      for (const std::string& back : taken) table_.Release(back, this);
      return Hold::kLockedOut;
    }
    taken.push_back(std::move(name));
  }
  held_.insert(held_.end(), taken.begin(), taken.end());
  return Hold::kHeld;
}

void MemoryReaderLocks::ReleaseAll() {
  for (const std::string& name : held_) table_.Release(name, this);
  held_.clear();
}

}  // namespace qor
