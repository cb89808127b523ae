#include <gtest/gtest.h>

#include <signal.h>

#include <functional>
#include <map>
#include <memory>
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
  // Record 37 of file 1 in period 2 has the base 1000 + 370 + 2 = 1372, so sales are 1372.25,
  // pieces 1373 and tickets 1374. No figure is zero, so a cleared month always shows.
  CategorySalesRecord sales;
  for (int period = 0; period < kSalesPeriods; ++period) {
    const long base = 1000L * file + 10L * record + period;
    sales.sales[period] = Decimal::FromText(std::to_string(base) + ".25");
    sales.pieces[period] = base + 1;
    sales.tickets[period] = base + 2;
  }
  return sales;
}
// What the update should make of a record: the month's three figures are 0 and the other periods
// keep theirs. The argument is a copy, so the caller's record stays as it was.
CategorySalesRecord MonthCleared(CategorySalesRecord sales) {
  sales.sales[kThisMonth] = sales.pieces[kThisMonth] = sales.tickets[kThisMonth] = Decimal();
  return sales;
}

class MonthEnd : public test::ScreenTest {
 protected:
  MonthEnd() { SetUp(station); }

  static void SetUp(FakeStation& at) {
    test::StartStation(at);
    at.context.file_table = DefaultFileTable('C');
    at.files.ReplaceText(kFileTableName, FormatFileTable(at.context.file_table));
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
    return EncodeCategorySalesRecord(sales, name, r, kLength);
  }
  std::string Record(const std::string& name, long r) {
    return station.files.Bytes(name).substr((r - 1) * kLength, kLength);
  }
  // Record r as the update leaves it, or as it was.
  static std::string Updated(const std::string& name, long r) {
    return Encoded(name, r, MonthCleared(Sales(r, FileOf(name))));
  }
  static std::string Untouched(const std::string& name, long r) { return Encoded(name, r, Sales(r, FileOf(name))); }

  // Hides the fixture's inherited function of the same name, hence the qualified call inside. The
  // script must lead out of the menu.
  void RunToEnd(const std::string& script) { ScreenTest::RunToEnd(script, [&] { MonthEndJobs(ctx); }); }
};

// ---- the menu

TEST_F(MonthEnd, MenuScreen) {
  // With no keys in the script, the program stops at its first wait, with the menu just drawn.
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
  // The runs add up to the 80 columns: 2 up to the frame, 27 of option text, 51 for the rest. Row
  // 6 is the option the menu starts on, so its attribute differs from that of row 8.
  EXPECT_EQ(station.terminal.shown.RowAttributes(6), Runs({{0x02, 2}, {0x70, 27}, {0x02, 51}}));
  EXPECT_EQ(station.terminal.shown.RowAttributes(8), Runs({{0x02, 2}, {0x0F, 27}, {0x02, 51}}));
}

// The files are filled first, so that the last two cases can show that giving up a job changes no
// byte.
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
    // The station lives through all the cases, so the programs started by the case before have to
    // be forgotten.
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
  // The marked run covers columns 23 to 42 and ends with the last star of the notice. Row 16 is
  // ordinary text and has a single attribute across its 80 columns.
  EXPECT_EQ(station.terminal.shown.RowAttributes(14), Runs({{0x02, 22}, {0x0F, 20}, {0x02, 38}}));
  EXPECT_EQ(station.terminal.shown.RowAttributes(16), Runs({{0x02, 80}}));
}

// No files are put in place here. The update creates missing files, so their absence afterwards
// shows that the question comes before any opening.
TEST_F(MonthEnd, EscAtTheQuestionOpensNeitherFile) {
  RunUntilWaiting("2{ESC}", [&] { MonthEndJobs(ctx); });
  EXPECT_FALSE(station.files.Exists(kCash));
  EXPECT_FALSE(station.files.Exists(kAccrual));
  EXPECT_EQ(Shown(25, 25), Golden({"Select Option                                                  Stn: 1   9:30 AM_"}));
}

