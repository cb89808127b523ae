/*
 * Fills a demo shop's history by replaying month ends. The sales files are read once at the start;
 * then, from the oldest month to the newest, scaled figures are written into them and KeepMonth is
 * run with a fake clock set in that month. At the end the bytes read at the start are put back.
 */
#include "tools/guide_shots/demo_months.h"

#include <map>
#include <stdexcept>

#include "filetable/file_table.h"
#include "history/kept_months.h"
#include "platform/files.h"
#include "platform/record_locks.h"
#include "records/category_sales.h"

namespace qor::guide {

namespace {

constexpr int kLastYear = 2025, kLastMonth = 12;
constexpr int kSalesRows[] = {file_row::kCashSales, file_row::kAccrualSales};

// Between 0.70 and 1.30 of the demo's month, by department and month, and
// a busier December.
Decimal Factor(int department, int month) {
  // The remainder runs from 0 to 60, which gives 0.70 to 1.30. Department 3 in May: 51 + 145 =
  // 196, remainder 13, factor 0.83. The result is the same on each run, so the pictures stay
  // comparable.
  Decimal factor = Decimal(70 + (department * 17 + month * 29) % 61) / 100;
  return month == 12 ? factor * Decimal::FromText("1.25") : factor;
}

void PutMonth(platform::FileSystem& files, const FileTable& table, int row,
              const std::map<long, CategorySalesRecord>& demo, int month) {
  CategorySalesFile file(files, table, row, platform::Access::kReadWrite);
  for (const auto& [record, figures] : demo) {
    // Turns a record number back into its key, taking records to count from 1 through all
    // categories of department 1, then those of department 2, and so on.
    const CategoryKey key{static_cast<int>((record - 1) / kCategories) + 1, static_cast<int>((record - 1) % kCategories) + 1};
    // Starts from the demo's figures and not from the file, so the factors of successive months do
    // not multiply up. Figures other than this month's stay as they are.
    CategorySalesRecord changed = figures;
    const Decimal factor = Factor(key.department, month);
    changed.sales[kThisMonth] = (figures.sales[kThisMonth] * factor).Rounded(2);
    changed.pieces[kThisMonth] = (figures.pieces[kThisMonth] * factor).Rounded(0);
    changed.tickets[kThisMonth] = (figures.tickets[kThisMonth] * factor).Rounded(0);
    file.Write(key, changed);
  }
}

}  // namespace

void KeepDemoMonths(const std::string& shop, int count) {
  platform::DiskFileSystem files('C', {}, shop);
  platform::DiskReaderLocks locks(files);
  const FileTable table = ParseFileTable(files.ReadText(kFileTableName), false);
  std::map<int, std::map<long, CategorySalesRecord>> demo;
  std::map<int, std::string> bytes;
  for (int row : kSalesRows) {
    bytes[row] = files.ReadText(FileParameters(table, row).data);
    CategorySalesFile file(files, table, row, platform::Access::kRead);
    for (int department = 1; department <= kDepartments; ++department)
      for (int category = 1; category <= kCategories; ++category)
        demo[row][CategoryKey{department, category}.Record()] = file.Read({department, category});
  }
  for (int back = count - 1; back >= 0; --back) {
    // Counts months from year 0 so that going back crosses years: 12 back from 24311 is 24299,
    // which is year 2024, remainder 11, December.
    const int months = kLastYear * 12 + (kLastMonth - 1) - back;
    const int year = months / 12, month = months % 12 + 1;
    for (int row : kSalesRows) PutMonth(files, table, row, demo[row], month);
    platform::FakeClock clock;
    // Every month has a 28th, so the date is valid whatever the month.
    clock.date = (month < 10 ? "0" : "") + std::to_string(month) + "-28-" + std::to_string(year);
    clock.time = "18:00:00";
    const KeepingOutcome kept = KeepMonth(files, locks, {}, clock, StationNumber{1});
    if (!kept.Kept()) throw std::runtime_error("the demo's months: " + kept.error);
  }
  for (int row : kSalesRows) files.ReplaceText(FileParameters(table, row).data, bytes[row]);
}

}  // namespace qor::guide
