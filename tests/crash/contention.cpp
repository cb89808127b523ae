// qor-contention: stations as processes saving at once on one
// installation, through the programs' own save functions over the real
// files and record locks: the company form (each station its own field of
// the one record), a category (ten stations different items of the same
// record, ten stations each its own record) and the month-end update.
// Then the files are checked: every station's last save is there (no lost
// update), every file decodes, no journal is left, and the run ended (no
// deadlock). The time of the stations at once is set against one station
// doing all the same saves alone.
//
//   qor-contention [--stations N] [--updates U]    (default 20 and 100)

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "context/fake_station.h"
#include "filetable/file_table.h"
#include "programs/company/company_form.h"
#include "programs/monthend/month_end_update.h"
#include "programs/pricelist/screens.h"
#include "records/category_sales.h"
#include "records/company.h"
#include "records/price_list.h"
#include "tests/crash/installation_check.h"
#include "tests/crash/pty_run.h"

namespace qor::crash {
namespace {

namespace fs = std::filesystem;

constexpr int kSameRecordStations = 10;    // stations 1 to 10 share one category record
constexpr CategoryKey kShared{.department = 1, .category = 1};
constexpr int kMonthEndEvery = 20;         // a month-end update every 20th update

std::string Value(int station, int update) { return "S" + std::to_string(station) + "-" + std::to_string(update); }

CategoryKey CategoryOf(int station) {
  return station <= kSameRecordStations ? kShared : CategoryKey{.department = 2, .category = station - kSameRecordStations};
}
// The item a station names: its own item of the shared record, item 1 of its own.
int ItemOf(int station) { return station <= kSameRecordStations ? station : 1; }

// One station's updates, through the save functions the programs call.
void RunStation(Context& ctx, int station, int updates) {
  ctx.system.station = StationNumber{station};
  for (int update = 1; update <= updates; ++update) {
    SaveCompanyChanges(ctx, {{station, Value(station, update)}});

    PriceFile file(ctx.services.files, ctx.file_table, platform::Access::kReadWrite);
    const CategoryKey key = CategoryOf(station);
    GridValues shown;
    FillCategoryForm(shown, key.category, file.Read(key));
    GridValues left = shown;
    left.Cell(ItemOf(station) + 1, kNameColumn) = Value(station, update);
    SaveCategoryChanges(ctx, file, key, shown, left);

    if (update % kMonthEndEvery == 0 && !ClearMonthlyTotals(ctx))
      throw std::runtime_error("station " + std::to_string(station) + ": the month-end update stopped");
  }
}

// A process of its own: its own record locks, as a station has.
pid_t StartStation(const std::string& directory, const std::vector<int>& stations, int updates) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  try {
    if (chdir(directory.c_str()) != 0) _exit(3);
    DiskStation disk(directory);
    disk.context.file_table = ParseFileTable(disk.files.ReadText(kFileTableName), false);
    for (int station : stations) RunStation(disk.context, station, updates);
    _exit(0);
  } catch (const std::exception& failed) {
    std::fprintf(stderr, "station process: %s\n", failed.what());
    _exit(1);
  }
}

// Waits for the processes; false when one failed or they did not all end
// within the time (then they are killed).
bool WaitForAll(std::vector<pid_t> pids, std::chrono::seconds limit, std::string& why) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool all_well = true;
  while (!pids.empty()) {
    int status = 0;
    pid_t ended = waitpid(-1, &status, WNOHANG);
    if (ended > 0) {
      std::erase(pids, ended);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        all_well = false;
        why = "a station process failed";
      }
      continue;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      for (pid_t pid : pids) kill(pid, SIGKILL);
      for (pid_t pid : pids) waitpid(pid, &status, 0);
      why = "the stations did not end within " + std::to_string(limit.count()) + " s: a deadlock or a hang";
      return false;
    }
    usleep(2000);
  }
  return all_well;
}

