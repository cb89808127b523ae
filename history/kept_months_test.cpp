#include "history/kept_months.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "filetable/file_table.h"
#include "network/memory_reader_locks.h"
#include "platform/faulty_files.h"
#include "records/company.h"
#include "records/test_records.h"
#include "reports/test_reports.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

constexpr int kStation = 2;

// The files a kept month holds, by the names it holds them under, and
// where the shop keeps each: the accrual sales on drive F.
struct KeptFile {
  const char* kept;
  const char* live;
};
constexpr KeptFile kKeptFiles[] = {
    {"Qd1.Mas", "Qd1.Mas"},     {"QdB1.MAS", "QdB1.MAS"}, {"QdP11.Trn", "C:QdP11.Trn"},
    {"QdP1.Mas", "C:QdP1.Mas"}, {"QdP3.Trn", "C:QdP3.Trn"}, {"QdP4.Trn", "F:QdP4.Trn"},
};

FileTable ShopTable() {
  FileTable table = DefaultFileTable('C');
  table.fields[file_row::kAccrualSales][file_column::kDataDrive] = "F";
  return table;
}

// A shop with a month of sales: the cash file holds the fixture, the
// accrual file the fixture's figures doubled.
void PutShop(platform::FileSystem& files) {
  const FileTable table = ShopTable();
  files.ReplaceText(kFileTableName, FormatFileTable(table));
  WriteCompanyFile(files, test::SampleCompany());
  std::unique_ptr<SalesReportData> data = test::SalesFixture();
  test::PutSalesData(files, table, *data, file_row::kCashSales);
  for (CategorySalesRecord& record : data->sales)
    for (auto* figures : {&record.sales, &record.pieces, &record.tickets})
      for (Decimal& figure : *figures) figure = figure + figure;
  test::PutSalesData(files, table, *data, file_row::kAccrualSales);
}

std::string Stamp(const char* date, const char* time) {
  return std::string("\"") + date + "\",\"" + time + "\"\r\n";
}

class KeepingMonths : public ::testing::Test {
 protected:
  KeepingMonths() { PutShop(live); }

  KeepingOutcome Keep() { return KeepMonth(faults, reader, wait, clock, StationNumber{kStation}); }

  // Every file of the month, as the shop has it now.
  std::map<std::string, std::string> LiveBytes() {
    std::map<std::string, std::string> bytes;
    for (const KeptFile& file : kKeptFiles) bytes[file.kept] = live.Bytes(file.live);
    return bytes;
  }

  std::map<std::string, std::string> KeptBytes(const std::string& folder) {
    std::map<std::string, std::string> bytes;
    std::unique_ptr<platform::FileSystem> kept = live.Folder(folder);
    for (const KeptFile& file : kKeptFiles) bytes[file.kept] = kept->ReadText(file.kept);
    return bytes;
  }

  platform::MemoryFileSystem live;
  platform::FaultyFileSystem faults{live};
  platform::LockTable locks;
  MemoryReaderLocks reader{locks, 'C'};
  LockWait wait{std::chrono::milliseconds(0), {}};
  platform::FakeClock clock;
};

TEST_F(KeepingMonths, KeepsEveryFileWholeUnderTheMonthOfTheClockAndEachFurtherKeepingUnderItsTurn) {
  const std::map<std::string, std::string> before = LiveBytes();
  struct Case {
    const char* date;
    const char* time;
    const char* folder;
  } cases[] = {
      {"01-15-2026", "09:30:00", "HISTORY/2026-01"},
      {"01-15-2026", "09:31:00", "HISTORY/2026-01-2"},
      {"01-31-2026", "23:59:59", "HISTORY/2026-01-3"},
      {"02-01-2026", "00:00:01", "HISTORY/2026-02"},
      {"12-31-2025", "18:00:00", "HISTORY/2025-12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    clock.date = c.date;
    clock.time = c.time;
    const KeepingOutcome outcome = Keep();
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.folder, c.folder);
    EXPECT_EQ(KeptBytes(c.folder), before);
    EXPECT_EQ(live.Folder(c.folder)->ReadText(kKeptStampName), Stamp(c.date, c.time));
  }
  EXPECT_EQ(LiveBytes(), before) << "keeping changed the shop's files";
  EXPECT_EQ(faults.Calls(platform::FileCall::kReplaceText), 0);

  // Beside them, an unfinished keeping and a folder of the shop's own.
  live.MakeFolder("HISTORY/.keeping-2026-03-station3-Ab3xZ9");
  live.MakeFolder("HISTORY/notes");
  std::vector<std::string> listed;
  for (const KeptMonth& month : ListKeptMonths(faults)) listed.push_back(month.name.Text() + " " + month.kept.date);
  EXPECT_EQ(listed, (std::vector<std::string>{"2025-12 12-31-2025", "2026-01 01-15-2026", "2026-01-2 01-15-2026",
                                              "2026-01-3 01-31-2026", "2026-02 02-01-2026"}));
}

