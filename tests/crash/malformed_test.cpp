// Each program started on an installation with one of the files it reads
// damaged in one way: missing, empty, cut in the middle of a record or a
// line, with junk after its end, with its first bytes flipped, a
// directory in its place, unreadable, a symbolic link out of the
// installation, or grown by one truncate to a sparse file of gigabytes;
// the key tables also with each of their bytes removed in turn (a byte
// lost in a copy). It either stops with its message naming the file, or
// names the file on the message bar and goes on; it never crashes and
// never hangs, and ends after Esc keys. Where a damage leaves nothing the
// program reads wrong it may say nothing (the table below says which).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "base/errors.h"
#include "base/text.h"
#include "filetable/file_table.h"
#include "records/hand_over.h"
#include "screen/keys.h"
#include "tests/crash/installation_check.h"
#include "tests/crash/pty_run.h"
#include "tests/crash/save_kinds.h"

namespace qor::crash {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr int kNobody = 65534;  // runs the programs, so that an unreadable file is unreadable also to root

enum class Damage { kMissing, kEmpty, kCut, kJunk, kFlipped, kDirectory, kUnreadable, kLinkOut, kHuge, kByteRemoved };
constexpr Damage kDamages[] = {Damage::kMissing,   Damage::kEmpty,      Damage::kCut,
                               Damage::kJunk,      Damage::kFlipped,    Damage::kDirectory,
                               Damage::kUnreadable, Damage::kLinkOut,   Damage::kHuge};

const char* NameOf(Damage damage) {
  switch (damage) {
    case Damage::kMissing: return "missing";
    case Damage::kEmpty: return "empty";
    case Damage::kCut: return "cut";
    case Damage::kJunk: return "junk after";
    case Damage::kFlipped: return "flipped";
    case Damage::kDirectory: return "directory";
    case Damage::kUnreadable: return "unreadable";
    case Damage::kLinkOut: return "link out";
    case Damage::kHuge: return "huge";
    case Damage::kByteRemoved: return "one byte removed";
  }
  return "";
}

// A program at one of its jobs, reached without waiting for texts (a
// damaged file may change what the screens say), then left with Esc.
struct Visit {
  const char* name;
  const char* program;
  std::optional<std::pair<int, int>> hand_over;
  std::string keys;  // typed one by one, 250 ms apart
  std::vector<const char*> files;  // the files it reads, besides the start-up files
  std::vector<int> rows;           // the rows of the file table it uses
};

const std::vector<const char*> kStartUpFiles = {"Qd1.Mas", "Qd2.Mas", "Qd3.Mas", "QdB1.MAS"};

// The programs that meet the key tables with one byte removed: a form, a
// pick list and the file set-up, which has a start-up of its own.
const std::vector<Visit>& KeyTableVisits() {
  static const std::vector<Visit> visits = {
      {"company form", "QCOMPANY", std::nullopt, "", {}, {}},
      {"departments", "QPRICE", std::nullopt, "1\x1b" "2", {}, {}},
      {"file set-up", "QFILES", std::nullopt, "", {}, {}},
  };
  return visits;
}

const std::vector<Visit>& Visits() {
  static const std::vector<Visit> visits = {
      {"company form", "QCOMPANY", std::nullopt, "", {}, {}},
      {"departments", "QPRICE", std::nullopt, "1\x1b" "2", {"QdP11.Trn", "QdP0.Trn"}, {3, 13}},
      {"month-end update", "QMONTH", std::nullopt, "2+", {"QdP3.Trn", "QdP4.Trn"}, {18, 20}},
      {"station devices", "QUTIL", std::pair{6, 1}, "1B", {"TCALL.2"}, {}},
      {"operators", "QUTIL", std::pair{6, 2}, "", {"QdO1.Trn"}, {11}},
      {"password levels", "QUTIL", std::pair{6, 3}, "2", {"Qd4.Mas"}, {}},
  };
  return visits;
}

// The file's spelling in the directory (lookup ignores case).
fs::path Spelled(const std::string& directory, const std::string& name) {
  for (const fs::directory_entry& entry : fs::directory_iterator(directory))
    if (UpperCase(entry.path().filename().string()) == UpperCase(name)) return entry.path();
  return fs::path(directory) / name;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The record files of an installation by upper-case name, with their
// record lengths: the shared files of the catalogue as its file table
// places them, and the hand-over that a visit writes.
using RecordFiles = std::map<std::string, int>;
RecordFiles RecordFilesOf(const std::string& installation) {
  RecordFiles files = RecordLengths(TakeSnapshot(installation));
  files["TCALL.2"] = kHandOverRecordLength;
  return files;
}

// A record file is cut in the middle of its first record, a text file in
// the middle of a line.
std::size_t CutAt(const RecordFiles& record_files, const std::string& name, std::size_t size) {
  auto record = record_files.find(UpperCase(name));
  if (record != record_files.end()) return std::min<std::size_t>(size, record->second / 2 + 1);
  return size > 3 ? size * 2 / 3 + 1 : 0;
}

void Spoil(const std::string& directory, const std::string& name, Damage damage, std::size_t byte,
           const RecordFiles& record_files, const std::string& outside) {
  const fs::path path = Spelled(directory, name);
  std::string bytes = ReadBytes(path);
  switch (damage) {
    case Damage::kMissing: fs::remove(path); break;
    case Damage::kEmpty: WriteBytes(path, ""); break;
    case Damage::kCut: WriteBytes(path, bytes.substr(0, CutAt(record_files, name, bytes.size()))); break;
    case Damage::kJunk: WriteBytes(path, bytes + std::string(37, '\xFF') + "\x01junk\x1b[2J"); break;
    case Damage::kFlipped:
      if (bytes.empty()) bytes = std::string(8, '\0');
      for (std::size_t i = 0; i < std::min<std::size_t>(bytes.size(), 8); ++i) bytes[i] = static_cast<char>(~bytes[i]);
      WriteBytes(path, bytes);
      break;
    case Damage::kDirectory:
      fs::remove(path);
      fs::create_directory(path);
      break;
    case Damage::kUnreadable: chmod(path.c_str(), 0); break;
    case Damage::kLinkOut:
      WriteBytes(outside, bytes);
      fs::remove(path);
      fs::create_symlink(outside, path);
      break;
    case Damage::kHuge:
      if (!fs::exists(path)) WriteBytes(path, "");
      fs::resize_file(path, 6ull << 30);  // sparse: nothing of it on the disk
      break;
    case Damage::kByteRemoved: WriteBytes(path, bytes.erase(byte, 1)); break;
  }
}

struct Result {
  std::string visit, file;
  Damage damage;
  std::size_t byte = 0;  // the byte removed
  PtyOutcome outcome;
  bool named = false;
  bool rows_intact = false;  // of a damaged file table
  bool decodes = false;      // every file still reads as valid items
  bool keys_load = false;    // the key tables still load
};

bool RowsIntact(const Visit& visit, const std::string& intact, const std::string& damaged);

bool KeyTablesLoad(const std::string& content) {
  try {
    ParseKeyTables(content, kKeyTablesFileName);
    return true;
  } catch (const Error&) {
    return false;
  }
}

Result RunCase(const Visit& visit, const std::string& file, Damage damage, std::size_t byte,
               const RecordFiles& record_files, const std::string& template_dir, const std::string& scratch,
               const std::string& programs) {
  RemoveDirectory(scratch);
  CopyDirectory(template_dir, scratch);
  if (visit.hand_over)
    WriteBytes(scratch + "/TCALL.2", HandOverRecord(visit.hand_over->first, visit.hand_over->second));
  // Every file open to the user who runs the program, but the damaged one.
  chmod(scratch.c_str(), 0777);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(scratch))
    chmod(entry.path().c_str(), entry.is_directory() ? 0777 : 0666);
  const std::string intact_table = ReadBytes(Spelled(scratch, "Qd1.Mas"));
  Spoil(scratch, file, damage, byte, record_files, scratch + ".outside");
  const bool rows_intact =
      UpperCase(file) == "QD1.MAS" && damage != Damage::kHuge &&
      fs::is_regular_file(fs::symlink_status(Spelled(scratch, file))) &&
      RowsIntact(visit, intact_table, ReadBytes(Spelled(scratch, file)));

  PtyRun run;
  run.program = visit.program;
  run.directory = scratch;
  run.settings = {{"QOR_STATION", std::to_string(kStation)}};
  run.user = kNobody;
  run.programs = programs;
  // Pauses long enough that an Esc is never read together with the next
  // key, which would make them one unknown key.
  run.steps.push_back({"", "", milliseconds(400)});
  for (char key : visit.keys) run.steps.push_back({"", std::string(1, key), milliseconds(250)});
  for (int n = 0; n < 8; ++n) run.steps.push_back({"", kEsc, milliseconds(250)});
  run.deadline = std::chrono::seconds(15);
  // Only flipped bytes may still decode; a snapshot of a huge file would
  // take gigabytes here.
  const bool decodes = damage == Damage::kFlipped && DecodeFaults(TakeSnapshot(scratch)).empty();
  const bool keys_load = damage == Damage::kByteRemoved && KeyTablesLoad(ReadBytes(Spelled(scratch, file)));
  Result result{visit.name, file, damage, byte, RunOnPty(run), false, rows_intact, decodes, keys_load};
  const std::string shown = UpperCase(result.outcome.all_output);
  // A file table row at fault is named by its row, as the message bar may
  // cut the message before the file's name.
  result.named = shown.find(UpperCase(file)) != std::string::npos ||
                 (UpperCase(file) == "QD1.MAS" && shown.find("COMES FROM ROW") != std::string::npos);
  RemoveDirectory(scratch + ".outside");
  return result;
}

// Whether the rows a visit uses read the same from the damaged file table
// as from the intact one.
bool RowsIntact(const Visit& visit, const std::string& intact, const std::string& damaged) {
  try {
    const FileTable before = ParseFileTable(intact, false), now = ParseFileTable(damaged, false);
    for (int row : visit.rows) {
      FileNames a = FileParameters(before, row), b = FileParameters(now, row);
      if (a.data != b.data || a.record_length != b.record_length) return false;
    }
    return true;
  } catch (const Error&) {
    return false;
  }
}

// Damages that leave nothing the program reads wrong, so that it may say
// nothing: a missing or empty data file reads as records of zeros (a new
// installation's data files are empty), as a missing operator file reads
// as empty slots; junk past the records, lines and tables the programs read
// is never read; a hand-over of a pair that names no job runs none; the
// password levels are kept as read, whatever their value; the start-up
// reads the company file leniently for the title bar (the company form
// names its damage); a file table whose rows in use are intact; flipped
// bytes that still read as valid items (the records carry no checksum: the
// program shows what they hold).
bool MaySayNothing(const Visit& visit, const std::string& file, Damage damage, bool rows_intact, bool decodes,
                   bool keys_load, const RecordFiles& record_files) {
  const std::string name = UpperCase(file);
  // Tables that still load are tables the programs can be left with.
  if (damage == Damage::kByteRemoved) return keys_load;
  // Something other than a regular file in its place, and a file past its
  // largest sane size, are always named.
  if (damage == Damage::kDirectory || damage == Damage::kUnreadable || damage == Damage::kLinkOut ||
      damage == Damage::kHuge)
    return false;
  if (name == "QDB1.MAS") return std::string(visit.program) != "QCOMPANY";
  if (name == "QD1.MAS") return rows_intact;
  const bool data_file = record_files.count(name) > 0 && name != "QD2.MAS";
  switch (damage) {
    case Damage::kMissing:
    case Damage::kEmpty: return data_file || name == "QDO1.TRN";
    case Damage::kJunk: return record_files.count(name) > 0 || name == "QD3.MAS" || name == "QDO1.TRN";
    case Damage::kFlipped: return name == "TCALL.2" || name == "QD4.MAS" || decodes;
    default: return false;
  }
}

// Whether the user may run the program: every directory on its way open
// to them (a build under /root is not).
bool RunnableBy(int user, const std::string& program) {
  const pid_t child = fork();
  if (child == 0) {
    const bool can = setgid(static_cast<gid_t>(user)) == 0 && setuid(static_cast<uid_t>(user)) == 0 &&
                     access(program.c_str(), X_OK) == 0;
    _exit(can ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(MalformedInstallation, EachProgramNamesTheDamagedFileOrStopsAndNeverCrashesOrHangs) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root: the programs run as the unprivileged user nobody, so that a file made "
                    "unreadable is unreadable to them";
  char pattern[] = "/tmp/qor-malformed-XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern));
  const std::string work = pattern;
  chmod(work.c_str(), 0755);
  const std::string template_dir = work + "/template";
  ASSERT_EQ(std::system((BinDirectory() + "/qor-setup --demo " + template_dir + " >/dev/null").c_str()), 0);
  const RecordFiles record_files = RecordFilesOf(template_dir);
  // Programs that nobody cannot reach where they were built run from a copy.
  std::string programs = BinDirectory();
  if (!RunnableBy(kNobody, BinDirectory() + "/" + Visits().front().program)) {
    programs = work + "/bin";
    fs::create_directories(programs);
    for (const std::vector<Visit>* visits : {&Visits(), &KeyTableVisits()})
      for (const Visit& visit : *visits)
        fs::copy_file(BinDirectory() + "/" + visit.program, programs + "/" + visit.program,
                      fs::copy_options::skip_existing);
  }

  struct Case {
    const Visit* visit;
    std::string file;
    Damage damage;
    std::size_t byte = 0;
  };
  std::vector<Case> cases;
  for (const Visit& visit : Visits()) {
    std::vector<const char*> files = kStartUpFiles;
    files.insert(files.end(), visit.files.begin(), visit.files.end());
    for (const char* file : files)
      for (Damage damage : kDamages) cases.push_back({&visit, file, damage});
  }
  // Removing either of two equal neighbours gives the same file: one run.
  const std::string key_tables = ReadBytes(Spelled(template_dir, kKeyTablesFileName));
  for (const Visit& visit : KeyTableVisits())
    for (std::size_t byte = 0; byte < key_tables.size(); ++byte)
      if (byte == 0 || key_tables[byte] != key_tables[byte - 1])
        cases.push_back({&visit, kKeyTablesFileName, Damage::kByteRemoved, byte});
  std::vector<Result> results(cases.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (int job = 0; job < 10; ++job)
    workers.emplace_back([&, job] {
      for (std::size_t i = next++; i < cases.size(); i = next++)
        results[i] = RunCase(*cases[i].visit, cases[i].file, cases[i].damage, cases[i].byte, record_files,
                             template_dir, work + "/job" + std::to_string(job), programs);
    });
  for (std::thread& worker : workers) worker.join();

  for (std::size_t i = 0; i < results.size(); ++i) {
    const Result& r = results[i];
    const std::string which = r.damage == Damage::kByteRemoved ? " " + std::to_string(r.byte) : "";
    SCOPED_TRACE(r.visit + ", " + r.file + " " + NameOf(r.damage) + which + ": " + r.outcome.Describe());
    EXPECT_FALSE(r.outcome.timed_out) << "a hang";
    EXPECT_TRUE(r.outcome.exited && (r.outcome.status == 0 || r.outcome.status == 1)) << "a crash";
    if (!MaySayNothing(*cases[i].visit, r.file, r.damage, r.rows_intact, r.decodes, r.keys_load, record_files)) {
      EXPECT_TRUE(r.named) << "says nothing of the file";
    }
  }
  RemoveDirectory(work);
}

}  // namespace
}  // namespace qor::crash