TEST_F(MonthEnd, UpdateClearsTheMonthOfRecords1To100OfBothFilesAndNothingElse) {
  PutSales();
  // The 2 chooses the update and the plus sign answers its question; the script then runs out at
  // the menu.
  RunUntilWaiting("2+", [&] { MonthEndJobs(ctx); });
  EXPECT_EQ(Shown(25, 25), Golden({"Select Option                                                  Stn: 1   9:30 AM_"}))
      << "back at the menu";
  for (const char* name : {kCash, kAccrual}) {
    // The length is checked as well, since a record appended at the end would escape the loop
    // below.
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

// Cash is missing altogether and accrual ends after record 37. Both must come out with 100
// records, 12,800 bytes, and not with the 120 of the other tests.
TEST_F(MonthEnd, MissingFilesAndMissingRecordsAreWrittenWholeAsZeros) {
  PutSales(37);
  station.files.Remove(kCash);
  ASSERT_TRUE(ClearMonthlyTotals(ctx));
  // A record whose figures are all zero is stored as 128 zero bytes.
  EXPECT_EQ(station.files.Bytes(kCash), std::string(100 * kLength, '\0'));
  const std::string& accrual = station.files.Bytes(kAccrual);
  ASSERT_EQ(accrual.size(), static_cast<std::size_t>(100 * kLength));
  for (long r = 1; r <= 37; ++r) ASSERT_EQ(Hex(Record(kAccrual, r)), Hex(Updated(kAccrual, r))) << r;
  // The 63 records from 38 to 100 were not there before and are written as zeros.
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
  RunUntilWaiting("", [&] { ClearMonthlyTotals(ctx); });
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
          EncodeCategorySalesRecord(r <= 100 ? MonthCleared(Sales(r, name == std::string(kCash) ? 1 : 2))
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
  EXPECT_TRUE(station.files.Folders("HISTORY").empty()) << "the month is kept before the mark, not by the finish";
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

// A hang-up or a request to end at any file call from the "+" on, the
// keeping of the month included, acts only once the update is done.
TEST_F(MonthEnd, AHangUpOrARequestToEndAtAnyStepActsOnlyOnceTheUpdateIsDone) {
  static FakeStation* g_station = nullptr;
  static int g_signal = 0;
  static bool g_done_at_delivery = false;
  g_station = &station;
  struct sigaction noted {}, old_hup {}, old_term {};
  noted.sa_handler = [](int signal) {
    g_signal = signal;
    g_done_at_delivery = static_cast<bool>(AllUpdated(*g_station)) &&
                         g_station->files.Folders("HISTORY") == std::vector<std::string>{"2026-01"};
  };
  sigaction(SIGHUP, &noted, &old_hup);
  sigaction(SIGTERM, &noted, &old_term);
  for (auto [how, signal] : {std::pair{platform::KillBy::kHangUp, SIGHUP},
                             std::pair{platform::KillBy::kTerminate, SIGTERM}}) {
    int n = 1;
    for (;; ++n) {
      SCOPED_TRACE("signal " + std::to_string(signal) + " at call " + std::to_string(n));
      PutSales();
      for (const std::string& month : station.files.Folders("HISTORY")) station.files.RemoveFolder("HISTORY/" + month);
      g_signal = 0;
      station.faults.KillAtAnyCall(n, how);
      station.keyboard = platform::ScriptedKeyboard("+");
      UpdateDepartmentSales(ctx);
      if (g_signal == 0) break;  // past the update's last call
      ASSERT_EQ(g_signal, signal);
      ASSERT_TRUE(g_done_at_delivery);
    }
    EXPECT_GT(n, 2 * 2 * 100) << "a write and a flush for each of the 200 records";
  }
  sigaction(SIGHUP, &old_hup, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);
}

// ---- the month kept first

// The files of the month as the shop has them now: the file table and
// both sales files (the fixture has no departments, prices or company).
std::map<std::string, std::string> MonthFiles(platform::FileSystem& files) {
  std::map<std::string, std::string> month;
  for (const char* name : {kFileTableName, kCash, kAccrual}) month[name] = files.ReadText(name);
  return month;
}
std::map<std::string, std::string> KeptFiles(platform::FileSystem& files, const std::string& folder) {
  std::unique_ptr<platform::FileSystem> kept = files.Folder(folder);
  std::map<std::string, std::string> month;
  for (const char* name : {kFileTableName, kCash, kAccrual}) month[name] = kept->ReadText(name);
  return month;
}

// The update keeps the month before its first change, as it was; nothing
// on screen says so. Killed right after (at the mark, its first write to
// the shop's files), it leaves the month kept and nothing changed, and
// may be run again: the month is kept again.
TEST_F(MonthEnd, TheMonthIsKeptAsItWasBeforeTheUpdateChangesAnything) {
  PutSales();
  ctx.system.station = StationNumber{2};
  const std::map<std::string, std::string> before = MonthFiles(station.files);
  station.faults.KillAtCall(platform::FileCall::kReplaceText, 1);
  station.keyboard.Type("2+");
  EXPECT_THROW(MonthEndJobs(ctx), platform::SimulatedKill);
  EXPECT_EQ(Shown(22, 22), Golden({"                            Updating Departments..."}));
  EXPECT_EQ(station.files.Folders("HISTORY"), std::vector<std::string>{"2026-01"});
  EXPECT_EQ(KeptFiles(station.files, "HISTORY/2026-01"), before);
  EXPECT_EQ(station.files.Folder("HISTORY/2026-01")->ReadText("KEPT.TXT"), "\"01-15-2026\",\"09:30:00\"\r\n");
  EXPECT_EQ(MonthFiles(station.files), before);
  EXPECT_FALSE(station.files.Exists(kMonthEndMarkName));

  station.keyboard = platform::ScriptedKeyboard();
  RunUntilWaiting("2+", [&] { MonthEndJobs(ctx); });
  EXPECT_EQ(Shown(25, 25), Golden({"Select Option                                                  Stn: 2   9:30 AM_"}));
  EXPECT_TRUE(AllUpdated(station));
  EXPECT_EQ(station.files.Folders("HISTORY"), (std::vector<std::string>{"2026-01", "2026-01-2"}));
  EXPECT_EQ(KeptFiles(station.files, "HISTORY/2026-01-2"), before);
}

// A month that cannot be kept whole (a full disk at any step of the copy,
// a file the station may not write) is not set to zero: nothing of the
// shop's files changes, no copy is left, and the message bar says why.
TEST_F(MonthEnd, AMonthThatCannotBeKeptIsNotUpdatedAndTheMessageBarSaysWhy) {
  PutSales();
  const std::map<std::string, std::string> before = MonthFiles(station.files);
  struct Case {
    const char* what;
    std::function<void()> fail;
  } cases[] = {
      {"the first copy", [&] { station.faults.FailCall(platform::FileCall::kWrite, 1); }},
      {"the last flush", [&] { station.faults.FailCall(platform::FileCall::kFlush, 4); }},
      {"the folder's rename", [&] { station.faults.FailCall(platform::FileCall::kFolder, 3); }},
      {"a file not to be written", [&] { station.faults.RefuseWriting(kAccrual); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.fail();
    station.keyboard = platform::ScriptedKeyboard();
    RunUntilWaiting("2+", [&] { MonthEndJobs(ctx); });
    station.faults.AllowWriting();
    EXPECT_EQ(Shown(25, 25), Golden({"Press  <Esc>   _"}));
    const std::string message = Shown(22, 23);
    EXPECT_NE(message.find("Nothing was updated, as the month was not kept in HISTORY: "), std::string::npos)
        << message;
    EXPECT_EQ(MonthFiles(station.files), before);
    EXPECT_FALSE(station.files.Exists(kMonthEndMarkName));
    EXPECT_EQ(station.files.Folders("HISTORY"), std::vector<std::string>{});
  }
  EXPECT_EQ(Shown(22, 23), Golden({"  Nothing was updated, as the month was not kept in HISTORY: File QdP4.Trn on",
                                   "drive C: cannot be written: Permission denied"}));
}

// A table that another station changed since the program started may name
// other sales files than the program would set to zero: nothing is.
TEST_F(MonthEnd, ATableChangedSinceTheStartIsNotUpdatedByTheOldOne) {
  PutSales();
  const std::map<std::string, std::string> before = MonthFiles(station.files);
  FileTable moved = ctx.file_table;
  moved.fields[file_row::kCashSales][file_column::kFileName] = "QdP3x.Trn";
  station.files.ReplaceText(kFileTableName, FormatFileTable(moved));
  RunUntilWaiting("2+", [&] { MonthEndJobs(ctx); });
  EXPECT_EQ(Shown(22, 23), Golden({"  Nothing was updated: Qd1.Mas was changed since QMONTH started; start QMONTH",
                                   "again"}));
  EXPECT_EQ(station.files.ReadText(kCash), before.at(kCash));
  EXPECT_EQ(station.files.ReadText(kAccrual), before.at(kAccrual));
}

// Another station holds cash record 37, while the month is kept or only
// once the update has begun: each waits for it and says so, the screen is
// as it was after, and keys struck meanwhile are dropped.
TEST_F(MonthEnd, WaitsForARecordThatAnotherStationHoldsAndSaysSo) {
  struct Case {
    const char* when;
    bool held_from_the_start;  // else taken once the month is kept
    bool kept_while_waiting;
    bool record_36_updated_while_waiting;
  } cases[] = {
      {"while the month is kept", true, false, false},
      {"while the update runs", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    platform::LockTable shared;
    FakeStation holder({}, &shared);
    FakeStation waiter({}, &shared);
    SetUp(waiter);
    for (const char* name : {kCash, kAccrual}) {
      std::string& bytes = waiter.files.Bytes(name);
      for (long r = 1; r <= kRecordsInFile; ++r) bytes += Untouched(name, r);
    }
    const std::map<std::string, std::string> before = MonthFiles(waiter.files);
    bool held = false;
    const auto hold = [&] {
      LogRecordLock(holder.context, kCash, 37);
      ASSERT_EQ(LockLoggedRecords(holder.context, 0), 0);
      held = true;
    };
    if (c.held_from_the_start) hold();

    std::string shown_while_waiting;
    std::string records_while_waiting;  // cash 36 and 37
    bool kept_while_waiting = false;
    LocksThatLetTheTestAct locks(waiter.locks, [&](bool) {
      if (!held && !c.held_from_the_start && !waiter.files.Folders("HISTORY").empty()) hold();
      if (!held || test::ScreenRows(waiter.terminal.shown, 22, 22).find("Waiting for") == std::string::npos) return;
      shown_while_waiting = test::ScreenRows(waiter.terminal.shown, 22, 23);
      records_while_waiting = waiter.files.Bytes(kCash).substr(35 * kLength, 2 * kLength);
      kept_while_waiting = !waiter.files.Folders("HISTORY").empty();
      waiter.keyboard.TypeAhead("{ESC}");  // struck while waiting, meant for no screen
      ClearRecordLocks(holder.context);
      held = false;
    });
    Context waiting(waiter.ServicesWith(waiter.keyboard, locks));
    waiting.file_table = waiter.context.file_table;
    waiting.input.key_tables = waiter.context.input.key_tables;
    waiting.system = waiter.context.system;

    waiter.keyboard = platform::ScriptedKeyboard("2+");
    EXPECT_THROW(MonthEndJobs(waiting), platform::KeyboardScriptExhausted) << "back at the menu, the Esc dropped";
    EXPECT_EQ(shown_while_waiting,
              Golden({"         Waiting for record 37 of C:QdP3.Trn, held by another station", ""}));
    EXPECT_EQ(kept_while_waiting, c.kept_while_waiting);
    EXPECT_EQ(Hex(records_while_waiting),
              Hex((c.record_36_updated_while_waiting ? Updated(kCash, 36) : Untouched(kCash, 36)) +
                  Untouched(kCash, 37)))
        << "37 not written before its lock is held";
    EXPECT_TRUE(waiter.starter.started.empty());
    EXPECT_EQ(test::ScreenRows(waiter.terminal.shown, 25, 25),
              Golden({"Select Option                                                  Stn: 1   9:30 AM_"}));
    for (const char* name : {kCash, kAccrual})
      for (long r = 1; r <= kRecordsInFile; ++r)
        ASSERT_EQ(Hex(waiter.files.Bytes(name).substr((r - 1) * kLength, kLength)),
                  Hex(r <= 100 ? Updated(name, r) : Untouched(name, r)))
            << name << " " << r;
    EXPECT_EQ(KeptFiles(waiter.files, "HISTORY/2026-01"), before);
    EXPECT_TRUE(locks.Logged().empty());
  }
}

}  // namespace
}  // namespace qor
