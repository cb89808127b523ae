/*
 * Runs the checker against a real demo installation in a temporary directory, breaks files there,
 * and compares the report with the exact lines, notes and exit status expected. The fixtures build
 * the installation before a test and remove it after; the current directory of the process is part
 * of their state, so these tests cannot share a process in parallel. Tests with a table of cases
 * put the files back between cases, so that one damage does not show in the next. A disk that
 * returns torn records stands in for a station writing meanwhile, and a second set of locks for a
 * station holding a file. The last test builds a report by hand and needs no installation.
 */
#include "tools/check/check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "history/kept_months.h"
#include "network/record_journal.h"
#include "platform/installation_locks.h"
#include "platform/record_locks.h"
#include "platform/replace_together.h"
#include "records/month_end_mark.h"
#include "tools/check/report.h"
#include "tools/setup/demo_shop.h"

namespace qor::check {
namespace {

namespace fs = std::filesystem;

// Binary mode matters: the files hold control bytes and CR LF ends that must come back unchanged.
// A file that cannot be opened gives an empty string, not an error.
std::string Content(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Replaces the whole content and creates the file if it is not there, so a test that changes one
// byte reads, edits and writes everything back. The stream is a temporary: it is closed at the end
// of the statement, before the checker can read the file.
void Put(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// A demo installation, as qor-setup --demo makes it, in a directory of its
// own that is the current drive while the test runs.
class DemoShop : public ::testing::Test {
 public:
  // The directory must be current before WriteInstallation, because files_ is given no directory
  // of its own and the tests look for the files under root_.
  void SetUp() override {
    fs::create_directories(root_);
    fs::current_path(root_);
    WriteInstallation(files_, DemoInstallation());
  }
  // Leaves the directory before removing it. Otherwise the process would stand in a directory that
  // no longer exists, and the next fixture could not read its current path for home_.
  void TearDown() override {
    fs::current_path(home_);
    fs::remove_all(root_);
  }

  // With no patience a held lock is reported at once instead of after the default ten seconds.
  // absent_files_are_fine stays false, so a missing file can be damage here.
  Report Check() { return CheckInstallation(files_, locks_, {.patience_ms = 0, .waiting = {}}); }
  // The finding lines, without the summary.
  std::vector<std::string> Lines() {
    // Each call runs a new check, so a test that also asks for the exit status checks the
    // installation twice.
    std::vector<std::string> lines = TextReport(Check());
    // Relies on TextReport ending with a summary line even when there is nothing to report;
    // pop_back on an empty vector is undefined.
    lines.pop_back();
    return lines;
  }
  // Takes the bare name on disk. The report puts "C:" before the names of data files, but that
  // prefix is no part of the file name.
  fs::path At(const char* name) { return root_ / name; }

  // Read when the fixture is constructed, before SetUp changes the directory, so it is the place
  // TearDown returns to.
  fs::path home_ = fs::current_path();
  // The process id keeps test programs that run side by side apart. Tests of one process use the
  // same path one after another, so TearDown has to leave nothing there.
  fs::path root_ = fs::temp_directory_path() / ("qor-check-" + std::to_string(getpid()));
  platform::DiskFileSystem files_{'C', {}};
  // Built from files_, and so declared after it: members are constructed in the order of
  // declaration.
  platform::DiskReaderLocks locks_{files_};
};

// The baseline for the other tests: 11 files are whole, and the 15 absent ones leave the exit
// status at 0. A journal or a kept month adds to the 11 in later tests.
TEST_F(DemoShop, AFreshDemoInstallationIsWhole) {
  const Report report = Check();
  EXPECT_EQ(ExitStatus(report), 0);
  // The message after << is evaluated only when the expectation fails, so front() is not called on
  // an empty vector.
  EXPECT_TRUE(report.findings.empty()) << FindingLine(report.findings.front());
  EXPECT_EQ(TextReport(report).back(),
            "11 files checked: all whole; 15 files of the point-of-sale programs are not there");
}

// Each case changes a fresh installation and returns the finding lines it expects. Since the whole
// list is compared, a case also shows that its damage causes no further findings in other files.
TEST_F(DemoShop, NamesEachKindOfDamageByFileRecordAndItem) {
  struct Case {
    const char* what;
    std::function<std::vector<std::string>(DemoShop&)> damage;  // gives the lines expected
  } cases[] = {
      {"a digit above 9 in a number item",
       [](DemoShop& shop) {
         // Records of this file are 128 bytes, so record 3 starts at offset 256 and the changed
         // byte is at 258. Its high half is A, a digit of 10. The line names byte 1, where the
         // item starts, not the byte that was changed.
         std::string sales = Content(shop.At("QdP3.Trn"));
         const std::size_t record3 = 2 * 128;
         // Guards the test itself: with a smaller first byte, offset 258 might not belong to item
         // 1, and the damage would land elsewhere.
         EXPECT_GE(sales[record3], 2) << "item 1 of record 3 has digits";
         sales[record3 + 2] = '\xAB';
         Put(shop.At("QdP3.Trn"), sales);
         return std::vector<std::string>{"C:QdP3.Trn: record 3: item 1: a number has a digit above 9 at byte 1"};
       }},
      {"a text running past the record",
       [](DemoShop& shop) {
         // The bytes changed are the first two of record 2, yet the finding names item 2: byte 129
         // is the first one past a record of 128 bytes.
         std::string departments = Content(shop.At("QdP11.Trn"));
         departments[128 + 0] = '\x7F';  // item 1 of record 2: more than the record holds after it
         departments[128 + 1] = '\xFF';
         Put(shop.At("QdP11.Trn"), departments);
         return std::vector<std::string>{"C:QdP11.Trn: record 2: item 2: a text runs past the record at byte 129"};
       }},
      {"a record cut",
       [](DemoShop& shop) {
         // The size is taken before the cut. Records are 338 bytes, so taking 100 off leaves 238
         // in the last one, and size / 338 is the number of that record.
         const auto size = fs::file_size(shop.At("QdP1.Mas"));
         fs::resize_file(shop.At("QdP1.Mas"), size - 100);
         return std::vector<std::string>{"C:QdP1.Mas: record " + std::to_string(size / 338) +
                                         ": cut: it holds 238 of 338 bytes"};
       }},
      {"a data file missing",
       [](DemoShop& shop) {
         fs::remove(shop.At("QdP11.Trn"));
         return std::vector<std::string>{"C:QdP11.Trn: missing"};
       }},
      {"a start-up file missing",
       [](DemoShop& shop) {
         fs::remove(shop.At("Qd3.Mas"));
         return std::vector<std::string>{"Qd3.Mas: missing"};
       }},
      {"a file longer than its record limit",
       [](DemoShop& shop) {
         // One record over the limit of 50, 51 * 128 = 6528 bytes, is still read and counted. The
         // added records are zeros and give no findings of their own. A file past twice its limit
         // is refused by its size alone, as a later case shows.
         fs::resize_file(shop.At("QdP11.Trn"), 51 * 128);
         return std::vector<std::string>{
             "C:QdP11.Trn: holds 51 records, more than its record limit of 50 (row 13 of Qd1.Mas)"};
       }},
      {"a start-up file empty",
       [](DemoShop& shop) {
         Put(shop.At("QdB1.MAS"), "");
         return std::vector<std::string>{"QdB1.MAS: empty"};
       }},
      {"a directory in place of a file",
       [](DemoShop& shop) {
         // The file has to go first, since create_directory cannot make a directory where a file
         // of that name stands.
         fs::remove(shop.At("Qd4.Mas"));
         fs::create_directory(shop.At("Qd4.Mas"));
         return std::vector<std::string>{"Qd4.Mas: is a directory, not a regular file; it is not used"};
       }},
      {"a symbolic link in place of a file",
       [](DemoShop& shop) {
         fs::remove(shop.At("QdP4.Trn"));
         // The target is relative to the link's own directory and is a whole sales file, so the
         // finding can come only from its being a link.
         fs::create_symlink("QdP3.Trn", shop.At("QdP4.Trn"));
         return std::vector<std::string>{"C:QdP4.Trn: is a symbolic link, not a regular file; it is not used"};
       }},
      {"a key table without ESC",
       [](DemoShop& shop) {
         std::string keys = Content(shop.At("Qd3.Mas"));
         // The new text is as long as the old, so nothing after it moves. If the demo table had no
         // ESC, find would give npos and replace would throw, so the case cannot pass by accident.
         keys.replace(keys.find("\"ESC\""), 5, "\"EXC\"");
         Put(shop.At("Qd3.Mas"), keys);
         return std::vector<std::string>{"Qd3.Mas: table 1 has no ESC key, and the programs cannot be left without it"};
       }},
      {"a key table that lost the first quote of its first code",
       [](DemoShop& shop) {
         std::string keys = Content(shop.At("Qd3.Mas"));
         // Takes out the first quote of the file. The closing quote is then read as part of the
         // code, which is why the expected line shows 27 followed by a quote.
         keys.erase(keys.find('"'), 1);
         Put(shop.At("Qd3.Mas"), keys);
         return std::vector<std::string>{
             "Qd3.Mas: entry 1 of table 1 has the key code \"27\"\", which no key gives: a code is a character code "
             "1 to 255 or 0 and a scan code, in at most three characters, blanks only before"};
       }},
      {"a level a menu cannot have, and a station count that is no number",
       [](DemoShop& shop) {
         std::string levels = Content(shop.At("Qd4.Mas"));
         // At 20 bytes a menu, menu 2 begins at offset 20, and offset 2 within it is entry 2.
         levels[20 + 2] = 7;  // menu 2, entry 2
         Put(shop.At("Qd4.Mas"), levels);
         std::string stations = Content(shop.At("Qd2.Mas"));
         stations[1] = 'X';  // "3" -> "X"
         Put(shop.At("Qd2.Mas"), stations);
         // Qd4.Mas was damaged first but comes second here: findings follow the order of the
         // files.
         return std::vector<std::string>{"Qd2.Mas: record 1: item 1: the number of stations \"X\" is not 1 to 20",
                                         "Qd4.Mas: record 1: menu 2 entry 2: the level 7 is not 0 to 3"};
       }},
      {"a file table row with a name no file can have, and a company file cut short",
       [](DemoShop& shop) {
         std::string table = Content(shop.At("Qd1.Mas"));
         table.replace(table.find("\"QdP4.Trn\""), 10, "\"Qd/P4.Trn\"");
         Put(shop.At("Qd1.Mas"), table);
         std::string company = Content(shop.At("QdB1.MAS"));
         // Cuts after the first comma that is followed by a quote. The 20 fields lost are reported
         // as one range, not one by one.
         Put(shop.At("QdB1.MAS"), company.substr(0, company.find(",\"") + 1));  // field 1 and a comma
         return std::vector<std::string>{
             "Qd1.Mas: row 20: Bad file name \"C:Qd/P4.Trn\": a path is not allowed, only a name; the name comes "
             "from row 20 of Qd1.Mas",
             "QdB1.MAS: fields 2 to 21: missing: the file ends after field 1"};
       }},
      {"sparse files of gigabytes, read not at all",
       [](DemoShop& shop) {
         // Growing a file with resize_file leaves a hole, so the gigabytes take next to no disk
         // space. The ull suffix is needed because 3 << 30 does not fit an int. With the file
         // table refused there are no rows to follow, and so no lines about data files.
         fs::resize_file(shop.At("Qd1.Mas"), 3ull << 30);
         fs::resize_file(shop.At("QdB1.MAS"), 6ull << 30);
         return std::vector<std::string>{
             "Qd1.Mas: is 3221225472 bytes, more than the 65536 a file of its kind may hold; it is not read",
             "QdB1.MAS: is 6442450944 bytes, more than the 16384 a file of its kind may hold; it is not read"};
       }},
      {"a sparse data file past twice its record limit",
       [](DemoShop& shop) {
         // The limit quoted is twice the file's record limit in bytes: 2 * 118 records * 338 bytes
         // = 79768.
         fs::resize_file(shop.At("QdP1.Mas"), 8ull << 30);
         return std::vector<std::string>{"C:QdP1.Mas: is 8589934592 bytes, more than the 79768 a file of its kind "
                                         "(row 3 of Qd1.Mas) may hold; it is not read"};
       }},
      {"a stand-alone marker in a shop of three stations, spelled otherwise",
       [](DemoShop& shop) {
         // The demo has no such marker, so this makes a new file. It must be found whatever the
         // case of its letters, and the line quotes the spelling found on disk.
         Put(shop.At("qd5.MAS"), "");
         return std::vector<std::string>{
             "Qd5.Mas: is there (as \"qd5.MAS\"): every station runs as station 1, so only one program of the "
             "installation runs at a time, though Qd2.Mas counts 3 stations; remove it unless the installation has "
             "one station"};
       }},
      {"a directory in the place of the stand-alone marker",
       [](DemoShop& shop) {
         fs::create_directory(shop.At("QD5.MAS"));
         return std::vector<std::string>{
             "Qd5.Mas: is there (as \"QD5.MAS\"), not a regular file: every station runs as station 1, so only one "
             "program of the installation runs at a time; remove it"};
       }},
      {"an operator line that is not a slot",
       [](DemoShop& shop) {
         std::string operators = Content(shop.At("QdO1.Trn"));
         const std::size_t line2 = operators.find('\n') + 1;
         operators.replace(line2, operators.find('\n', line2) - line2, "junk\r");
         Put(shop.At("QdO1.Trn"), operators);
         return std::vector<std::string>{
             "C:QdO1.Trn: line 2: not one quoted text and a number from 0 to 999; the slot reads as empty"};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The test framework has already called SetUp once, so the loop starts by taking that
    // installation down. Calling the pair here gives each case undamaged files within one test.
    TearDown();
    SetUp();
    const std::vector<std::string> expected = c.damage(*this);
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(ExitStatus(Check()), 1);
  }
}

// A disk on which record 2 of one file reads torn, as a read that meets a
// station's write half-way would, a number of times before it reads whole.
class TearingDisk : public platform::DiskFileSystem {
 public:
  TearingDisk(std::string file, int torn) : DiskFileSystem('C', {}), file_(std::move(file)), torn_(torn) {}
  // Files are matched by the exact name the caller opens them with, drive letter included; other
  // files get the plain file of the base class.
  std::unique_ptr<platform::RandomFile> OpenRandom(std::string_view name, int length,
                                                   platform::Access access) override {
    auto opened = DiskFileSystem::OpenRandom(name, length, access);
    if (name != file_) return opened;
    // The count is passed by reference and belongs to the disk. Opening the file again does not
    // start it anew, so a count of 1 means one torn read in total. The disk must outlive the files
    // it opened.
    return std::make_unique<File>(std::move(opened), torn_);
  }

 private:
  class File : public platform::RandomFile {
   public:
    // The base class is initialised before the members, so Name and RecordLength are asked before
    // the pointer is moved into file_.
    File(std::unique_ptr<platform::RandomFile> file, int& torn)
        : RandomFile(file->Name(), file->RecordLength()), file_(std::move(file)), torn_(torn) {}
    // The count goes down with each torn read and gives the garbage byte. Starting from 1000, the
    // first reads are filled with E7 (999 = 3E7 hex), then E6, so two torn reads in a row never
    // agree. At 0 the true bytes are returned.
    std::string Read(long record) override {
      std::string bytes = file_->Read(record);
      // Garbage, and different garbage each time.
      if (record == 2 && torn_ > 0) bytes.assign(bytes.size(), static_cast<char>(0x80 | --torn_));
      return bytes;
    }
    // A read of several records is torn only if record 2 is among them, and only in that record.
    // With first = 1 and a length of 338, bytes 338 to 675 are replaced. It shares the count with
    // Read, so it does not matter which of the two the checker uses.
    std::string ReadRecords(long first, long count) override {
      std::string bytes = file_->ReadRecords(first, count);
      const std::size_t length = static_cast<std::size_t>(RecordLength());
      if (first <= 2 && first + count > 2 && torn_ > 0)
        bytes.replace((2 - first) * length, length, length, static_cast<char>(0x80 | --torn_));
      return bytes;
    }
    void Write(long record, std::string_view bytes) override { file_->Write(record, bytes); }
    void Flush() override {}
    long RecordCount() override { return file_->RecordCount(); }
    std::uint64_t Size() override { return file_->Size(); }

   private:
    std::unique_ptr<platform::RandomFile> file_;
    int& torn_;
  };
  std::string file_;
  int torn_;
};

// The departments and prices are written whole records at a time without
// a lock: a record caught half-written is read again, not taken for damage.
TEST_F(DemoShop, ARecordCaughtHalfWrittenIsReadAgainNotReportedAsDamage) {
  for (const char* file : {"C:QdP11.Trn", "C:QdP1.Mas"}) {
    SCOPED_TRACE(file);
    // One torn read, then whole ones: the checker must go on until two reads agree and then report
    // nothing.
    TearingDisk caught_once(file, 1);
    platform::DiskReaderLocks locks(caught_once);
    const Report report = CheckInstallation(caught_once, locks, {.patience_ms = 0, .waiting = {}});
    EXPECT_TRUE(report.findings.empty()) << FindingLine(report.findings.front());
    EXPECT_EQ(ExitStatus(report), 0);

    // The count must be larger than the number of times the checker reads again, or the record
    // would come out whole. Giving up is not damage: the status is 3, as for a locked file.
    TearingDisk always_writing(file, 1000);
    platform::DiskReaderLocks more_locks(always_writing);
    const Report busy = CheckInstallation(always_writing, more_locks, {.patience_ms = 0, .waiting = {}});
    ASSERT_EQ(busy.findings.size(), 1u);
    EXPECT_EQ(FindingLine(busy.findings.front()),
              std::string(file) + ": record 2: kept changing while it was read again and again; not checked");
    EXPECT_EQ(ExitStatus(busy), 3);
  }
}

TEST_F(DemoShop, AFileAStationKeepsLockedIsNotCheckedAndSaysSo) {
  // The station devices job holds record 1 while it runs; a password save
  // holds the save lock of record 1 while it writes record 1.
  for (const char* lock : {"CQD2     MAS0100", "CQD2     MAS0000"}) {
    SCOPED_TRACE(lock);
    // A separate set of locks acts as the other station, while the checker reads with locks_.
    platform::DiskRecordLocks station(files_);
    station.Log(platform::RecordLockKey::FromName(lock));
    ASSERT_TRUE(station.LockAll(false));
    const Report report = Check();
    EXPECT_EQ(Lines(), std::vector<std::string>{"Qd2.Mas: another station held its lock for 0 s; not checked"});
    EXPECT_EQ(ExitStatus(report), 3);
    // The file itself was never changed, so once the lock is gone the same check must give 0.
    station.ClearAll();
    EXPECT_EQ(ExitStatus(Check()), 0);
  }
}

// ---- the months kept, and the update that keeps them

class KeptMonths : public DemoShop {
 public:
  // KeepMonth copies the installation, so that has to exist first. If the assertion fails, the
  // framework skips the body of the test.
  void SetUp() override {
    DemoShop::SetUp();
    platform::FakeClock clock;
    ASSERT_TRUE(KeepMonth(files_, locks_, {}, clock, StationNumber{1}).Kept());
  }
  fs::path Kept(const char* name) { return At("HISTORY") / "2026-01" / name; }
};

TEST_F(KeptMonths, EachKeptMonthIsCheckedFileByFileAsTheInstallationIs) {
  const Report whole = Check();
  EXPECT_EQ(ExitStatus(whole), 0);
  EXPECT_TRUE(whole.findings.empty()) << FindingLine(whole.findings.front());
  // The kept month adds 7 files to the 11 of the installation. The absent count stays at 15: files
  // missing from the kept month are not added to it.
  EXPECT_EQ(TextReport(whole).back(),
            "18 files checked: all whole; 15 files of the point-of-sale programs are not there");

  struct Case {
    const char* what;
    std::function<std::string(KeptMonths&)> damage;  // gives the line expected
  } cases[] = {
      {"a digit above 9 in a kept sales record",
       [](KeptMonths& shop) {
         // The same byte as in the installation's own case, offset 258, but changed only in the
         // copy. The line therefore names the file under HISTORY and without a drive letter.
         std::string sales = Content(shop.Kept("QdP3.Trn"));
         sales[2 * 128 + 2] = '\xAB';
         Put(shop.Kept("QdP3.Trn"), sales);
         return "HISTORY/2026-01/QdP3.Trn: record 3: item 1: a number has a digit above 9 at byte 1";
       }},
      {"a kept price list cut",
       [](KeptMonths& shop) {
         const auto size = fs::file_size(shop.Kept("QdP1.Mas"));
         fs::resize_file(shop.Kept("QdP1.Mas"), size - 100);
         return "HISTORY/2026-01/QdP1.Mas: record " + std::to_string(size / 338) + ": cut: it holds 238 of 338 bytes";
       }},
      {"no stamp",
       [](KeptMonths& shop) {
         fs::remove(shop.Kept("KEPT.TXT"));
         return "HISTORY/2026-01/KEPT.TXT: missing: it is written last, so the month was not kept whole";
       }},
      {"a stamp that is no date and time",
       [](KeptMonths& shop) {
         // The expected line shows the control bytes escaped, so a damaged file cannot send
         // commands to the terminal on which the report is read.
         Put(shop.Kept("KEPT.TXT"), "\"01-15-2026\",\"\x1b[2J\"\r\n");
         return "HISTORY/2026-01/KEPT.TXT: not the date and the time the month was kept (\"MM-DD-YYYY\",\"HH:MM:SS\"): "
                "\"\"01-15-2026\",\"\\x1b[2J\"\\x0d\\x0a\"";
       }},
      {"no file table",
       [](KeptMonths& shop) {
         fs::remove(shop.Kept("Qd1.Mas"));
         return "HISTORY/2026-01/Qd1.Mas: missing: a kept month holds the file table it was kept by";
       }},
      {"HISTORY a link",
       [](KeptMonths& shop) {
         // The folder is moved and linked back, so its content can still be reached and is whole;
         // the link alone is the damage. The loop below undoes this.
         fs::rename(shop.At("HISTORY"), shop.At("elsewhere"));
         fs::create_directory_symlink(shop.At("elsewhere"), shop.At("HISTORY"));
         return "HISTORY: Folder HISTORY is a symbolic link, not a folder; it is not used: the month-end update cannot "
                "keep the month, and so updates nothing";
       }},
  };
  // The copy lies outside HISTORY, where it is not taken for a kept month and does not change the
  // findings.
  const std::string kept = (At("HISTORY") / "2026-01").string(), copy = (root_ / "kept-copy").string();
  fs::copy(kept, copy);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string expected = c.damage(*this);
    EXPECT_EQ(Lines(), std::vector<std::string>{expected});
    EXPECT_EQ(ExitStatus(Check()), 1);
    // Has to come before the month is put back, since that path leads through HISTORY. fs::remove
    // takes away the link, not the folder it points to.
    if (fs::is_symlink(At("HISTORY"))) {
      fs::remove(At("HISTORY"));
      fs::rename(At("elsewhere"), At("HISTORY"));
    }
    // Emptied first because fs::copy fails on files that already exist.
    fs::remove_all(kept);
    fs::copy(copy, kept);
  }
}

// What is under way or was cut short is a note, with what to do: the
// copy of a keeping killed on the way, and the update's mark.
TEST_F(KeptMonths, AnUnfinishedKeepingAndAnUpdateUnderWayAreNotesSayingWhatToDo) {
  fs::create_directory(At("HISTORY") / ".keeping-2026-02-station2-Ab3xZ9");
  // Made second but expected first: the notes on these copies are in the order of their names, and
  // "C" sorts before "s". A name without a station gets no advice about the next update there.
  fs::create_directory(At("HISTORY") / ".keeping-2026-02-Cd4yW0");
  WriteMonthEndMark(files_, {"2", "02-28-2026", "18:00:00"});
  const Report report = Check();
  EXPECT_EQ(ExitStatus(report), 0);
  EXPECT_TRUE(report.findings.empty()) << FindingLine(report.findings.front());
  EXPECT_EQ(report.notes, (std::vector<std::string>{
                              "QMONTH.RUN: a month-end update (begun at station 2 on 02-28-2026 at 18:00:00) is not "
                              "finished, part of the month may be set to zero: unless QMONTH is updating now, start "
                              "QMONTH to finish it",
                              "HISTORY/.keeping-2026-02-Cd4yW0 is a copy of the month that a month-end update did not "
                              "finish (it was stopped on the way): it is no kept month, and may be removed",
                              "HISTORY/.keeping-2026-02-station2-Ab3xZ9 is a copy of the month that a month-end update "
                              "at station 2 did not finish (it was stopped on the way): it is no kept month, and may "
                              "be removed; the next update at station 2 removes it",
                          }));

  fs::remove(At("QMONTH.RUN"));
  // A directory under the mark's name turns the note into damage, status 1 instead of 0.
  fs::create_directory(At("QMONTH.RUN"));
  EXPECT_EQ(ExitStatus(Check()), 1) << "a mark QMONTH cannot read stops its start";
}

// A station's journal of a save cut short is completed by the next
// program on that station; a damaged one blocks that station's saves.
TEST_F(DemoShop, ADamagedStationJournalIsDamageAndSaysWhatToDo) {
  RecordJournal unfinished;
  unfinished.locks = {"CQDP1    MAS0300"};
  unfinished.records = {{"C:QdP1.Mas", 2, 3, "\x01\x02", "\x03\x04"}};
  Put(At("QJOURNAL.2"), EncodeJournal(unfinished));
  EXPECT_EQ(ExitStatus(Check()), 0) << "a whole journal is a save the station completes";
  // The journal counts as one more file, 12 instead of 11, although a save is still pending in it.
  EXPECT_EQ(TextReport(Check()).back(),
            "12 files checked: all whole; 15 files of the point-of-sale programs are not there");

  std::string damaged = EncodeJournal(unfinished);
  // Flipping a bit changes the byte whatever it was; assigning a fixed value might leave it as it
  // is.
  damaged.back() ^= 1;
  Put(At("QJOURNAL.2"), damaged);
  EXPECT_EQ(Lines(), std::vector<std::string>{
                         "QJOURNAL.2: its checksum does not match; it blocks the saves of several records on "
                         "station 2: move it out of the directory, then check and redo the last save of station 2"});
  EXPECT_EQ(ExitStatus(Check()), 1);
}

// The checker refuses what the programs refuse, in their words: a journal
// whose save wrote a drive this machine does not map, or whose names are
// no names of files or locks, is never completed by a start-up.
TEST_F(DemoShop, AJournalTheProgramsWouldRefuseIsDamageAndAClearedOneIsNone) {
  struct Case {
    const char* what;
    RecordJournal journal;
    const char* line;
  } cases[] = {
      {"a drive not mapped", {{"DQDP1    MAS0300"}, {{"D:QdP1.Mas", 2, 3, "ab", "cd"}}},
       "QJOURNAL.2: writes D:QdP1.Mas, and drive D is not mapped; it blocks the saves of several records on "
       "station 2: set QOR_DRIVE_D as when the save was made, then start the program again"},
      {"an absolute path", {{}, {{"/etc/passwd", 2, 3, "ab", "cd"}}},
       "QJOURNAL.2: Bad file name \"/etc/passwd\": a path is not allowed, only a name; it blocks the saves of "
       "several records on station 2: move it out of the directory, then check and redo the last save of station "
       "2"},
      {"a lock name of no file it writes", {{"C\x1b[2J       0100"}, {{"C:QdP1.Mas", 2, 3, "ab", "cd"}}},
       "QJOURNAL.2: it holds the lock \"C\\x1b[2J       0100\", which is no lock of a record of a file it "
       "writes; it blocks the saves of several records on station 2: move it out of the directory, then check and "
       "redo the last save of station 2"},
  };
  // No new installation is needed between cases, as each journal replaces the one before.
  // EncodeJournal writes them well formed, so they are refused for what they name and not for
  // their checksum.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(At("QJOURNAL.2"), EncodeJournal(c.journal));
    EXPECT_EQ(Lines(), std::vector<std::string>{c.line});
    EXPECT_EQ(ExitStatus(Check()), 1);
  }

  // This journal was damage in the loop above because of drive D. With its first 13 bytes zero it
  // gives no finding and is not even counted, so the total is back to 11.
  std::string cleared = EncodeJournal(cases[0].journal);
  std::fill_n(cleared.begin(), 13, '\0');
  Put(At("QJOURNAL.2"), cleared);
  EXPECT_EQ(ExitStatus(Check()), 0);
  EXPECT_EQ(TextReport(Check()).back(),
            "11 files checked: all whole; 15 files of the point-of-sale programs are not there")
      << "a cleared journal is no journal";
}

TEST_F(DemoShop, AStandAloneMarkerInAOneStationShopIsANote) {
  std::string stations = Content(At("Qd2.Mas"));
  // Offset 0 is the opening quote, so offset 1 is the digit. With one station, the marker that is
  // damage in a shop of three becomes a note and leaves the status at 0.
  stations[1] = '1';
  Put(At("Qd2.Mas"), stations);
  Put(At("Qd5.Mas"), "");
  const Report report = Check();
  EXPECT_EQ(ExitStatus(report), 0);
  EXPECT_EQ(report.notes, std::vector<std::string>{"Qd5.Mas is there: the installation stands alone, as station 1"});
}

// What qor-check sees of the installation as a whole: the programs that
// run, a restore cut short (which it completes, as a program start
// would), a restore under way (which it leaves unchecked).
TEST_F(DemoShop, SaysWhatRunsInTheInstallationAndCompletesARestoreCutShort) {
  // Uses the entry point that takes a directory, because the programs running there and an
  // unfinished restore are looked for in the directory as a whole.
  const auto check = [&] { return CheckInstallationIn(root_.string(), files_, locks_, {.patience_ms = 0, .waiting = {}}); };
  {
    // Both objects live only to the end of this block, so that neither is still in the
    // installation when the next block takes it alone.
    platform::InstallationUse price_list(root_.string()), menu(root_.string());
    ASSERT_TRUE(price_list.Enter());
    ASSERT_TRUE(menu.Enter());
    const Report report = check();
    EXPECT_EQ(ExitStatus(report), 0);
    EXPECT_EQ(report.notes, std::vector<std::string>{
                                "2 programs of the installation run there: what it is saving now is not yet in the "
                                "files"});
  }
  {
    platform::InstallationAlone restore(root_.string());
    ASSERT_TRUE(restore.held());
    const Report report = check();
    EXPECT_EQ(ExitStatus(report), 3);
    EXPECT_EQ(TextReport(report), (std::vector<std::string>{"installation: a restore is replacing its files; not "
                                                            "checked: check again when it has ended",
                                                            "no file checked"}));
  }
  struct Killed {};
  const std::string old_company = Content(At("QdB1.MAS"));
  try {
    platform::ReplaceTogether(root_.string(), {{"Qd4.Mas", std::string(128, '\0')}, {"QdB1.MAS", "\"9\"\r\n"}},
                              [steps = 0]() mutable {
                                // The count is kept in the lambda itself, and so it must be
                                // mutable. Throwing on the sixth call leaves the directory as a
                                // killed restore would.
                                if (++steps == 6) throw Killed{};  // after the journal, before the second rename
                              });
  } catch (const Killed&) {
  }
  // Confirms that the throw came before the company file was replaced. If the steps of
  // ReplaceTogether change, this fails here instead of letting the test pass without an unfinished
  // restore.
  ASSERT_EQ(Content(At("QdB1.MAS")), old_company) << "cut short half-way";
  const Report report = check();
  EXPECT_EQ(report.notes.front(), "a restore that was cut short is now complete: 2 files put in place");
  EXPECT_EQ(Content(At("QdB1.MAS")), "\"9\"\r\n");
}

TEST_F(DemoShop, ChangesNothingAndMakesNoLockFile) {
  // Removed before the first listing, so that a check which made the lock file again would show up
  // as a difference.
  fs::remove(At(".QDP3.TRN.lck"));
  std::map<std::string, std::string> before;
  // The iterator gives entries in no fixed order; the map sorts them by name, so files added,
  // removed or changed make the two differ.
  for (const auto& entry : fs::directory_iterator(root_)) before[entry.path().filename()] = Content(entry.path());
  Check();
  std::map<std::string, std::string> after;
  for (const auto& entry : fs::directory_iterator(root_)) after[entry.path().filename()] = Content(entry.path());
  EXPECT_EQ(after, before);
}

TEST_F(DemoShop, TheJsonReportListsEveryFileAndFinding) {
  fs::remove(At("QdP11.Trn"));
  std::string sales = Content(At("QdP3.Trn"));
  // Offset 2 of the file is in record 1, so this finding has a record and an item, while the
  // missing file has null for both.
  sales[2] = '\xAB';
  Put(At("QdP3.Trn"), sales);
  const std::string json = JsonReport(Check());
  EXPECT_EQ(json.substr(0, json.find("  \"files\"")),
            "{\n  \"format\": 1,\n  \"status\": \"damaged\",\n  \"exit_status\": 1,\n");
  EXPECT_NE(json.find("    {\"file\": \"Qd1.Mas\", \"state\": \"whole\"},\n"), std::string::npos) << json;
  EXPECT_NE(json.find("    {\"file\": \"C:QdC2.Mas\", \"state\": \"absent\"},\n"), std::string::npos) << json;
  // Compares everything from the findings to the end, which also fixes their order, that of the
  // file table and not of the damage. Without a findings key, substr would throw.
  EXPECT_EQ(json.substr(json.find("  \"findings\"")),
            "  \"findings\": [\n"
            "    {\"kind\": \"damage\", \"file\": \"C:QdP11.Trn\", \"record\": null, \"item\": null, \"what\": "
            "\"missing\"},\n"
            "    {\"kind\": \"damage\", \"file\": \"C:QdP3.Trn\", \"record\": 1, \"item\": \"item 1\", "
            "\"what\": \"a number has a digit above 9 at byte 1\"}\n"
            "  ],\n"
            "  \"notes\": []\n"
            "}\n");
}

TEST(JsonReport, EscapesControlBytesAndShowsThePcCharactersAsUtf8) {
  Report report;
  report.files.push_back({"QdB1.MAS", CheckedFile::State::kDamaged});
  report.findings.push_back({Finding::Kind::kDamage, "QdB1.MAS", std::nullopt, "field 2", "\"A\\\x01\x82"});
  const std::string json = JsonReport(report);
  EXPECT_NE(json.find("\"what\": \"\\\"A\\\\\\u0001\xC3\xA9\"}"), std::string::npos) << json;
}

}  // namespace
}  // namespace qor::check
