#pragma once
// For tests: a reader's locks in the lock table that MemoryRecordLocks
// stations share. A held read lock keeps every station out of its record
// and is kept out by one; unlike on disk, two readers do not share it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/record_locks.h"

namespace qor {

class MemoryReaderLocks : public platform::ReaderLocks {
 public:
  MemoryReaderLocks(platform::LockTable& table, char current_drive) : table_(table), current_drive_(current_drive) {}
  ~MemoryReaderLocks() override { ReleaseAll(); }
  MemoryReaderLocks(const MemoryReaderLocks&) = delete;
  MemoryReaderLocks& operator=(const MemoryReaderLocks&) = delete;
  Hold TryHold(std::string_view data_file, long record, int patience_ms) override;
  Hold TryHoldRecords(std::string_view data_file, long first, long count) override;
  void ReleaseAll() override;
  // The lock names held now.
  const std::vector<std::string>& Held() const { return held_; }

 private:
  std::string NameOf(std::string_view data_file, long record) const;

  platform::LockTable& table_;
  char current_drive_;
  std::vector<std::string> held_;
};

}  // namespace qor