TEST(KeptMonthNames, AreTheMonthAndTheTurnAndNothingElse) {
  struct Case {
    const char* folder;
    bool kept;
    KeptMonthName name;
  } cases[] = {
      {"2026-01", true, {2026, 1, 1}},    {"2026-12-2", true, {2026, 12, 2}}, {"2026-01-10", true, {2026, 1, 10}},
      {"2026-1", false, {}},              {"2026-13", false, {}},             {"2026-00", false, {}},
      {"2026-01-1", false, {}},           {"2026-01-02", false, {}},          {"2026-01-", false, {}},
      {"2026-01-2x", false, {}},          {".keeping-2026-01-Ab3xZ9", false, {}},
      {"0999-01", true, {999, 1, 1}},     {"0000-07-3", true, {0, 7, 3}},  // the folder of the name is the folder read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::optional<KeptMonthName> name = KeptMonthName::Parse(c.folder);
    ASSERT_EQ(name.has_value(), c.kept);
    if (!name) continue;
    EXPECT_EQ(*name, c.name);
    EXPECT_EQ(name->Text(), c.folder);
  }
  EXPECT_LT(*KeptMonthName::Parse("2026-01-9"), *KeptMonthName::Parse("2026-01-10")) << "turns count, not spell";
}

// A full disk may fail any write, flush or folder call of the keeping:
// each is failed in turn, until the keeping needs no more. Every failure
// names what could not be written and leaves nothing in HISTORY.
TEST_F(KeepingMonths, AFullDiskAtAnyWriteFlushOrFolderCallLeavesNoKeptMonthAndNamesTheFile) {
  const std::map<std::string, std::string> before = LiveBytes();
  for (platform::FileCall call : {platform::FileCall::kWrite, platform::FileCall::kFlush, platform::FileCall::kFolder}) {
    int failed = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE("call kind " + std::to_string(static_cast<int>(call)) + ", number " + std::to_string(n));
      faults.FailCall(call, n);
      const KeepingOutcome outcome = Keep();
      if (outcome.Kept()) {
        EXPECT_EQ(live.Folders("HISTORY"), std::vector<std::string>{"2026-01"});
        live.RemoveFolder(outcome.folder);
        break;
      }
      ++failed;
      EXPECT_EQ(outcome.error.rfind("the month was not kept in HISTORY: ", 0), 0u) << outcome.error;
      EXPECT_NE(outcome.error.find(call == platform::FileCall::kFolder ? "Folder HISTORY" : "File "), std::string::npos)
          << outcome.error;
      EXPECT_EQ(outcome.folder, "");
      EXPECT_EQ(live.Folders("HISTORY"), std::vector<std::string>{}) << "left behind: " << outcome.error;
      EXPECT_EQ(LiveBytes(), before);
    }
    // Six files and the stamp are written and flushed; two folders made, one renamed.
    EXPECT_EQ(failed, call == platform::FileCall::kFolder ? 3 : 7);
  }
}

// A keeping killed on the way leaves its temporary folder, named with its
// station; the station's next keeping removes it, and leaves those of
// other stations, which may be keeping at that moment.
TEST_F(KeepingMonths, AKeepingKilledOnTheWayLeavesAnUnfinishedCopyThatTheStationsNextKeepingRemoves) {
  faults.KillAtCall(platform::FileCall::kWrite, 3);
  EXPECT_THROW(Keep(), platform::SimulatedKill);
  const std::vector<UnfinishedKeeping> left = ListUnfinishedKeepings(faults);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].folder.rfind("HISTORY/.keeping-2026-01-station2-", 0), 0u) << left[0].folder;
  EXPECT_EQ(left[0].station, kStation);
  EXPECT_TRUE(ListKeptMonths(faults).empty());

  live.MakeFolder("HISTORY/.keeping-2026-01-station3-Ab3xZ9");
  live.MakeFolder("HISTORY/.keeping-2026-01-Ab3xZ9");
  ASSERT_TRUE(Keep().Kept());
  EXPECT_EQ(live.Folders("HISTORY"),
            (std::vector<std::string>{".keeping-2026-01-Ab3xZ9", ".keeping-2026-01-station3-Ab3xZ9", "2026-01"}));
  std::vector<int> stations;
  for (const UnfinishedKeeping& other : ListUnfinishedKeepings(faults)) stations.push_back(other.station);
  EXPECT_EQ(stations, (std::vector<int>{0, 3}));
}

