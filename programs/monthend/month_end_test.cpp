#include <gtest/gtest.h>

#include <signal.h>

#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "base/hex_for_tests.h"
#include "base/record.h"
#include "context/fake_station.h"
#include "filetable/file_table.h"
#include "forms/test_support.h"
#include "network/shared_files.h"
#include "programs/monthend/month_end.h"
#include "programs/monthend/month_end_update.h"
#include "records/category_sales.h"
#include "records/month_end_mark.h"
#include "screen/screen.h"

namespace qor {
namespace {

using test::Golden;

constexpr int kLength = 128;  // rows 18 and 20
constexpr const char* kCash = "C:QdP3.Trn";
constexpr const char* kAccrual = "C:QdP4.Trn";
constexpr long kRecordsInFile = 120;  // 100 categories and 20 records the update must not touch

// Every item of record r of a file set, and different from every other
// record's and file's.
CategorySalesRecord Sales(long record, int file) {
  CategorySalesRecord sales;
  for (int period = 0; period < kSalesPeriods; ++period) {
    const long base = 1000L * file + 10L * record + period;
    sales.sales[period] = Decimal::FromText(std::to_string(base) + ".25");
    sales.pieces[period] = base + 1;
    sales.tickets[period] = base + 2;
  }
  return sales;
}
CategorySalesRecord MonthCleared(CategorySalesRecord sales) {
  sales.sales[kThisMonth] = sales.pieces[kThisMonth] = sales.tickets[kThisMonth] = Decimal();
  return sales;
}

class MonthEnd : public test::ScreenTest {
 protected:
  MonthEnd() { SetUp(station); }

  static void SetUp(FakeStation& at) {
    test::LoadDefaultKeyTables(at);
    Context& c = at.context;
    c.file_table = DefaultFileTable('C');
    c.system.text[1] = "ACME CLEANERS";
    c.system.station = StationNumber{1};
    c.system.start_date = "01/15/26";
    ClearFrom(c, 1, 1);
  }

  // Both files with records 1 to `records`, each record its own Sales.
  void PutSales(long records = kRecordsInFile) {
    for (const char* name : {kCash, kAccrual}) {
      std::string& bytes = station.files.Bytes(name);
      bytes.clear();
      for (long r = 1; r <= records; ++r) bytes += Encoded(name, r, Sales(r, FileOf(name)));
    }
  }
  static int FileOf(const std::string& name) { return name == kCash ? 1 : 2; }
  static std::string Encoded(const std::string& name, long r, const CategorySalesRecord& sales) {
    return EncodeCategorySales(sales, name, r, kLength);
  }
  std::string Record(const std::string& name, long r) {
    return station.files.Bytes(name).substr((r - 1) * kLength, kLength);
  }
  // Record r as the update leaves it, or as it was.
  static std::string Updated(const std::string& name, long r) {
    return Encoded(name, r, MonthCleared(Sales(r, FileOf(name))));
  }
  static std::string Untouched(const std::string& name, long r) { return Encoded(name, r, Sales(r, FileOf(name))); }

