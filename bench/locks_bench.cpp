// One guarded update of a record as the month-end does it for every
// sales record: lock the record, read it, change it, write it, unlock.
//
// System calls per update, by design and as counted with
// `strace -c -f build/bench/locks_bench`: four (fcntl F_OFD_SETLKW,
// pread64, pwrite64, fcntl F_OFD_SETLK unlock). The lock file is opened
// once, on the first lock of the file, and stays open for the station.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "context/fake_station.h"
#include "network/shared_files.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSales = "F:QdS1.Mas";
constexpr int kRecordLength = 64;

void LockedReadChangeWrite(benchmark::State& state) {
  const fs::path drive_f = fs::temp_directory_path() / ("qor-locks-bench-" + std::to_string(getpid()));
  fs::create_directories(drive_f);
  {
    DiskStation station(drive_f.string());
    Context& ctx = station.context;
    auto file = station.files.OpenRandom(kSales, kRecordLength, platform::Access::kReadWrite);
    file->Write(1, std::string(kRecordLength, '\0'));
    for (auto _ : state) {
      LogRecordLock(ctx, kSales, 1);
      LockLoggedRecords(ctx, 1);
      std::string record = file->Read(1);
      ++record[0];
      file->Write(1, record);
      ClearRecordLocks(ctx);
    }
    state.SetItemsProcessed(state.iterations());
  }
  fs::remove_all(drive_f);
}
BENCHMARK(LockedReadChangeWrite);

}  // namespace
}  // namespace qor
