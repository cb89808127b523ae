#pragma once
// A station made of fakes, for tests: a scripted keyboard, a fake terminal
// and clock, files in memory behind a wrapper that can fail a write like a
// full disk, record locks in a table, a starter that only records and a
// printer that keeps the jobs. Stations given the same lock table exclude
// each other.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/hex_for_tests.h"
#include "context/context.h"
#include "platform/faulty_files.h"

namespace qor {

struct FakeStation {
  explicit FakeStation(platform::Settings settings = {}, platform::LockTable* shared_locks = nullptr)
      : files(settings.current_drive),
        faults(files),
        locks(shared_locks ? *shared_locks : own_locks),
        context(Services{terminal, keyboard, clock, faults, locks, starter, printer, serial, std::move(settings)}) {}

  // This station's services with another keyboard (one that lets another
  // station act between keys) and, when given, other record locks: for a
  // second run of a program on the same files.
  Services ServicesWith(platform::Keyboard& keys) { return ServicesWith(keys, locks); }
  Services ServicesWith(platform::Keyboard& keys, platform::RecordLocks& other_locks) {
    return Services{terminal, keys, clock, faults, other_locks, starter, printer, serial, context.services.settings};
  }
  // ... and with other serial ports (the real ports on pseudo-terminals).
  Services ServicesWith(platform::SerialPorts& ports) {
    return Services{terminal, keyboard, clock, faults, locks, starter, printer, ports, context.services.settings};
  }

  platform::FakeTerminal terminal;
  platform::ScriptedKeyboard keyboard;
  platform::FakeClock clock;
  platform::MemoryFileSystem files;
  platform::FaultyFileSystem faults;  // what the programs use: files, failing when told
  platform::LockTable own_locks;
  platform::MemoryRecordLocks locks;
  platform::FakeStarter starter;
  platform::FakePrinter printer;
  platform::FakeSerialPorts serial;
  Context context;
};

// A further station on another station's files: its own screen, keys,
// clock and record locks, the locks in the lock table the stations share.
struct StationOnFilesOf {
  StationOnFilesOf(FakeStation& host, platform::Keyboard& keys, platform::LockTable& shared_locks)
      : locks(shared_locks), context(Services{terminal, keys, clock, host.faults, locks, starter, printer, serial, {}}) {}

  platform::FakeTerminal terminal;
  platform::FakeClock clock;
  platform::MemoryRecordLocks locks;
  platform::FakeStarter starter;
  platform::FakePrinter printer;
  platform::FakeSerialPorts serial;
  Context context;
};

// A station's record locks that let a test act each time the station
// is about to lock what it logged (`wait`: whether it would wait for it).
class LocksThatLetTheTestAct : public platform::RecordLocks {
 public:
  LocksThatLetTheTestAct(platform::RecordLocks& locks, std::function<void(bool wait)> before_locking)
      : locks_(locks), before_locking_(std::move(before_locking)) {}
  void Log(const platform::RecordLockKey& key) override { locks_.Log(key); }
  bool LockAll(bool wait) override {
    before_locking_(wait);
    return locks_.LockAll(wait);
  }
  void ClearAll() override { locks_.ClearAll(); }
  std::vector<std::string> Logged() const override { return locks_.Logged(); }

 private:
  platform::RecordLocks& locks_;
  std::function<void(bool wait)> before_locking_;
};

// The same at the moment the station is about to wait for a lock another
// station holds (and the test may then release it).
class LocksWithAWait : public LocksThatLetTheTestAct {
 public:
  LocksWithAWait(platform::RecordLocks& locks, std::function<void()> before_waiting)
      : LocksThatLetTheTestAct(locks, [act = std::move(before_waiting)](bool wait) {
          if (wait) act();
        }) {}
};

// A station on real files and record locks, drive C the working directory
// and drive F the given directory, with fakes for the rest: for tests and
// benchmarks of what stations share.
struct DiskStation {
  explicit DiskStation(const std::string& drive_f)
      : files('C', {{'F', drive_f}}),
        locks(files),
        context(Services{terminal, keyboard, clock, files, locks, starter, printer, serial, platform::Settings{}}) {}

  platform::FakeTerminal terminal;
  platform::ScriptedKeyboard keyboard;
  platform::FakeClock clock;
  platform::DiskFileSystem files;
  platform::DiskRecordLocks locks;
  platform::FakeStarter starter;
  platform::FakePrinter printer;
  platform::FakeSerialPorts serial;
  Context context;
};

// A whole screen row as tests write it: the text blank-padded to 80.
inline std::string Row(std::string_view text) {
  std::string row(text);
  row.resize(platform::kColumns, ' ');
  return row;
}

// A whole screen row from texts at their columns: Row({{2, "Title"}, {72, "01/15/26"}}).
inline std::string Row(std::initializer_list<std::pair<int, std::string_view>> texts) {
  std::string row(platform::kColumns, ' ');
  for (auto [column, text] : texts) row.replace(column - 1, text.size(), text);
  return row;
}

// Attribute bytes of a row written as runs: Runs({{0x70, 80}}).
inline std::string Runs(std::initializer_list<std::pair<std::uint8_t, int>> runs) {
  std::string attributes;
  for (auto [attribute, count] : runs) attributes.append(count, static_cast<char>(attribute));
  return attributes;
}

}  // namespace qor