  void RunToEnd(const std::string& script) { ScreenTest::RunToEnd(script, [&] { MonthEndJobs(ctx); }); }
};

// ---- the menu

TEST_F(MonthEnd, MenuScreen) {
  RunUntilWaiting("", [&] { MonthEndJobs(ctx); });
  EXPECT_EQ(Shown(1, 25), Golden({
                              " End of Month Jobs                ACME CLEANERS                        01/15/26",
                              "",
                              " ╔═══════════════════════════╗",
                              " ║End of Month Jobs          ║",
                              " ╠═══════════════════════════╣",
                              " ║1  Print Department Sales  ║",
                              " ║                           ║",
                              " ║2  Update Department Sales ║",
                              " ║                           ║",
                              " ║3  Pick-Up Journal         ║",
                              " ╚═══════════════════════════╝",
                              "", "", "", "", "", "", "", "", "", "",
                              "                                     <Esc>",
                              "",
                              "",
                              "Select Option                                                  Stn: 1   9:30 AM_",
                          }));
  EXPECT_EQ(station.terminal.shown.RowAttributes(6), Runs({{0x02, 2}, {0x70, 27}, {0x02, 51}}));
  EXPECT_EQ(station.terminal.shown.RowAttributes(8), Runs({{0x02, 2}, {0x0F, 27}, {0x02, 51}}));
}

TEST_F(MonthEnd, EachWayOutStartsItsProgramAfterPleaseStandBy) {
  PutSales();
  const std::string cash = station.files.Bytes(kCash), accrual = station.files.Bytes(kAccrual);
  struct Case {
    const char* keys;
    const char* next;
  } cases[] = {
      {"{ESC}", "QMENU"},
      {"3", "QPICKUP"},
      {"{DOWN}{DOWN}{ENTER}", "QPICKUP"},
      {"2{ESC}{ESC}", "QMENU"},  // the update given up at its question
      {"1{ESC}{ESC}", "QMENU"},  // the reports left at their menu
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    station.starter.started.clear();
    RunToEnd(c.keys);
    EXPECT_EQ(station.starter.started, std::vector<std::string>{c.next});
    EXPECT_EQ(Shown(22, 22), Golden({"                              Please Stand By..."}));
    EXPECT_EQ(station.files.Bytes(kCash), cash);
    EXPECT_EQ(station.files.Bytes(kAccrual), accrual);
  }
}

// ---- the update

TEST_F(MonthEnd, NoticeAndQuestion) {
  RunUntilWaiting("2", [&] { MonthEndJobs(ctx); });
  EXPECT_EQ(Shown(11, 25), Golden({
                               " ╚═══════════════════════════╝",
                               "",
                               "                   ╔═════════════════════════════════════════╗",
                               "                   ║      **** NOTICE ****                   ║",
                               "                   ║                                         ║",
                               "                   ║ Be sure to Print Department Sales       ║",
                               "                   ║ before doing this update.               ║",
                               "                   ║ All Monthly Totals are set to zero.     ║",
                               "                   ╚═════════════════════════════════════════╝",
                               "",
                               "",
                               "                                 <Esc>=Cancel",
                               "",
                               "",
                               "Press <+> To Update Departments  _                             Stn: 1   9:30 AM",
                           }));
  EXPECT_EQ(station.terminal.shown.RowAttributes(14), Runs({{0x02, 22}, {0x0F, 20}, {0x02, 38}}));
  EXPECT_EQ(station.terminal.shown.RowAttributes(16), Runs({{0x02, 80}}));
}

TEST_F(MonthEnd, EscAtTheQuestionOpensNeitherFile) {
  RunUntilWaiting("2{ESC}", [&] { MonthEndJobs(ctx); });
  EXPECT_FALSE(station.files.Exists(kCash));
  EXPECT_FALSE(station.files.Exists(kAccrual));
  EXPECT_EQ(Shown(25, 25), Golden({"Select Option                                                  Stn: 1   9:30 AM_"}));
}

TEST_F(MonthEnd, UpdateClearsTheMonthOfRecords1To100OfBothFilesAndNothingElse) {
  PutSales();
  RunUntilWaiting("2+", [&] { MonthEndJobs(ctx); });
  EXPECT_EQ(Shown(25, 25), Golden({"Select Option                                                  Stn: 1   9:30 AM_"}))
      << "back at the menu";
  for (const char* name : {kCash, kAccrual}) {
    EXPECT_EQ(station.files.Bytes(name).size(), static_cast<std::size_t>(kRecordsInFile * kLength)) << name;
    for (long r = 1; r <= kRecordsInFile; ++r)
      ASSERT_EQ(Hex(Record(name, r)), Hex(r <= 100 ? Updated(name, r) : Untouched(name, r))) << name << " " << r;
  }
  // Once more, as when the month's update is started twice: the same bytes.
  const std::string cash = station.files.Bytes(kCash), accrual = station.files.Bytes(kAccrual);
  RunUntilWaiting("2+", [&] { MonthEndJobs(ctx); });
  EXPECT_EQ(station.files.Bytes(kCash), cash);
  EXPECT_EQ(station.files.Bytes(kAccrual), accrual);
}

// A record as another program may store it: 12.50 with its trailing
// zero, a zero with a sign, 7 with a leading zero digit, bytes after item
// 12. The update changes the bytes of items 2, 6 and 10 and no other.
TEST_F(MonthEnd, TheUpdateChangesOnlyTheBytesOfTheMonthlyItems) {
  PutSales();
  const std::string stored = FromHex(
      "03 3E 12 50 02 41 05 02 C0 00 00 03 40 00 07 02 40 09 00 00 02 40 03 02 40 04 00 00 "
      "99 88 77 66 55 44 33 22",
      kLength);
  for (const char* name : {kCash, kAccrual}) station.files.Bytes(name).replace(36 * kLength, kLength, stored);
  ASSERT_TRUE(ClearMonthlyTotals(ctx));
  for (const char* name : {kCash, kAccrual})
    EXPECT_EQ(Hex(Record(name, 37)), Hex(FromHex("03 3E 12 50 00 02 C0 00 00 03 40 00 07 00 00 00 02 40 03 00 00 00 "
                                                 "99 88 77 66 55 44 33 22",
                                                 kLength)))
        << name;
}

TEST_F(MonthEnd, MissingFilesAndMissingRecordsAreWrittenWholeAsZeros) {
  PutSales(37);
  station.files.Remove(kCash);
  ASSERT_TRUE(ClearMonthlyTotals(ctx));
  EXPECT_EQ(station.files.Bytes(kCash), std::string(100 * kLength, '\0'));
  const std::string& accrual = station.files.Bytes(kAccrual);
  ASSERT_EQ(accrual.size(), static_cast<std::size_t>(100 * kLength));
  for (long r = 1; r <= 37; ++r) ASSERT_EQ(Hex(Record(kAccrual, r)), Hex(Updated(kAccrual, r))) << r;
  EXPECT_EQ(accrual.substr(37 * kLength), std::string(63 * kLength, '\0'));
}

TEST_F(MonthEnd, ADamagedRecordIsNamedAndTheUpdateStopsThereUntilItIsMended) {
  struct Case {
    const char* file;
    long record;
    const char* message;  // rows 22 and 23
    const char* notice;
  } cases[] = {
      {kCash, 37, "Damaged record 37 of C:QdP3.Trn: the update stopped there. The records before it",
       "are updated; once it is mended, updating again does the rest."},
      {kAccrual, 37, "Damaged record 37 of C:QdP4.Trn: the update stopped there. The records before it",
       "are updated; once it is mended, updating again does the rest."},
      {kCash, 1, "Damaged record 1 of C:QdP3.Trn: the update stopped there. The records before it",
       "are updated; once it is mended, updating again does the rest."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.record));
    PutSales();
    station.files.Bytes(c.file)[(c.record - 1) * kLength] = 9;  // a number longer than eight bytes
    const std::string damaged = Record(c.file, c.record);

    RunUntilWaiting("2+", [&] { MonthEndJobs(ctx); });
    EXPECT_EQ(Shown(22, 25), Golden({c.message, c.notice, "", "Press  <Esc>   _"}));
    for (const char* name : {kCash, kAccrual}) {
      for (long r = 1; r <= kRecordsInFile; ++r) {
        // Cash r comes before accrual r.
        const bool before = r < c.record || (r == c.record && name == kCash && c.file == kAccrual);
        const std::string expected =
            name == c.file && r == c.record ? damaged : before ? Updated(name, r) : Untouched(name, r);
        ASSERT_EQ(Hex(Record(name, r)), Hex(expected)) << name << " " << r;
      }
    }
    EXPECT_TRUE(station.locks.Logged().empty());

    // The update did not finish: its mark stays, and once the record is
    // mended the next start does the rest.
    EXPECT_TRUE(station.files.Exists(kMonthEndMarkName));
    station.files.Bytes(c.file).replace((c.record - 1) * kLength, kLength, Untouched(c.file, c.record));
    station.keyboard = platform::ScriptedKeyboard();
    RunUntilWaiting("", [&] { MonthEndJobs(ctx); });
    EXPECT_EQ(Shown(22, 22), Golden({"                   The update that was cut short is finished"}));
    EXPECT_FALSE(station.files.Exists(kMonthEndMarkName));
    for (const char* name : {kCash, kAccrual})
      for (long r = 1; r <= kRecordsInFile; ++r)
        ASSERT_EQ(Hex(Record(name, r)), Hex(r <= 100 ? Updated(name, r) : Untouched(name, r))) << name << " " << r;
  }
}

TEST_F(MonthEnd, AFileThatCannotBeWrittenIsNamedAndTheLockIsCleared) {
  PutSales();
  station.faults.FailCall(platform::FileCall::kWrite, 2);  // accrual record 1, after cash record 1
  RunUntilWaiting("2+", [&] { MonthEndJobs(ctx); });
  EXPECT_EQ(Shown(22, 23),
            Golden({"   File QdP4.Trn: cannot write record 1: No space left on device. The update",
                    "stopped there; once that is put right, updating again does the rest."}));
  EXPECT_EQ(Hex(Record(kCash, 1)), Hex(Updated(kCash, 1)));
  EXPECT_EQ(Hex(Record(kCash, 2)), Hex(Untouched(kCash, 2)));
  EXPECT_TRUE(station.locks.Logged().empty());
}

// ---- an update cut short

// Every category record of both files as the update leaves it, and no mark.
::testing::AssertionResult AllUpdated(FakeStation& at) {
  for (const char* name : {kCash, kAccrual})
    for (long r = 1; r <= kRecordsInFile; ++r)
      if (at.files.Bytes(name).substr((r - 1) * kLength, kLength) !=
          EncodeCategorySales(r <= 100 ? MonthCleared(Sales(r, name == std::string(kCash) ? 1 : 2))
                                       : Sales(r, name == std::string(kCash) ? 1 : 2),
                              name, r, kLength))
        return ::testing::AssertionFailure() << "record " << r << " of " << name << " is not updated";
  if (at.files.Exists(kMonthEndMarkName)) return ::testing::AssertionFailure() << "the mark is still there";
  return ::testing::AssertionSuccess();
}

// A kill that no guard holds back, halfway through the update: the mark
// it wrote before its first change stays, and the next start of QMONTH
// says that the update was cut short and finishes it.
TEST_F(MonthEnd, AnUpdateKilledHalfwayIsFinishedByTheNextStart) {
  PutSales();
  ctx.system.station = StationNumber{2};
  station.faults.KillAtCall(platform::FileCall::kWrite, 51);  // cash 26, after 25 records of each file
  EXPECT_THROW(ClearMonthlyTotals(ctx), platform::SimulatedKill);
  EXPECT_EQ(ReadMonthEndMark(station.files), (MonthEndMark{"2", "01-15-2026", "09:30:00"}));
  EXPECT_EQ(Hex(Record(kAccrual, 25)), Hex(Updated(kAccrual, 25)));
  EXPECT_EQ(Hex(Record(kCash, 26)), Hex(Untouched(kCash, 26)));
  EXPECT_TRUE(station.locks.Logged().empty());

  ctx.system.station = StationNumber{3};
  RunUntilWaiting("", [&] { MonthEndJobs(ctx); });
  EXPECT_EQ(Shown(22, 25), Golden({"                   The update that was cut short is finished",
                                   "It was begun at station 2 on 01-15-2026 at 09:30:00.",
                                   "",
                                   "Press  <Esc>   _"}));
  EXPECT_TRUE(AllUpdated(station));
  station.keyboard = platform::ScriptedKeyboard();
  RunUntilWaiting("", [&] { MonthEndJobs(ctx); });
  EXPECT_EQ(Shown(25, 25), Golden({"Select Option                                                  Stn: 3   9:30 AM_"}))
      << "the next start goes to the menu: nothing more to finish";
}

// While it finishes, the start says what it does.
TEST_F(MonthEnd, TheStartSaysItFinishesAnUpdateCutShortWhileItDoes) {
  PutSales();
  station.files.ReplaceText(kMonthEndMarkName, FormatMonthEndMark({"2", "01-15-2026", "09:30:00"}));
  std::string shown;
  LocksThatLetTheTestAct peek(station.locks, [&](bool) {
    if (shown.empty()) shown = test::ScreenRows(station.terminal.shown, 22, 23);
  });
  Context starting(station.ServicesWith(station.keyboard, peek));
  starting.file_table = ctx.file_table;
  starting.input.key_tables = ctx.input.key_tables;
  starting.system = ctx.system;
  EXPECT_THROW(MonthEndJobs(starting), platform::KeyboardScriptExhausted);
  EXPECT_EQ(shown, Golden({"       An update of the department sales was cut short: finishing it...",
                           "It was begun at station 2 on 01-15-2026 at 09:30:00."}));
}

// The mark is a file any station's user may write: what it says stays on
// the notice bar, and a damaged one is finished all the same.
TEST_F(MonthEnd, AMarkOfAnyContentIsFinishedAndStaysOnTheNoticeBar) {
  for (const std::string& content : {FormatMonthEndMark({std::string(200, '7'), "01-15-2026", "09:30:00"}),
                                     std::string("\x1b[2J")}) {
    SCOPED_TRACE(Hex(content));
    PutSales();
    station.files.ReplaceText(kMonthEndMarkName, content);
    station.keyboard = platform::ScriptedKeyboard();
    RunUntilWaiting("", [&] { MonthEndJobs(ctx); });
    EXPECT_EQ(Shown(24, 25), Golden({"", "Press  <Esc>   _"}));
    EXPECT_TRUE(AllUpdated(station));
  }
}

// A kill before the mark is written: nothing was changed, and the next
// start has nothing to finish.
TEST_F(MonthEnd, AnUpdateKilledBeforeItsMarkChangedNothing) {
  PutSales();
  const std::string cash = station.files.Bytes(kCash), accrual = station.files.Bytes(kAccrual);
  station.faults.KillAtCall(platform::FileCall::kReplaceText, 1);
  EXPECT_THROW(ClearMonthlyTotals(ctx), platform::SimulatedKill);
  EXPECT_FALSE(station.files.Exists(kMonthEndMarkName));
  EXPECT_EQ(station.files.Bytes(kCash), cash);
  EXPECT_EQ(station.files.Bytes(kAccrual), accrual);
  RunUntilWaiting("", [&] { MonthEndJobs(ctx); });
  EXPECT_EQ(Shown(25, 25), Golden({"Select Option                                                  Stn: 1   9:30 AM_"}));
}

// A station that began an update after this one wrote its own mark: this
// one's end leaves it, for that update may still be cut short.
TEST_F(MonthEnd, TheMarkIsRemovedOnlyByTheUpdateThatWroteIt) {
  PutSales();
  const std::string theirs = FormatMonthEndMark({"4", "01-15-2026", "09:30:05"});
  int locks_taken = 0;
  LocksThatLetTheTestAct meanwhile(station.locks, [&](bool) {
    if (++locks_taken == 10) station.files.ReplaceText(kMonthEndMarkName, theirs);
  });
  Context updating(station.ServicesWith(station.keyboard, meanwhile));
  updating.file_table = ctx.file_table;
  updating.system = ctx.system;
  ASSERT_TRUE(ClearMonthlyTotals(updating));
  EXPECT_EQ(station.files.ReadText(kMonthEndMarkName), theirs);
}

// A hang-up or a request to end at any file call of the update, from its
// mark to the mark's removal, acts only once the update is done.
TEST_F(MonthEnd, AHangUpOrARequestToEndAtAnyStepActsOnlyOnceTheUpdateIsDone) {
  static FakeStation* g_station = nullptr;
  static int g_signal = 0;
  static bool g_done_at_delivery = false;
  g_station = &station;
  struct sigaction noted {}, old_hup {}, old_term {};
  noted.sa_handler = [](int signal) {
    g_signal = signal;
    g_done_at_delivery = static_cast<bool>(AllUpdated(*g_station));
  };
  sigaction(SIGHUP, &noted, &old_hup);
  sigaction(SIGTERM, &noted, &old_term);
  for (auto [how, signal] : {std::pair{platform::KillBy::kHangUp, SIGHUP},
                             std::pair{platform::KillBy::kTerminate, SIGTERM}}) {
    int n = 1;
    for (;; ++n) {
      SCOPED_TRACE("signal " + std::to_string(signal) + " at call " + std::to_string(n));
      PutSales();
      g_signal = 0;
      station.faults.KillAtAnyCall(n, how);
      ASSERT_TRUE(ClearMonthlyTotals(ctx));
      if (g_signal == 0) break;  // past the update's last call
      ASSERT_EQ(g_signal, signal);
      ASSERT_TRUE(g_done_at_delivery);
    }
    EXPECT_GT(n, 2 * 2 * 100) << "a write and a flush for each of the 200 records";
  }
  sigaction(SIGHUP, &old_hup, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);
}

TEST_F(MonthEnd, WaitsForARecordThatAnotherStationHoldsAndSaysSo) {
  platform::LockTable shared;
  FakeStation holder({}, &shared);
  FakeStation waiter({}, &shared);
  SetUp(waiter);
  for (const char* name : {kCash, kAccrual}) {
    std::string& bytes = waiter.files.Bytes(name);
    for (long r = 1; r <= kRecordsInFile; ++r) bytes += Untouched(name, r);
  }
  LogRecordLock(holder.context, kCash, 37);
  ASSERT_EQ(LockLoggedRecords(holder.context, 0), 0);

  std::string shown_while_waiting;
  std::string records_while_waiting;  // cash 36 and 37
  LocksWithAWait locks(waiter.locks, [&] {
    shown_while_waiting = test::ScreenRows(waiter.terminal.shown, 22, 23);
    records_while_waiting = waiter.files.Bytes(kCash).substr(35 * kLength, 2 * kLength);
    waiter.keyboard.TypeAhead("{ESC}");  // struck while waiting, meant for no screen
    ClearRecordLocks(holder.context);
  });
  Context waiting(waiter.ServicesWith(waiter.keyboard, locks));
  waiting.file_table = waiter.context.file_table;
  waiting.input.key_tables = waiter.context.input.key_tables;
  waiting.system = waiter.context.system;

  waiter.keyboard = platform::ScriptedKeyboard("2+");
  EXPECT_THROW(MonthEndJobs(waiting), platform::KeyboardScriptExhausted) << "back at the menu, the Esc dropped";
  EXPECT_EQ(shown_while_waiting, Golden({"         Waiting for record 37 of C:QdP3.Trn, held by another station", ""}));
  EXPECT_EQ(Hex(records_while_waiting), Hex(Updated(kCash, 36) + Untouched(kCash, 37)))
      << "37 not written before its lock is held";
  EXPECT_TRUE(waiter.starter.started.empty());
  EXPECT_EQ(test::ScreenRows(waiter.terminal.shown, 25, 25),
            Golden({"Select Option                                                  Stn: 1   9:30 AM_"}));
  for (const char* name : {kCash, kAccrual})
    for (long r = 1; r <= kRecordsInFile; ++r)
      ASSERT_EQ(Hex(waiter.files.Bytes(name).substr((r - 1) * kLength, kLength)),
                Hex(r <= 100 ? Updated(name, r) : Untouched(name, r)))
          << name << " " << r;
  EXPECT_TRUE(locks.Logged().empty());
}

}  // namespace
}  // namespace qor
