// Keeping the month of a demo shop (its six report files into a new
// folder of HISTORY/, read under the programs' locks, each file made new
// and flushed, the folder renamed) against a plain copy of the same six
// files into a new directory, each file flushed and then the directory
// and its parent, as any copy that must survive a crash is made; and the
// same copy without a flush, to show what the disk's part is.
//
// The keeping should cost at most twice the flushed plain copy; most of
// both is the flushes.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/scratch_installation.h"
#include "filetable/file_table.h"
#include "history/kept_months.h"
#include "platform/files.h"
#include "platform/record_locks.h"
#include "tools/setup/demo_shop.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// A file of the month, where the installation has it and the name a
// kept month gives it.
struct CopiedFile {
  std::string from, name;
};

// The files a kept month holds, as the keeping finds them: the file table
// and the files it places.
std::vector<CopiedFile> MonthFiles(platform::FileSystem& files) {
  std::vector<CopiedFile> month = {{files.HostPath(kFileTableName), kFileTableName}};
  const FileTable table = ParseFileTable(files.ReadText(kFileTableName, kLargestFileTable), false);
  for (const MonthFilePlace& place : MonthFilePlaces(table, files.CurrentDrive()))
    month.push_back({files.HostPath(place.live), place.kept});
  return month;
}

// A demo shop in a directory of its own, the working directory while it lives.
class DemoShop {
 public:
  DemoShop() : installation_("qor-history-bench", 0, DemoInstallation()), files_('C', {}) {}
  platform::FileSystem& files() { return files_; }

 private:
  ScratchInstallation installation_;
  platform::DiskFileSystem files_;
};

void KeepTheMonth(benchmark::State& state) {
  DemoShop shop;
  platform::DiskReaderLocks locks(shop.files());
  platform::FakeClock clock;
  for (auto _ : state) {
    const KeepingOutcome kept = KeepMonth(shop.files(), locks, {}, clock, StationNumber{1});
    if (!kept.Kept()) state.SkipWithError(kept.error.c_str());
    state.PauseTiming();
    shop.files().RemoveFolder(kept.folder);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(MonthFiles(shop.files()).size()));
}
BENCHMARK(KeepTheMonth)->Unit(benchmark::kMillisecond);

bool CopyFile(const std::string& from, const std::string& to, bool flush) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
  bool copied = in >= 0 && out >= 0;
  char buffer[65536];
  for (ssize_t got; copied && (got = read(in, buffer, sizeof buffer)) > 0;)
    copied = write(out, buffer, static_cast<std::size_t>(got)) == got;
  if (copied && flush) copied = fdatasync(out) == 0;
  if (in >= 0) close(in);
  if (out >= 0) close(out);
  return copied;
}

void PlainCopy(benchmark::State& state, bool flush) {
  DemoShop shop;
  const std::vector<CopiedFile> month = MonthFiles(shop.files());
  for (auto _ : state) {
    fs::create_directory("copy");
    for (const CopiedFile& file : month)
      if (!CopyFile(file.from, "copy/" + file.name, flush)) state.SkipWithError("the plain copy failed");
    // The new directory's entries, and its own entry in its parent: a
    // copy that a crash must not take back half.
    if (flush)
      for (const char* directory : {"copy", "."}) {
        const int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        fsync(fd);
        close(fd);
      }
    state.PauseTiming();
    fs::remove_all("copy");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(month.size()));
}
BENCHMARK_CAPTURE(PlainCopy, flushed, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlainCopy, unflushed, false)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qor
