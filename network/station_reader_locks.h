#pragma once
// A program's own record locks in the part of a reader's locks, for a
// program that reads files whole as the tools do (the month kept before
// the month-end update): each read lock is the station's lock of the
// record, so it keeps every other station out as a station's lock does,
// and, unlike a tool's read lock, it keeps other readers out too for the
// moment it is held. The station holds no other lock while it reads:
// letting go of the reader's locks clears every lock of the station, and
// so does a block of records found held (locked_reading.h reads a block
// while it holds nothing else).

#include <string_view>

#include "platform/record_locks.h"

namespace qor {

class StationReaderLocks : public platform::ReaderLocks {
 public:
  StationReaderLocks(platform::RecordLocks& station, char current_drive)
      : station_(station), current_drive_(current_drive) {}
  ~StationReaderLocks() override { ReleaseAll(); }
  StationReaderLocks(const StationReaderLocks&) = delete;
  StationReaderLocks& operator=(const StationReaderLocks&) = delete;
  Hold TryHold(std::string_view data_file, long record, int patience_ms) override;
  Hold TryHoldRecords(std::string_view data_file, long first, long count) override;
  void ReleaseAll() override { station_.ClearAll(); }

 private:
  void Log(std::string_view data_file, long record);

  platform::RecordLocks& station_;
  char current_drive_;
};

}  // namespace qor
