// The month-end update of the 200 category sales records (100 of the cash
// file, 100 of the accrual file), against the bare pattern it is built
// on: for the same records of the same files, lock, read, write, flush,
// unlock, with nothing decoded or encoded and nothing shown. Both flush
// every record, as every save of a random-access file does; the third
// loop leaves the flush out, to show what the disk's part is.
//
// System calls per record, as counted with `strace -c -f` over runs of
// 1 and 11 repetitions: the update five, as the bare loop (fcntl
// F_OFD_SETLK to try the lock, pread64, pwrite64, fdatasync, fcntl
// unlock); the flush is most of the time of both. The hang-up guard is
// held once around the whole pass (one rt_sigprocmask pair per update,
// where it was a pair per record, seven calls per record in all), and the
// update's mark is written and removed once per update (about 60 calls,
// 0.3 per record).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

#include "context/fake_station.h"
#include "filetable/file_table.h"
#include "network/shared_files.h"
#include "programs/monthend/month_end_update.h"
#include "records/category_sales.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

constexpr long kCategoryRecords = 100;
constexpr int kFileRows[] = {file_row::kCashSales, file_row::kAccrualSales};

// A drive F of its own with both sales files, each record a month of sales.
class SalesDrive {
 public:
  SalesDrive() : path_(fs::temp_directory_path() / ("qor-monthend-bench-" + std::to_string(getpid()))) {
    fs::create_directories(path_);
    station_ = std::make_unique<DiskStation>(path_.string());
    Context().file_table = DefaultFileTable('F');
    CategorySalesRecord sales;
    sales.sales = {Decimal::FromText("412.50"), Decimal::FromText("1650.75"), Decimal::FromText("9822.10"), 3};
    sales.pieces = {31, 127, 802, 1101};
    sales.tickets = {12, 50, 301, 0};
    for (int row : kFileRows) {
      CategorySalesFile file(station_->files, Context().file_table, row, platform::Access::kReadWrite);
      for (int d = 1; d <= kDepartments; ++d)
        for (int c = 1; c <= kCategories; ++c) file.Write({.department = d, .category = c}, sales);
    }
  }
  ~SalesDrive() {
    station_.reset();
    fs::remove_all(path_);
  }
  qor::Context& Context() { return station_->context; }

 private:
  fs::path path_;
  std::unique_ptr<DiskStation> station_;
};

void MonthEndUpdate(benchmark::State& state) {
  SalesDrive drive;
  for (auto _ : state) benchmark::DoNotOptimize(ClearMonthlyTotals(drive.Context()));
  state.SetItemsProcessed(state.iterations() * 2 * kCategoryRecords);
}
BENCHMARK(MonthEndUpdate)->Unit(benchmark::kMillisecond);

void LockReadWriteUnlock(benchmark::State& state, bool flush) {
  SalesDrive drive;
  Context& ctx = drive.Context();
  for (auto _ : state) {
    FileNames cash = FileParameters(ctx.file_table, file_row::kCashSales);
    FileNames accrual = FileParameters(ctx.file_table, file_row::kAccrualSales);
    auto cash_file = ctx.services.files.OpenRandom(cash.data, cash.record_length, platform::Access::kReadWrite);
    auto accrual_file =
        ctx.services.files.OpenRandom(accrual.data, accrual.record_length, platform::Access::kReadWrite);
    const std::pair<const std::string&, platform::RandomFile*> files[] = {{cash.data, cash_file.get()},
                                                                          {accrual.data, accrual_file.get()}};
    for (long r = 1; r <= kCategoryRecords; ++r) {
      for (auto [name, file] : files) {
        LogRecordLock(ctx, name, r);
        LockLoggedRecords(ctx, 1);
        std::string record = file->Read(r);
        file->Write(r, record);
        if (flush) file->Flush();
        ClearRecordLocks(ctx);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * 2 * kCategoryRecords);
}
BENCHMARK_CAPTURE(LockReadWriteUnlock, flushed, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LockReadWriteUnlock, unflushed, false)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qor
