#include "network/station_reader_locks.h"

#include <chrono>
#include <thread>

namespace qor {

void StationReaderLocks::Log(std::string_view data_file, long record) {
  const platform::DosName file = platform::ParseDosName(data_file, current_drive_);
  station_.Log(platform::RecordLockKey::Of(file, record));
}

platform::ReaderLocks::Hold StationReaderLocks::TryHold(std::string_view data_file, long record, int patience_ms) {
  Log(data_file, record);
  constexpr int kStepMs = 20;
  for (int waited = 0;; waited += kStepMs) {
    if (station_.LockAll(false)) return Hold::kHeld;
    // The record stays logged, not held, for the next try: the locks held
    // meanwhile (record 1 while its save lock is waited for) stay held.
    if (waited >= patience_ms) return Hold::kLockedOut;
    std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
  }
}

platform::ReaderLocks::Hold StationReaderLocks::TryHoldRecords(std::string_view data_file, long first, long count) {
  for (long record = first; record < first + count; ++record) Log(data_file, record);
  if (station_.LockAll(false)) return Hold::kHeld;
  // None of them is held: forgotten, so that no later lock takes them.
  // Nothing else is held between blocks.
  ReleaseAll();
  return Hold::kLockedOut;
}

}  // namespace qor
