// A program's start-up in an installation directory that holds many other
// files: every file the start-up looks for is found by its DOS name in any
// case, from one listing of the directory read once, so the cost of a
// look-up must not grow with the directory; only the one reading of the
// listing does.
//
// Arguments: the number of other files in the directory (10, 100, 2000,
// 20000).
//
// Operations on the installation directory per start-up, as counted with
// `strace -f build/bench/lookup_bench --benchmark_filter=StartUp...` (the
// stat, lstat, open and getdents calls on it and its entries): QPRICE's
// start-up looks up 30 names and reads 6 files; each look-up is one stat
// of the directory, each file read one open, and the listing is read
// once.

#include <benchmark/benchmark.h>

#include "bench/scratch_installation.h"
#include "context/fake_station.h"
#include "frame/startup.h"

namespace qor {
namespace {

// An installation with `others` unrelated files beside it.
class CrowdedInstallation : public ScratchInstallation {
 public:
  explicit CrowdedInstallation(long others) : ScratchInstallation("qor-lookup-bench", others) {}
};

void StartUpInACrowdedDirectory(benchmark::State& state) {
  CrowdedInstallation installation(state.range(0));
  for (auto _ : state) {
    DiskStation station(installation.DriveF());  // a new run: nothing known of the directory yet
    StartUp(station.context, kPriceListProgram);
  }
}
BENCHMARK(StartUpInACrowdedDirectory)->Arg(10)->Arg(100)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same start right after the menu program rewrote the station's
// hand-over file, as every start from QMENU is: the directory changed
// moments before the listing is read.
void StartUpRightAfterTheHandOver(benchmark::State& state) {
  CrowdedInstallation installation(state.range(0));
  platform::DiskFileSystem menu('C', {});
  for (auto _ : state) {
    state.PauseTiming();
    menu.ReplaceText("TCALL.1", std::string(128, '\0'));
    state.ResumeTiming();
    DiskStation station(installation.DriveF());
    StartUp(station.context, kPriceListProgram);
  }
}
BENCHMARK(StartUpRightAfterTheHandOver)->Arg(10)->Arg(20000)->Unit(benchmark::kMillisecond);

// One look-up of a file that is there in another case, and of one that is
// missing, in a station that has run for a while.
void LookUpInACrowdedDirectory(benchmark::State& state) {
  CrowdedInstallation installation(state.range(0));
  DiskStation station(installation.DriveF());
  for (auto _ : state) {
    benchmark::DoNotOptimize(station.files.Exists("qdb1.mas"));
    benchmark::DoNotOptimize(station.files.Exists("Qd5.Mas"));
  }
}
BENCHMARK(LookUpInACrowdedDirectory)->Arg(100)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qor