TEST_F(KeepingMonths, AFileTheStationMayNotWriteIsNamedAndNothingIsKept) {
  faults.RefuseWriting("QdP3.Trn");
  const KeepingOutcome outcome = Keep();
  EXPECT_EQ(outcome.error,
            "the month was not kept in HISTORY: File QdP3.Trn on drive C: cannot be written: Permission denied");
  EXPECT_EQ(live.Folders("HISTORY"), std::vector<std::string>{});
}

// The sales are read under the locks the update takes record by record: a
// record another station holds is waited for, and named when it stays held.
TEST_F(KeepingMonths, ReadsTheSalesUnderTheStationsRecordLocksAndNamesARecordThatStaysHeld) {
  const int other_station = 2;
  locks.Take(platform::RecordLockKey::Of(platform::ParseDosName("QdP3.Trn", 'C'), 5).Name(), &other_station);
  std::vector<std::string> told;
  wait.waiting = [&](const std::string& what) { told.push_back(what); };
  const KeepingOutcome outcome = Keep();
  EXPECT_EQ(outcome.error,
            "the month was not kept in HISTORY: record 5 of C:QdP3.Trn stayed locked by another station for 0 seconds");
  EXPECT_EQ(told, std::vector<std::string>{"record 5 of C:QdP3.Trn"});
  EXPECT_EQ(live.Folders("HISTORY"), std::vector<std::string>{});
  EXPECT_TRUE(reader.Held().empty());
}

// A file is kept as long as its row of the table lets it be, however
// large; one past its largest sane size (one truncate away) is refused.
TEST_F(KeepingMonths, AFileIsKeptUpToTheSizeItsRowAllowsAndNotPast) {
  FileTable table = ShopTable();
  table.fields[file_row::kPriceList][file_column::kRecordLimit] = "15000";
  live.ReplaceText(kFileTableName, FormatFileTable(table));
  live.Bytes("C:QdP1.Mas").resize(338 * 4000, '\0');  // more than a megabyte, far below the limit
  const KeepingOutcome kept = Keep();
  ASSERT_EQ(kept.error, "");
  EXPECT_EQ(live.Folder(kept.folder)->ReadText("QdP1.Mas", 1 << 30), live.Bytes("C:QdP1.Mas"));

  live.Bytes("C:QdP1.Mas").resize(338 * (2 * 15000 + 17), '\0');
  const KeepingOutcome refused = Keep();
  EXPECT_NE(refused.error.find("QdP1.Mas"), std::string::npos) << refused.error;
  EXPECT_NE(refused.error.find("it is not read"), std::string::npos) << refused.error;
}

TEST_F(KeepingMonths, ATableNamingOneFileForTwoRowsIsRefusedNamingTheRow) {
  FileTable table = ShopTable();
  table.fields[file_row::kAccrualSales][file_column::kFileName] = "QdP3.Trn";
  live.ReplaceText(kFileTableName, FormatFileTable(table));
  EXPECT_EQ(Keep().error,
            "the month was not kept in HISTORY: row 20 of Qd1.Mas names QdP3.Trn, as row 18 of Qd1.Mas is named: "
            "a kept month holds one file of each name");
}