// What the files must hold after every station's last save.
std::vector<std::string> LostUpdates(const std::string& directory, const Snapshot& before, int stations,
                                     int updates) {
  std::vector<std::string> lost;
  platform::DiskFileSystem files('C', {{'C', directory}});
  // The current drive is the working directory.
  if (chdir(directory.c_str()) != 0) return {"cannot enter " + directory};
  const CompanyFields company = ReadCompanyFile(files);
  const FileTable table = ParseFileTable(files.ReadText(kFileTableName), false);
  PriceFile prices(files, table, platform::Access::kRead);
  for (int station = 1; station <= stations; ++station) {
    if (company.field[station] != Value(station, updates))
      lost.push_back("company field " + std::to_string(station) + " holds \"" + company.field[station] + "\"");
    const PriceRecord record = prices.Read(CategoryOf(station));
    if (record.name[ItemOf(station)] != Value(station, updates))
      lost.push_back("station " + std::to_string(station) + "'s item holds \"" + record.name[ItemOf(station)] + "\"");
  }
  // Monthly figures zero; everything else as it was.
  for (int row : {file_row::kCashSales, file_row::kAccrualSales}) {
    CategorySalesFile now(files, table, row, platform::Access::kRead);
    platform::MemoryFileSystem old_files;
    for (const auto& [name, bytes] : before) old_files.Bytes(name) = bytes;
    CategorySalesFile then(old_files, table, row, platform::Access::kRead);
    for (int department = 1; department <= kDepartments; ++department)
      for (int category = 1; category <= kCategories; ++category) {
        const CategoryKey key{department, category};
        CategorySalesRecord expected = then.Read(key);
        expected.sales[kThisMonth] = expected.pieces[kThisMonth] = expected.tickets[kThisMonth] = Decimal();
        if (now.Read(key) != expected)
          lost.push_back(now.Name() + " record " + std::to_string(key.Record()) + " is not the old one with its month zero");
      }
  }
  for (const std::string& fault : DecodeFaults(TakeSnapshot(directory))) lost.push_back(fault);
  for (const std::string& left : LeftOvers(directory))
    if (left.rfind("QJOURNAL", 0) == 0) lost.push_back(left + " left behind");
  return lost;
}

struct Timed {
  double seconds = 0;
  bool ended = false;
  std::vector<std::string> faults;
};

Timed Run(const std::string& directory, const Snapshot& before, int stations, int updates, bool at_once) {
  const auto started = std::chrono::steady_clock::now();
  std::vector<pid_t> pids;
  if (at_once) {
    for (int station = 1; station <= stations; ++station) pids.push_back(StartStation(directory, {station}, updates));
  } else {
    std::vector<int> all;
    for (int station = 1; station <= stations; ++station) all.push_back(station);
    pids.push_back(StartStation(directory, all, updates));
  }
  Timed timed;
  std::string why;
  timed.ended = WaitForAll(pids, std::chrono::seconds(600), why);
  timed.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!timed.ended) timed.faults.push_back(why);
  else timed.faults = LostUpdates(directory, before, stations, updates);
  return timed;
}

int Main(int argc, char** argv) {
  int stations = 20, updates = 100;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--stations")
      stations = std::stoi(argv[i + 1]);
    else if (option == "--updates")
      updates = std::stoi(argv[i + 1]);
    else
      throw std::runtime_error("usage: qor-contention [--stations N] [--updates U]");
  }
  if (stations < 1 || stations > 20 || updates < 1) throw std::runtime_error("1 to 20 stations, 1 update or more");

  char pattern[] = "/tmp/qor-contention-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a directory in /tmp");
  const std::string work = pattern;
  const std::string setup = BinDirectory() + "/qor-setup --demo --stations 20 " + work + "/template >/dev/null";
  if (std::system(setup.c_str()) != 0) throw std::runtime_error("qor-setup failed");
  const Snapshot before = TakeSnapshot(work + "/template");

  std::printf("%d stations, %d updates each of the company form and a category, a month-end update every %d\n",
              stations, updates, kMonthEndEvery);
  int failures = 0;
  double times[2] = {0, 0};
  for (bool at_once : {true, false}) {
    const std::string directory = work + (at_once ? "/at-once" : "/alone");
    CopyDirectory(work + "/template", directory);
    Timed timed = Run(directory, before, stations, updates, at_once);
    times[at_once ? 0 : 1] = timed.seconds;
    std::printf("%-40s %8.2f s  %s\n", at_once ? "all stations at once, one process each" : "one process doing all the saves",
                timed.seconds, timed.faults.empty() ? "all saves kept" : "FAILED");
    for (const std::string& fault : timed.faults) std::printf("  %s\n", fault.c_str());
    failures += static_cast<int>(timed.faults.size());
  }
  std::printf("ratio at once / alone: %.2f\n", times[0] / times[1]);
  RemoveDirectory(work);
  return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace qor::crash

int main(int argc, char** argv) {
  try {
    return qor::crash::Main(argc, argv);
  } catch (const std::exception& broken) {
    std::fprintf(stderr, "qor-contention: %s\n", broken.what());
    return 2;
  }
}
