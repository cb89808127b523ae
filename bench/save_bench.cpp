// A save of several records as QPRICE's Tab on a category makes it: the
// price record and its change record, all-or-nothing through the
// station's journal, under the price record's lock: four writes, each
// flushed (the journal, the two records, the journal cleared). Beside it,
// the two records written raw under the same lock, each twice, with as
// many flushes: what the journal may cost on top is the system calls
// between, never a change of the directory (which would make every
// station read its listing again).
//
// System calls per save, as counted with
// `strace -c -f build/bench/save_bench --benchmark_filter=...`.

#include <benchmark/benchmark.h>

#include "bench/scratch_installation.h"
#include "context/fake_station.h"
#include "frame/startup.h"
#include "network/shared_files.h"
#include "programs/pricelist/screens.h"
#include "filetable/file_table.h"
#include "records/price_changes.h"
#include "records/price_list.h"

namespace qor {
namespace {

constexpr CategoryKey kCategory{2, 4};

// A fresh installation, and a station started in it as QPRICE starts.
class Shop {
 public:
  Shop() : installation_("qor-save-bench", 0), station_(installation_.DriveF()) {
    StartUp(station_.context, kPriceListProgram);
  }
  Context& ctx() { return station_.context; }

 private:
  ScratchInstallation installation_;
  DiskStation station_;
};

void SaveOfACategoryThroughTheJournal(benchmark::State& state) {
  Shop shop;
  Context& ctx = shop.ctx();
  PriceFile file = OpenPriceFile(ctx);
  const GridValues form;  // nothing changed: the save writes both records all the same
  for (auto _ : state) SaveCategoryChanges(ctx, file, kCategory, form, form);
  ClosePriceFile(ctx, file);
}
BENCHMARK(SaveOfACategoryThroughTheJournal)->Unit(benchmark::kMicrosecond);

void RawLockedSaveOfTheTwoRecords(benchmark::State& state) {
  Shop shop;
  Context& ctx = shop.ctx();
  platform::FileSystem& files = ctx.services.files;
  const FileNames prices = FileParameters(ctx.file_table, file_row::kPriceList);
  const std::string changes = PriceChangeFileName(ctx.file_table);
  for (auto _ : state) {
    LogRecordLock(ctx, prices.data, kCategory.Record());
    LockLoggedRecords(ctx, 1);
    auto price_file = files.OpenRandom(prices.data, prices.record_length, platform::Access::kReadWrite);
    auto change_file = files.OpenRandom(changes, kPriceChangeRecordLength, platform::Access::kReadWrite);
    const std::string price = price_file->Read(kCategory.Record());
    const std::string change = change_file->Read(kCategory.Record());
    for (int twice = 0; twice < 2; ++twice) {  // as many writes and flushes as the journal's save
      price_file->Write(kCategory.Record(), price);
      price_file->Flush();
      change_file->Write(kCategory.Record(), change);
      change_file->Flush();
    }
    ClearRecordLocks(ctx);
  }
}
BENCHMARK(RawLockedSaveOfTheTwoRecords)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qor