// What the shop had, read back through the kept file table as the reports
// read the live files, after the live month went to zero; the live files
// read into memory without a write.
TEST_F(KeepingMonths, AKeptMonthReadsBackAsTheFilesReadWhenItWasKept) {
  ASSERT_TRUE(Keep().Kept());
  const FileTable table = ShopTable();
  const CategorySalesRecord before =
      CategorySalesFile(live, table, file_row::kAccrualSales, platform::Access::kRead).Read({1, 1});
  CategorySalesFile(live, table, file_row::kAccrualSales, platform::Access::kReadWrite).Write({1, 1}, {});
  live.Remove("C:QdP3.Trn");

  MonthOnFile kept = OpenKeptMonth(faults, "2026-01");
  EXPECT_EQ(kept.table.fields, table.fields);
  EXPECT_EQ(kept.kept.date + " " + kept.kept.time, "01-15-2026 09:30:00");
  EXPECT_EQ(CategorySalesFile(*kept.files, kept.table, file_row::kAccrualSales, platform::Access::kRead).Read({1, 1}),
            before);
  DepartmentFile departments(*kept.files, kept.table, platform::Access::kRead);
  EXPECT_EQ(ReadDepartmentNames(departments).names[2], "DRY CLEANING");
  EXPECT_EQ(ReadCompanyFile(*kept.files).field[2], test::SampleCompany().field[2]);

  faults.FailCall(platform::FileCall::kWrite, 1);
  MonthOnFile now = ReadLiveMonth(faults, reader, wait);
  EXPECT_EQ(faults.Calls(platform::FileCall::kWrite), 0);
  EXPECT_EQ(CategorySalesFile(*now.files, now.table, file_row::kAccrualSales, platform::Access::kRead).Read({1, 1}),
            CategorySalesRecord{});
  EXPECT_FALSE(now.files->Exists("QdP3.Trn")) << "a file the shop lacks is lacking";

  for (const char* month : {"2026-02", "2026-01-1", "../2026-01", ""}) {
    SCOPED_TRACE(month);
    EXPECT_THROW(OpenKeptMonth(faults, month), Error);
  }
}

// On a real disk: the kept month's files are the shop's bytes, and no lock
// file or temporary is left; a copy that the file size limit cuts short
// (as a full disk would) leaves nothing.
class KeepingOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("qor-history-" + std::to_string(getpid()));
    fs::create_directories(root_ / "c");
    fs::create_directories(root_ / "f");
    old_ = fs::current_path();
    fs::current_path(root_ / "c");
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(root_);
  }
  static std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::vector<std::string> Entries(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path root_, old_;
};

TEST_F(KeepingOnDisk, AKeptMonthIsTheShopsBytesAndACopyCutShortLeavesNothing) {
  platform::DiskFileSystem files('C', {{'F', (root_ / "f").string()}});
  PutShop(files);
  const std::vector<std::string> shop = Entries(root_ / "c");
  platform::DiskReaderLocks reader(files);
  platform::FakeClock clock;
  const LockWait wait{std::chrono::milliseconds(0), {}};
  const KeepingOutcome outcome = KeepMonth(files, reader, wait, clock, StationNumber{kStation});
  ASSERT_EQ(outcome.error, "");
  const fs::path kept = root_ / "c" / "HISTORY" / "2026-01";
  for (const KeptFile& file : kKeptFiles) {
    SCOPED_TRACE(file.kept);
    const fs::path live = std::string(file.live).rfind("F:", 0) == 0 ? root_ / "f" / (file.live + 2)
                                                                      : root_ / "c" / file.kept;
    EXPECT_EQ(FileBytes(kept / file.kept), FileBytes(live));
  }
  EXPECT_EQ(Entries(kept).size(), std::size(kKeptFiles) + 1);
  EXPECT_EQ(Entries(root_ / "c" / "HISTORY"), std::vector<std::string>{"2026-01"});
  std::vector<std::string> now = Entries(root_ / "c");
  now.erase(std::find(now.begin(), now.end(), "HISTORY"));
  EXPECT_EQ(now, shop) << "a lock file or a temporary was made among the shop's files";

  // The sales file is 12800 bytes: its copy cannot be written whole.
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{10000, 10000};
    setrlimit(RLIMIT_FSIZE, &limit);
    const KeepingOutcome cut = KeepMonth(files, reader, wait, clock, StationNumber{kStation});
    const bool named = cut.error.find("File too large") != std::string::npos &&
                       cut.error.find("File QdP") != std::string::npos;
    _exit(!cut.Kept() && named ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the copy cut short was not refused by name";
  EXPECT_EQ(Entries(root_ / "c" / "HISTORY"), std::vector<std::string>{"2026-01"}) << "something was left behind";
}

}  // namespace
}  // namespace qor
