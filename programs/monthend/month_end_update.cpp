#include "programs/monthend/month_end_update.h"

#include <optional>
#include <string>

#include "base/record.h"
#include "base/text.h"
#include "filetable/file_table.h"
#include "forms/boxes.h"
#include "frame/lock_waits.h"
#include "frame/startup.h"
#include "history/kept_months.h"
#include "network/shared_files.h"
#include "network/station_reader_locks.h"
#include "platform/save_guard.h"
#include "records/category_sales.h"
#include "records/month_end_mark.h"
#include "screen/field_input.h"
#include "screen/screen.h"

namespace qor {

namespace {

constexpr const char* kUpdating = " Updating Departments... ";

void ShowUpdateNotice(Context& ctx) {
  DrawFrame(ctx, 13, 20, 19, 62, false);
  PrintAtColour(ctx, 14, 23, "    **** NOTICE ****", 1);
  SetColour(ctx, 0);
  PrintAt(ctx, 16, 22, "Be sure to Print Department Sales");
  PrintAt(ctx, 17, 22, "before doing this update.");
  PrintAt(ctx, 18, 22, "All Monthly Totals are set to zero.");
  SetColour(ctx, 1);
}

bool UpdateConfirmed(Context& ctx) {
  ShowMessage(ctx, " <Esc>=Cancel ");
  ShowPrompt(ctx, "Press <+> To Update Departments");
  return !InputField(ctx, 34, 24, "K", 1, 0, {.key_table_mask = "12"}).EndedBy("ESC");
}

void ShowUpdating(Context& ctx) {
  ShowMessage(ctx, kUpdating);
  PrintAt(ctx, 23, 1, "");
  ctx.services.terminal.Present(ctx.screen);
}

// Whether both tables name the same cash and accrual sales files.
bool SameSalesFiles(const FileTable& one, const FileTable& other) {
  for (int row : {file_row::kCashSales, file_row::kAccrualSales}) {
    const FileNames a = FileParameters(one, row), b = FileParameters(other, row);
    if (a.data != b.data || a.record_length != b.record_length) return false;
  }
  return true;
}

// The month kept before its figures go (history/), read under the
// station's own locks; a wait for one says on the message bar what it
// waits for, and the screen is as it was after. False, and the reason on
// the message bar, when it could not be kept whole: nothing is updated.
bool KeepTheMonth(Context& ctx) {
  StationReaderLocks locks(ctx.services.locks, ctx.services.files.CurrentDrive());
  LockWaitMessage message(ctx);
  LockWait wait;
  wait.waiting = [&](const std::string& what) { message.Say(what); };
  const KeepingOutcome kept = KeepMonth(ctx.services.files, locks, wait, ctx.services.clock, ThisStation(ctx.system));
  message.PutBack();
  if (!kept.Kept()) {
    ShowFileError(ctx, Error("Nothing was updated, as " + kept.error));
    return false;
  }
  if (!SameSalesFiles(kept.table, ctx.file_table)) {
    // Kept by a table another station has written since this program
    // started: the files this program would set to zero may not be the
    // ones kept.
    ShowFileError(ctx, Error(std::string("Nothing was updated: ") + kFileTableName +
                             " was changed since QMONTH started; start QMONTH again"));
    return false;
  }
  return true;
}

// Clears the station's record locks when the work on a record ends,
// however it ends.
struct LocksClearedAtEnd {
  Context& ctx;
  ~LocksClearedAtEnd() { ClearRecordLocks(ctx); }
};

// The record as the file holds it under its lock, its monthly items set to
// zero and written back whole. False, and nothing written, when the record
// cannot be decoded; the lock is cleared either way.
bool ClearMonthlyItems(Context& ctx, CategorySalesFile& file, CategoryKey key) {
  LocksClearedAtEnd clear{ctx};
  LogRecordLock(ctx, file.Name(), key.Record());
  LockLoggedRecordsSaying(ctx, file.Name(), key.Record());
  CategorySalesRecord sales;
  try {
    sales = file.Read(key);
  } catch (const DamagedRecord&) {
    return false;
  }
  sales.sales[kThisMonth] = Decimal();
  sales.pieces[kThisMonth] = Decimal();
  sales.tickets[kThisMonth] = Decimal();
  file.Write(key, sales);
  return true;
}

Error StoppedAt(const CategorySalesFile& file, CategoryKey key) {
  return Error("Damaged record " + std::to_string(key.Record()) + " of " + file.Name() +
               ": the update stopped there. The records before it are updated; once it is mended, "
               "updating again does the rest.");
}

// Cash r, then accrual r, for r = 1 to 100. The reason the pass stopped,
// if it did.
std::optional<Error> ClearRecords(Context& ctx, CategorySalesFile& cash, CategorySalesFile& accrual) {
  for (int department = 1; department <= kDepartments; ++department) {
    for (int category = 1; category <= kCategories; ++category) {
      const CategoryKey key{.department = department, .category = category};
      for (CategorySalesFile* file : {&cash, &accrual})
        if (!ClearMonthlyItems(ctx, *file, key)) return StoppedAt(*file, key);
    }
  }
  return std::nullopt;
}

// Both files open at once for the pass, then closed and released.
std::optional<Error> ClearBothFiles(Context& ctx) {
  std::optional<Error> stopped;
  std::string names[2];
  {
    CategorySalesFile cash(ctx.services.files, ctx.file_table, file_row::kCashSales, platform::Access::kReadWrite);
    UpdateSharedFileSize(cash.File());
    CategorySalesFile accrual(ctx.services.files, ctx.file_table, file_row::kAccrualSales,
                              platform::Access::kReadWrite);
    UpdateSharedFileSize(accrual.File());
    stopped = ClearRecords(ctx, cash, accrual);
    names[0] = cash.Name();
    names[1] = accrual.Name();
  }
  for (const std::string& name : names) ClearSharedFile(ctx, name);
  return stopped;
}

// The update's start, everything it does before its first change: its
// mark, on disk before any record changes, so that an update cut short
// from then on, by anything (a kill, a power loss), is finished by the
// next start of the program. Under the mark's lock, which the end takes
// too, so that an end never removes a mark another station has just
// written.
MonthEndMark BeginUpdate(Context& ctx) {
  const MonthEndMark mark{std::to_string(ThisStation(ctx.system).number), ctx.services.clock.Date(),
                          ctx.services.clock.Time()};
  RewriteUnderFileLock(ctx, kMonthEndMarkName, [&] { WriteMonthEndMark(ctx.services.files, mark); });
  return mark;
}

// The update's end, once every record is written: its mark removed,
// unless an update begun since (at another station) wrote its own, which
// may still be cut short.
void EndUpdate(Context& ctx, const MonthEndMark& mark) {
  RewriteUnderFileLock(ctx, kMonthEndMarkName, [&] {
    if (ReadMonthEndMark(ctx.services.files) == mark) RemoveMonthEndMark(ctx.services.files);
  });
}

// "It was begun at station 2 on 01-15-2026 at 09:30:00.", or nothing for
// a mark that cannot be read; never more than the notice bar holds, for
// the mark is a file any station's user may write.
std::string WhenBegun(const MonthEndMark& mark) {
  if (mark.station.empty() || mark.date.empty() || mark.time.empty()) return "";
  return ("It was begun at station " + mark.station + " on " + mark.date + " at " + mark.time + ".")
      .substr(0, platform::kColumns);
}

}  // namespace

bool ClearMonthlyTotals(Context& ctx) {
  std::optional<Error> stopped;
  {
    // An Esc struck while waiting for a lock would end the program at the
    // menu: keys struck during the update are dropped.
    platform::DiscardKeysStruckMeanwhile dropped(ctx.services.keyboard);
    // Once begun, the update finishes: a hang-up or a request to end that
    // comes meanwhile takes its course after the last record is written.
    // Locks are still waited for, and the waits still say so.
    platform::SaveGuard hold_hang_up;
    try {
      const MonthEndMark mark = BeginUpdate(ctx);
      stopped = ClearBothFiles(ctx);
      // A pass that stopped leaves the mark: the next start tries again.
      if (!stopped) EndUpdate(ctx, mark);
    } catch (const Error& error) {
      // A file that cannot be opened or written: what was written stays.
      stopped = Error(std::string(error.what()) +
                      ". The update stopped there; once that is put right, updating again does the rest.");
    }
  }
  if (stopped) ShowFileError(ctx, *stopped);
  return !stopped;
}

void FinishUpdateCutShort(Context& ctx) {
  std::optional<MonthEndMark> mark;
  try {
    mark = ReadMonthEndMark(ctx.services.files);
  } catch (const Error& unreadable) {
    ShowFileError(ctx, unreadable);
    return;
  }
  if (!mark) return;
  ShowMessage(ctx, " An update of the department sales was cut short: finishing it... ");
  ShowNotice(ctx, WhenBegun(*mark));
  ctx.services.terminal.Present(ctx.screen);
  if (!ClearMonthlyTotals(ctx)) return;
  ShowMessage(ctx, " The update that was cut short is finished ");
  ShowNotice(ctx, WhenBegun(*mark));
  WaitForEsc(ctx);
}

void UpdateDepartmentSales(Context& ctx) {
  ShowUpdateNotice(ctx);
  if (!UpdateConfirmed(ctx)) return;
  ShowUpdating(ctx);
  // From "+" on the update finishes: a hang-up while the month is kept
  // waits for the update's last record too.
  platform::SaveGuard hold_hang_up;
  if (KeepTheMonth(ctx)) ClearMonthlyTotals(ctx);
}

}  // namespace qor
