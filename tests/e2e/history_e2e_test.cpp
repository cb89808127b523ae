// Last month again: QMONTH prints the month's reports, its month-end
// update keeps the month and sets it to zero, and qor-report prints the
// kept month's reports: the same jobs, byte for byte. And qor-report
// while another station holds a lock of the files it reads: it says which
// record it waits for, and finishes once the station lets it go.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "history/kept_months.h"
#include "network/lock_names.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/record_locks.h"
#include "records/stations.h"
#include "tests/e2e/station_lock.h"
#include "tests/e2e/stopped_clock.h"
#include "tests/e2e/tmux_session.h"

namespace qor::e2e {
namespace {

// QMONTH's clock, stopped where the month is kept.
constexpr const char* kClock = "2026-01-31 18:05:00";
constexpr const char* kClockDate = "01-31-2026";
constexpr const char* kClockTime = "18:05:00";
constexpr int kHpLaserJet = 11;  // a printer with control texts in every heading and rule

std::map<std::string, std::string> StoppedClock() {
  std::map<std::string, std::string> settings = StoppedClockSettings(QOR_FAKETIME_LIBRARY, kClock);
  settings["ASAN_OPTIONS"] = "verify_asan_link_order=0";
  return settings;
}

// Work on the shop's files as a station does, its directory the current drive.
template <class Work>
auto InShop(const std::string& shop, Work work) {
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(shop);
  platform::DiskFileSystem files('C', {});
  struct Back {
    std::filesystem::path to;
    ~Back() { std::filesystem::current_path(to); }
  } back{was};
  return work(files);
}

void GivePrinter(platform::FileSystem& files, int printer_type) {
  PeripheralFile stations(files, platform::Access::kReadWrite);
  StationDevicesRecord station = stations.ReadDevices(StationNumber{1});
  station.item[0] = std::to_string(printer_type);
  stations.WriteDevices(StationNumber{1}, station);
}

// Until the screen no longer shows the text.
bool Gone(const TmuxSession& session, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (session.ScreenText().find(text) != std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void PrintView(TmuxSession& session, const char* row, const std::string& job) {
  ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
  session.Type(row);
  ASSERT_TRUE(session.WaitFor("Ready Printer With Paper...Press <->")) << session.ScreenText();
  session.Type("-");
  ASSERT_TRUE(session.WaitFor("Printed to " + job)) << session.ScreenText();
}

TEST(HistoryEndToEnd, AKeptMonthReprintsAsQMonthPrintedItBeforeTheUpdate) {
  ScratchInstallation shop(true);
  shop.FakeProgram("QMENU");
  InShop(shop.path(), [](platform::FileSystem& files) { GivePrinter(files, kHpLaserJet); });

  TmuxSession session = shop.Start("QMONTH", StoppedClock());
  ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
  session.Type("1");
  PrintView(session, "1", "PRINT/JOB0001.PRN");
  PrintView(session, "2", "PRINT/JOB0002.PRN");
  session.Key("Escape");
  ASSERT_TRUE(Gone(session, "Cash Sales Analysis")) << session.ScreenText();

  const std::string sales = ReadFile(shop.File("QdP3.Trn"));
  ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
  session.Type("2");
  ASSERT_TRUE(session.WaitFor("Press <+> To Update Departments")) << session.ScreenText();
  session.Type("+");
  ASSERT_TRUE(session.WaitFor("Select Option")) << session.ScreenText();
  session.Key("Escape");
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  ASSERT_NE(ReadFile(shop.File("QdP3.Trn")), sales) << "the update set no month to zero";
  EXPECT_TRUE(ReadFile(shop.File("HISTORY/2026-01/QdP3.Trn")) == sales) << "the update kept the month";
  EXPECT_EQ(ReadFile(shop.File("HISTORY/2026-01/KEPT.TXT")),
            std::string("\"") + kClockDate + "\",\"" + kClockTime + "\"\r\n");

  const CommandResult reprint = RunCommand("env -u QOR_PRINTER -u QOR_STATION " + BinDirectory() + "/qor-report " +
                                           ShellQuoted(shop.path()) + " --print 2026-01 2>&1");
  ASSERT_EQ(reprint.status, 0) << reprint.output;
  EXPECT_EQ(reprint.output,
            "Printed the cash sales reports of 2026-01 to PRINT/JOB0003.PRN\n"
            "Printed the drop-in sales reports of 2026-01 to PRINT/JOB0004.PRN\n");
  for (const auto& [printed, reprinted] : {std::pair{"JOB0001.PRN", "JOB0003.PRN"}, {"JOB0002.PRN", "JOB0004.PRN"}}) {
    SCOPED_TRACE(reprinted);
    const std::string job = ReadFile(shop.File(std::string("PRINT/") + printed));
    ASSERT_NE(job.find("\x1b(s0p16.66h8.5v0s0b0T"), std::string::npos) << "no condensed pitch of the LaserJet";
    ASSERT_NE(job.find("TIME: 6:05 PM"), std::string::npos);
    EXPECT_TRUE(job == ReadFile(shop.File(std::string("PRINT/") + reprinted))) << "the reprint differs";
  }
}

// qor-report in a terminal of the shop, its standard output into `out`
// when given; wide enough that a line it says on standard error is one
// row of the screen.
TmuxSession StartReport(const ScratchInstallation& shop, const std::string& arguments, const std::string& out = "") {
  const std::string command = "env -u QOR_PRINTER -u QOR_STATION QOR_STATION=1 " +
                              ShellQuoted(BinDirectory() + "/qor-report") + " . " + arguments +
                              (out.empty() ? "" : " > " + ShellQuoted(out));
  return TmuxSession(command, shop.path(), {{"PATH", "/usr/bin:/bin"}}, WindowSize{120, 25});
}

// It says what it waits for, keeps waiting while the station holds it,
// and ends by itself once the station lets it go.
void WaitsUntilLetGo(const TmuxSession& report, std::optional<StationLock>& station, const std::string& waiting) {
  ASSERT_TRUE(report.WaitFor("qor-report: waiting for " + waiting + ", which another station holds"))
      << report.ScreenText();
  EXPECT_EQ(report.WaitForExit(std::chrono::milliseconds(1500)), -1) << "ended while the lock was held";
  station.reset();
  EXPECT_EQ(report.WaitForExit(), 0) << report.ScreenText();
}

TEST(HistoryEndToEnd, TheCsvOfTheLiveFilesWaitsForASalesRecordAStationHoldsThenWritesIt) {
  ScratchInstallation shop(true);
  const std::string unlocked = shop.path() + "/../unlocked.csv", waited = shop.path() + "/../waited.csv";
  ASSERT_EQ(RunCommand("cd " + ShellQuoted(shop.path()) + " && " + ShellQuoted(BinDirectory() + "/qor-report") +
                       " . --csv > " + ShellQuoted(unlocked))
                .status,
            0);
  std::optional<StationLock> station(std::in_place, shop.path(), "QdP3.Trn", 1);
  TmuxSession report = StartReport(shop, "--csv --wait 60", waited);
  WaitsUntilLetGo(report, station, "record 1 of C:QdP3.Trn");
  EXPECT_TRUE(ReadFile(waited) == ReadFile(unlocked)) << "the CSV after the wait is not that of the files";
}

// The printer type of the station, read under the save lock of the
// station file's record 1, as a password save takes it.
TEST(HistoryEndToEnd, AReprintWaitsForTheStationFilesSaveLockThenPrints) {
  ScratchInstallation shop(true);
  const KeepingOutcome kept = InShop(shop.path(), [](platform::FileSystem& files) {
    platform::DiskReaderLocks locks(files);
    platform::FakeClock clock;  // January 2026
    return KeepMonth(files, locks, {}, clock, StationNumber{1});
  });
  ASSERT_TRUE(kept.Kept()) << kept.error;
  std::optional<StationLock> station(std::in_place, shop.path(), kStationFileName, kRecordOneSaveLock);
  TmuxSession report = StartReport(shop, "--print 2026-01 --wait 60");
  WaitsUntilLetGo(report, station, std::string("the save lock of record 1 of ") + kStationFileName);
  EXPECT_TRUE(report.WaitFor("Printed the cash sales reports of 2026-01 to PRINT/JOB0001.PRN")) << report.ScreenText();
  EXPECT_TRUE(report.WaitFor("Printed the drop-in sales reports of 2026-01 to PRINT/JOB0002.PRN"))
      << report.ScreenText();
  EXPECT_TRUE(std::filesystem::exists(shop.File("PRINT/JOB0002.PRN")));
}

}  // namespace
}  // namespace qor::e2e
