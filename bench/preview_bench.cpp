// How the print preview's time grows with a dense raster image: a page of
// 300-dot graphics where every other dot is black, so each row is as many
// separate runs as it can hold. The time per dot should stay flat as the
// rows get wider.

#include <benchmark/benchmark.h>

#include <string>

#include "tools/print_preview/job_interpreter.h"

namespace qor {
namespace {

std::string DenseRaster(int row_bytes, int rows) {
  std::string row = "\x1b*b" + std::to_string(row_bytes) + "W" + std::string(row_bytes, '\xaa');
  std::string job = "\x1b*t300R\x1b*r0A";
  for (int i = 0; i < rows; ++i) job += row;
  return job + "\x1b*rB";
}

void BM_DenseRasterPage(benchmark::State& state) {
  const int row_bytes = static_cast<int>(state.range(0));
  const int rows = 300;
  const std::string job = DenseRaster(row_bytes, rows);
  for (auto _ : state) benchmark::DoNotOptimize(preview::InterpretPrintJob(job, 11));
  state.SetItemsProcessed(state.iterations() * row_bytes * 8 * rows);
}
BENCHMARK(BM_DenseRasterPage)->Arg(40)->Arg(320)->Arg(2560)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qor
