/*
 * Exercises name parsing and the file calls on a real temporary directory, with some scripts run
 * unchanged against the in-memory file system as well, so that the two keep giving the same
 * answers. The disk tests share a fixture that makes one directory per drive and enters the one
 * for drive C, because the current drive is the working directory. Most of them change files
 * behind the back of the file system under test, through std::filesystem, streams or a second
 * process, and then look at what its next call finds. Working directory and umask belong to the
 * whole process, so a test that changes either has to put it back.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/record_locks.h"

namespace qor::platform {
namespace {

namespace fs = std::filesystem;

// A name without a drive takes the current one, and the drive letter is upper-cased in the key.
// "TCALL." shows how the two forms differ: its key drops the dot, its file name keeps it.
TEST(DosNames, AcceptsEightThreeNamesWithOptionalDrive) {
  struct Case {
    const char* name;
    const char* key;
    const char* file;
  } cases[] = {
      {"Qd1.Mas", "C:QD1.MAS", "Qd1.Mas"},
      {"f:QdP1.Mas", "F:QDP1.MAS", "QdP1.Mas"},
      {"TCALL.12", "C:TCALL.12", "TCALL.12"},
      {"TCALL.", "C:TCALL", "TCALL."},
      {"QUTIL", "C:QUTIL", "QUTIL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DosName dos = ParseDosName(c.name, 'C');
    EXPECT_EQ(dos.Key(), c.key);
    EXPECT_EQ(dos.FileName(), c.file);
  }
}

// Apart from path characters this covers an empty name, an empty base (".Mas"), a base of nine
// characters, an extension of four, a second dot and a drive that is not a letter.
TEST(DosNames, RefusesPathsLongPartsAndForbiddenCharacters) {
  for (const char* bad : {"../etc/passwd", "a/b.txt", "C:\\Qd1.Mas", "NINECHARS.Mas", "Qd1.Mass", "", ".Mas",
                          "a b.Mas", "a*.Mas", "a.b.c", "1:Qd1.Mas"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseDosName(bad, 'C'), Error);
  }
  // A refused name from a damaged file shows escaped and cut.
  struct Case {
    std::string name, message;
  } quoted[] = {
      {"C:A\x1b[2J.Mas", "Bad file name \"C:A\\x1b[2J.Mas\": character '\\x1b' is not allowed"},
      {"C:" + std::string(1000, 'x'),
       "Bad file name \"C:" + std::string(38, 'x') + "...\": the name is longer than 8 characters"},
  };
  // The quoted name is cut after 40 characters: "C:" and 38 of the 1000 x's, then "...". The
  // escape character is shown as text, so a message cannot send control codes to a terminal.
  for (const Case& c : quoted) {
    try {
      ParseDosName(c.name, 'C');
      ADD_FAILURE() << "taken: " << c.message;
    } catch (const Error& refused) {
      EXPECT_EQ(refused.what(), c.message);
    }
  }
}

// Gives each test an empty C and F directory of its own. The process id in the path keeps test
// processes that run at the same time apart.
class DiskFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("qor-files-" + std::to_string(getpid()));
    fs::create_directories(root_ / "c");
    fs::create_directories(root_ / "f");
    old_ = fs::current_path();
    fs::current_path(root_ / "c");
  }
  // Leaves the directory before deleting it, so that the process never stands in a working
  // directory that is gone.
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(root_);
  }
  // A new object on each call, so nothing learned about a directory carries over from an earlier
  // one. DiskFileSystem holds a mutex and can be neither copied nor moved; returning the unnamed
  // object works because it is built in place in the caller.
  DiskFileSystem Files() { return DiskFileSystem('C', {{'F', (root_ / "f").string()}}); }
  fs::path root_, old_;
};

TEST_F(DiskFiles, FindsFilesInAnyCaseAndKeepsTheSpellingOfNewOnes) {
  std::ofstream(root_ / "c" / "QdB1.Mas") << "\"7\"\r\n";
  DiskFileSystem files = Files();
  EXPECT_TRUE(files.Exists("QDB1.MAS"));
  // Five bytes: the digit in its two quotes, then carriage return and line feed.
  EXPECT_EQ(files.Size("qdb1.mas"), 5u);
  EXPECT_EQ(files.ReadText("QdB1.MAS"), "\"7\"\r\n");
  files.ReplaceText("F:QdP0.Trn", "x");
  EXPECT_TRUE(fs::exists(root_ / "f" / "QdP0.Trn"));
  files.ReplaceText("QDB1.MAS", "new");
  EXPECT_EQ(files.ReadText("QdB1.Mas"), "new");
  EXPECT_FALSE(fs::exists(root_ / "c" / "QDB1.MAS")) << "a rewrite must keep the existing spelling";
}

// Of several entries that are one DOS name, a look-up takes the spelling
// asked for, then upper case, then lower case, then the one listed first.
TEST_F(DiskFiles, OfSeveralSpellingsOfANameTakesTheOneAskedForFirst) {
  // Each file holds its own name as content, so ReadText shows which entry was really opened and
  // HostPath which one was chosen; the two must agree. This needs a file system that tells case
  // apart.
  const fs::path c = root_ / "c";
  for (const char* name : {"QdX.Mas", "QDX.MAS", "qdx.mas"}) std::ofstream(c / name) << name;
  DiskFileSystem files = Files();
  // The steps build on each other: a removal lasts for the steps after it. "qDx.mAs" matches no
  // entry exactly, so it falls to upper case, then to lower case, then to the only entry left.
  struct Step {
    const char* removed;  // before the look-ups
    const char* asked;
    const char* found;
  } steps[] = {
      {"", "QdX.Mas", "QdX.Mas"},
      {"", "qdx.mas", "qdx.mas"},
      {"", "qDx.mAs", "QDX.MAS"},
      {"QDX.MAS", "qDx.mAs", "qdx.mas"},
      {"qdx.mas", "qDx.mAs", "QdX.Mas"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.asked) + " after removing " + step.removed);
    if (*step.removed) fs::remove(c / step.removed);
    EXPECT_EQ(files.HostPath(step.asked), std::string("./") + step.found);
    EXPECT_EQ(files.ReadText(step.asked), step.found);
  }
}

// Looking up a name on an unmapped drive is an ordinary "not there", while writing is an error,
// whose message must give both the file and the setting that would map the drive.
TEST_F(DiskFiles, UnmappedDriveHasNoFilesAndRefusesWritesNamingTheSetting) {
  DiskFileSystem files = Files();
  EXPECT_FALSE(files.Exists("G:QdP1.Mas"));
  try {
    files.ReplaceText("G:QdP1.Mas", "x");
    FAIL() << "write to an unmapped drive succeeded";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("QOR_DRIVE_G"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("QdP1.Mas"), std::string::npos) << e.what();
  }
}

TEST_F(DiskFiles, RandomRecordsReadZeroPastTheEndAndGrowTheFile) {
  DiskFileSystem files = Files();
  EXPECT_EQ(files.OpenRandom("Qd2.Mas", 4, Access::kRead)->Read(3), std::string(4, '\0'));
  EXPECT_FALSE(files.Exists("Qd2.Mas")) << "reading must not create the file";
  {
    // The scope closes the file before its size is asked for by name. Record 3 of length 4 starts
    // at offset 8, so one write makes 12 bytes and three records, the first two all zeros.
    auto file = files.OpenRandom("Qd2.Mas", 4, Access::kReadWrite);
    file->Write(3, "abcd");
    // Seven bytes do not fit a record of four. The refused write must leave no trace: record 1 is
    // read back as zeros below.
    EXPECT_THROW(file->Write(1, "toolong"), Error);
    EXPECT_EQ(file->RecordCount(), 3);
  }
  EXPECT_EQ(files.Size("Qd2.Mas"), 12u);
  auto file = files.OpenRandom("qd2.mas", 4, Access::kRead);
  EXPECT_EQ(file->Read(3), "abcd");
  EXPECT_EQ(file->Read(1), std::string(4, '\0'));
  EXPECT_EQ(file->Read(9), std::string(4, '\0'));
}

// One truncate by any shop user makes a sparse file of gigabytes: it is
// refused by its size, named, with nothing of it read into memory.
TEST_F(DiskFiles, AFilePastItsLargestSaneSizeIsRefusedUnread) {
  DiskFileSystem files = Files();
  for (const char* name : {"Qd1.Mas", "Qd2.Mas"}) {
    std::ofstream(root_ / "c" / name) << "x";
    // Extending the file sets its size to 3221225472 bytes without writing them, so the test needs
    // hardly any disk space. Only the first byte, the "x", is not zero.
    fs::resize_file(root_ / "c" / name, 3ull << 30);
  }
  try {
    files.ReadText("Qd1.Mas", 64 * 1024);
    ADD_FAILURE() << "read";
  } catch (const FileTooLarge& refused) {
    EXPECT_STREQ(refused.what(),
                 "File Qd1.Mas on drive C: is 3221225472 bytes, more than the 65536 it may hold; it is not read");
  }
  EXPECT_THROW(files.ReadText("Qd1.Mas"), FileTooLarge) << "every whole read has a bound";
  try {
    OpenRandomUpTo(files, "Qd2.Mas", 64, Access::kRead, 3712);
    ADD_FAILURE() << "opened";
  } catch (const FileTooLarge& refused) {
    // The drive is absent from this message because OpenRandomUpTo passes on the name just as its
    // caller gave it, whereas ReadText names the drive itself.
    EXPECT_STREQ(refused.what(), "File Qd2.Mas: is 3221225472 bytes, more than the 3712 it may hold; it is not read");
  }
  auto big = files.OpenRandom("Qd2.Mas", 64, Access::kRead);
  EXPECT_EQ(big->Size(), 3ull << 30);
  EXPECT_EQ(big->ReadRecords(1, 2), "x" + std::string(127, '\0')) << "one read of two records";
  // 3221225472 bytes are 50331648 records of 64, so record 50331649 is the first one wholly past
  // the end.
  EXPECT_EQ(big->ReadRecords(50331649, 2), std::string(64, '\0') + std::string(64, '\0')) << "past the end: zeros";
}

// A file that ends inside a record holds that record only in part: it is
// a damaged record, named, not one to be read with zeros for its end. The
// records wholly past the end still read as zeros.
TEST_F(DiskFiles, ARecordTheFileHoldsOnlyInPartIsDamaged) {
  DiskFileSystem disk = Files();
  MemoryFileSystem memory;
  // The element type is spelled out because the two pointers have different types, from which the
  // loop could not deduce a common one.
  for (FileSystem* files : std::initializer_list<FileSystem*>{&disk, &memory}) {
    files->OpenRandom("Qd2.Mas", 4, Access::kReadWrite)->Write(1, "abcd");
    files->OpenRandom("Qd2.Mas", 2, Access::kReadWrite)->Write(3, "ef");  // 6 bytes: record 2 of 4 is half there
    // With 6 bytes and records of 4, record 2 covers bytes 4 to 7 and has two of them, while
    // record 3 would start at 8, past the end. That is the line between a damaged record and one
    // that reads as zeros.
    auto file = files->OpenRandom("Qd2.Mas", 4, Access::kRead);
    EXPECT_EQ(file->Read(1), "abcd");
    try {
      file->Read(2);
      ADD_FAILURE() << "a record cut short was read";
    } catch (const DamagedRecord& damaged) {
      EXPECT_STREQ(damaged.what(), "File Qd2.Mas: record 2 is cut short: the file ends 2 bytes into it");
    }
    EXPECT_EQ(file->Read(3), std::string(4, '\0'));
    EXPECT_EQ(files->OpenRandom("Qd2.Mas", 4, Access::kReadAsStored)->Read(2), std::string("ef\0\0", 4))
        << "the tools that copy and check files read it as it stands";
  }
}

TEST_F(DiskFiles, NewFilesAreGroupWritable) {
  // With this mask a new file is at least 0640, whatever the mode of its directory, so group read
  // must be set on both. The mask is fixed here so that the result does not depend on who runs the
  // test.
  mode_t old_mask = umask(0022);
  DiskFileSystem files = Files();
  files.ReplaceText("Qd4.Mas", "x");
  files.OpenRandom("Qd2.Mas", 64, Access::kReadWrite);
  umask(old_mask);
  for (const char* name : {"Qd4.Mas", "Qd2.Mas"}) {
    auto perms = fs::status(root_ / "c" / name).permissions();
    EXPECT_NE(perms & fs::perms::group_read, fs::perms::none) << name;
  }
}

// Kills a writer while its temporary file fills; tries again when the
// writer was quicker than the test.
TEST_F(DiskFiles, AWriterKilledDuringARewriteLeavesTheOldFileWhole) {
  const std::string old_content(1 << 20, 'o');
  // 64 MiB, so that filling the temporary file takes long enough to be caught in the middle.
  const std::string new_content(64 << 20, 'n');
  const fs::path file = root_ / "c" / "Qd1.Mas";
  auto read_file = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (int attempt = 0; attempt < 20; ++attempt) {
    std::ofstream(file, std::ios::binary) << old_content;
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      Files().ReplaceText("Qd1.Mas", new_content);
      // Ends the child at once, without running exit handlers or returning into the test
      // framework, where it would carry on with the parent's tests and tear down the shared
      // directory.
      _exit(0);
    }
    // The temporary's name holds the upper-case file name and the writer's process id. The closing
    // dot keeps id 42 from matching a file of id 421.
    const std::string temporary = ".tmp.QD1.MAS." + std::to_string(writer) + ".";
    auto temporary_files = [&] {
      int found = 0;
      for (const auto& entry : fs::directory_iterator(root_ / "c"))
        if (entry.path().filename().string().starts_with(temporary)) ++found;
      return found;
    };
    // Writing has begun when the temporary file has bytes, or when the
    // file itself changes size (as it would if it were written in place).
    auto writing = [&] {
      // The writer renames its temporary at any moment, so an entry just listed may be gone when
      // its size is asked. Such an entry is passed over instead of throwing.
      std::error_code gone;
      for (const auto& entry : fs::directory_iterator(root_ / "c")) {
        auto size = fs::file_size(entry.path(), gone);
        if (gone) continue;
        if (entry.path() == file ? size != old_content.size()
                                 : entry.path().filename().string().starts_with(temporary) && size > 0)
          return true;
      }
      return false;
    };
    bool killed = false;
    // waitpid gives 0 while the writer still runs. Once it has finished by itself the loop ends
    // with killed still false.
    while (!killed && waitpid(writer, nullptr, WNOHANG) == 0) {
      if (writing()) {
        kill(writer, SIGKILL);
        killed = true;
      }
    }
    // After a kill, waits until the writer is really dead, so that the file no longer changes
    // while it is read. If the loop already collected the child, this call just fails and does
    // nothing.
    waitpid(writer, nullptr, 0);
    std::string content = read_file();
    // Compares to a bool first, so that a failure prints a size and not megabytes of content.
    ASSERT_TRUE(content == old_content || content == new_content) << "a file of " << content.size() << " bytes";
    // A temporary still there means that the rename had not happened, so the old content must be
    // in place. If the kill came after the rename, there is none and the loop tries again.
    if (killed && temporary_files() > 0) {
      EXPECT_EQ(content, old_content);
      return;
    }
  }
  FAIL() << "the writer was never caught in the middle of its rewrite";
}

// Another station adds, renames and removes files between this station's
// look-ups, quicker than the clock that stamps the directory moves on.
TEST_F(DiskFiles, LookUpsSeeWhatOtherStationsDidToTheDirectory) {
  // One object serves all the steps, so what it remembers of the directory from one step is out of
  // date in the next. A fresh object per step would test nothing.
  DiskFileSystem files = Files();
  const fs::path c = root_ / "c";
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* asked;
    const char* found;  // the entry the name resolves to, or "" for none
  } steps[] = {
      {"missing", [] {}, "QdX.Mas", ""},
      {"made by another station", [&] { std::ofstream(c / "QDX.MAS"); }, "QdX.Mas", "QDX.MAS"},
      {"renamed to another case", [&] { fs::rename(c / "QDX.MAS", c / "qDx.maS"); }, "QdX.Mas", "qDx.maS"},
      {"another file made", [&] { std::ofstream(c / "QdY.Mas"); }, "qdy.MAS", "QdY.Mas"},
      {"removed", [&] { fs::remove(c / "qDx.maS"); }, "QdX.Mas", ""},
      {"made again", [&] { std::ofstream(c / "qdx.mas"); }, "QDX.mas", "qdx.mas"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    const bool there = *step.found != '\0';
    EXPECT_EQ(files.Exists(step.asked), there);
    if (there) {
      EXPECT_EQ(files.HostPath(step.asked), std::string("./") + step.found);
    }
  }
}

// Fails the test, rather than hanging it, when an open waits for a writer.
struct HangGuard {
  HangGuard() { alarm(10); }
  ~HangGuard() { alarm(0); }
};

// Anyone of the shop's group may plant an entry in place of a data file,
// also in place of a regular file this station has used already (and so
// knows from its listing of the directory).
TEST_F(DiskFiles, RefusesAnythingButARegularFileAtOnceNamingIt) {
  // Runs every use against every planted kind, with and without a regular file used there before.
  // The links point to a file outside the data directory, which shows whether a call went through
  // them.
  const fs::path entry = root_ / "c" / "QdP0.Trn";
  const fs::path outside = root_ / "outside";
  struct Kind {
    const char* what;
    std::function<void()> plant;
  } kinds[] = {
      {"FIFO", [&] { ASSERT_EQ(mkfifo(entry.c_str(), 0660), 0); }},
      {"symbolic link", [&] { std::ofstream(outside) << "private"; fs::create_symlink(outside, entry); }},
      {"dangling symbolic link", [&] { fs::create_symlink(outside, entry); }},
      {"directory", [&] { fs::create_directory(entry); }},
  };
  struct Use {
    const char* what;
    std::function<void(DiskFileSystem&)> use;
  } uses[] = {
      {"read as text", [](DiskFileSystem& files) { files.ReadText("QdP0.Trn"); }},
      {"rewritten", [](DiskFileSystem& files) { files.ReplaceText("QdP0.Trn", "new"); }},
      {"opened to read", [](DiskFileSystem& files) { files.OpenRandom("QdP0.Trn", 8, Access::kRead); }},
      {"opened to write", [](DiskFileSystem& files) { files.OpenRandom("QdP0.Trn", 8, Access::kReadWrite); }},
  };
  HangGuard guard;
  for (const bool used_before : {false, true}) {
    for (const Kind& kind : kinds) {
      for (const Use& use : uses) {
        SCOPED_TRACE(std::string(kind.what) + ", " + use.what + (used_before ? ", after a regular file there" : ""));
        // Made anew for each combination, so that only the read below decides whether this object
        // has met the name as a regular file.
        DiskFileSystem files = Files();
        if (used_before) {
          std::ofstream(entry) << "regular";
          EXPECT_EQ(files.ReadText("QdP0.Trn"), "regular");
          fs::remove(entry);
        }
        kind.plant();
        try {
          use.use(files);
          ADD_FAILURE() << "used";
        } catch (const Error& e) {
          EXPECT_NE(std::string(e.what()).find("QdP0.Trn"), std::string::npos) << e.what();
          EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(files.Exists("QdP0.Trn")) << "the entry is there, only unusable";
        EXPECT_EQ(files.Size("QdP0.Trn"), std::nullopt);
        // Must neither throw nor follow the link: if it did follow, the outside file would become
        // 0660 and the group write check below would fail.
        files.MakeShareable("QdP0.Trn");
        EXPECT_EQ(fs::symlink_status(entry).type() == fs::file_type::regular, false) << "the entry was replaced";
        // For the dangling link nothing is there unless a call created it through the link, and
        // then its content would not be "private".
        if (fs::exists(outside)) {
          std::ifstream in(outside);
          EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "private");
          EXPECT_EQ(fs::status(outside).permissions() & fs::perms::group_write, fs::perms::none);
        }
        // Removes a link itself, not its target, so the outside file has to be removed separately
        // before the next combination.
        fs::remove_all(entry);
        fs::remove(outside);
      }
    }
  }
}

TEST_F(DiskFiles, ARewriteRemovesTheTemporaryFilesThatKilledRewritesOfTheSameFileLeft) {
  const fs::path c = root_ / "c";
  // A temporary is named ".tmp.", the upper-case file name, a process id and six characters,
  // joined by dots. Comparing only the beginning is not enough: ".tmp.TCALL." also begins the
  // temporary of TCALL.12, which has to stay.
  struct Case {
    const char* rewritten;
    const char* left;
    bool removed;
  } cases[] = {
      {"QdB1.MAS", ".tmp.QDB1.MAS.4242.a1B2c3", true},
      {"qdb1.mas", ".tmp.QDB1.MAS.7.ZZZZZZ", true},
      {"QdB1.MAS", ".tmp.QDB1.MA.4242.a1B2c3", false},   // another file's
      {"TCALL.", ".tmp.TCALL.12.4242.a1B2c3", false},    // TCALL.12's, not TCALL.'s
      {"QdB1.MAS", ".tmp.QDB1.MAS.4242.a1B2c3.x", false},  // not a name the rewrite makes
      {"QdB1.MAS", "QdB1.MAS.bak", false},
  };
  for (const Case& c_ : cases) {
    SCOPED_TRACE(std::string(c_.rewritten) + " with " + c_.left);
    std::ofstream(c / c_.left) << "half";
    Files().ReplaceText(c_.rewritten, "whole");
    EXPECT_EQ(fs::exists(c / c_.left), !c_.removed);
    fs::remove(c / c_.left);
  }
}

// Whole-file rewrites of one file exclude each other through a byte of the
// file's lock file, so a temporary file seen under that lock is a dead one's.
TEST_F(DiskFiles, ARewriteWaitsWhileAnotherStationRewritesTheSameFile) {
  const fs::path c = root_ / "c";
  std::ofstream(c / "QdB1.MAS") << "old";
  // Stands in for the other station by opening the lock file itself, under the name a rewrite
  // uses: a dot, the upper-case file name and ".lck".
  int other = open((c / ".QDB1.MAS.lck").c_str(), O_RDWR | O_CREAT, 0660);
  ASSERT_GE(other, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kRewriteLockByte;
  lock.l_len = 1;
  // The lock belongs to this open file, not to the process. An ordinary fcntl lock would not hold
  // back the thread below, since locks of one process do not conflict with each other. The zeroed
  // structure matters too: this kind of lock requires l_pid to be 0.
  ASSERT_EQ(fcntl(other, F_OFD_SETLK, &lock), 0);
  const fs::path others_temporary = c / ".tmp.QDB1.MAS.4242.a1B2c3";
  std::ofstream(others_temporary) << "half";

  std::atomic<bool> done = false;
  std::thread rewrite([&] {
    Files().ReplaceText("QdB1.MAS", "new");
    done = true;
  });
  // Time for the thread to reach the lock. On a slow machine the checks may run too early and miss
  // a mistake, but they cannot fail a rewrite that waits properly.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(done) << "the rewrite went ahead during another station's";
  EXPECT_TRUE(fs::exists(others_temporary)) << "a rewrite under way lost its temporary file";
  // The rename comes before the lock is given up, as in a real rewrite, so the waiting thread
  // finds no temporary to clear away. Its own content then replaces this one, and the file ends as
  // "new".
  fs::rename(others_temporary, c / "QdB1.MAS");  // the other station finishes
  // Closing the only descriptor releases the lock and lets the thread go on; joining it first
  // would wait for ever.
  close(other);
  rewrite.join();
  std::ifstream in(c / "QdB1.MAS");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
}

// Under Debian's default umask a shop file must stay writable for the
// other users of the shop's group.
TEST_F(DiskFiles, RewritesKeepTheModeAndGroupNewFilesTakeTheDirectorysGroupWrite) {
  // This mask takes group write from whatever is created, so 0660 comes back after a rewrite only
  // if the mode is set on the new file explicitly.
  mode_t old_mask = umask(0022);
  const fs::path c = root_ / "c";
  const auto kept = fs::perms::owner_read | fs::perms::owner_write;
  const auto shared = kept | fs::perms::group_read | fs::perms::group_write;
  const auto readable = kept | fs::perms::group_read;
  for (auto mode : {shared, kept, readable}) {
    std::ofstream(c / "QdB1.MAS") << "old";
    fs::permissions(c / "QdB1.MAS", mode);
    Files().ReplaceText("QdB1.MAS", "new");
    EXPECT_EQ(fs::status(c / "QdB1.MAS").permissions(), mode);
  }
  // A group the file was given survives the rewrite (only root can try any group).
  if (chown((c / "QdB1.MAS").c_str(), -1, 4242) == 0) {
    Files().ReplaceText("QdB1.MAS", "newer");
    struct stat info {};
    ASSERT_EQ(stat((c / "QdB1.MAS").c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, 4242u);
  }

  // Under mask 0022 a file made as 0660 comes out 0640 and a directory made as 0770 comes out
  // 0750. In a 2770 directory both must get group write back, and the folder inherits the setgid
  // bit; in a 0750 directory they stay as they are.
  struct Case {
    fs::perms directory;
    fs::perms file;
    fs::perms folder;
  } cases[] = {
      {fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid, shared,
       fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid},
      {fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, readable,
       fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec},
  };
  for (const Case& c_ : cases) {
    SCOPED_TRACE(static_cast<int>(c_.directory));
    fs::permissions(root_ / "f", c_.directory);
    DiskFileSystem files = Files();
    files.ReplaceText("F:QdO1.Trn", "x");
    files.OpenRandom("F:QdP11.Trn", 64, Access::kReadWrite);
    ASSERT_TRUE(MakeSharedDirectory((root_ / "f" / "PRINT").string()));
    EXPECT_EQ(fs::status(root_ / "f" / "QdO1.Trn").permissions(), c_.file);
    EXPECT_EQ(fs::status(root_ / "f" / "QdP11.Trn").permissions(), c_.file);
    EXPECT_EQ(fs::status(root_ / "f" / "PRINT").permissions(), c_.folder);
    // Cleared so that the next case creates everything again: an existing file would keep the mode
    // it got under the previous directory.
    fs::remove_all(root_ / "f" / "PRINT");
    fs::remove(root_ / "f" / "QdO1.Trn");
    fs::remove(root_ / "f" / "QdP11.Trn");
  }
  umask(old_mask);
}

// A leading dot is fine; only a name that is "." or ".." as a whole is refused. A slash at either
// end or a doubled one leaves an empty name, which is refused too.
TEST(FolderPaths, TakeNamesOfLettersDigitsAndDashesInsideTheDirectoryOnly) {
  EXPECT_EQ(ParseFolderPath("HISTORY/2026-01-2"), (std::vector<std::string>{"HISTORY", "2026-01-2"}));
  EXPECT_EQ(ParseFolderPath(".keeping_2026-01.x"), (std::vector<std::string>{".keeping_2026-01.x"}));
  for (const char* bad : {"", "/HISTORY", "HISTORY/", "HISTORY//2026", "..", "HISTORY/../..", ".", "a b",
                          "HISTORY\\2026", "\x1b[2J"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseFolderPath(bad), Error);
  }
}

// The same steps on the disk and in memory: a folder made once, a file
// written new once, a folder's files found under any drive letter, a
// rename that never replaces a folder with files, a removal with the files.
TEST_F(DiskFiles, FoldersHoldNewFilesFoundByAnyDriveAndAreRenamedWithoutReplacingOthers) {
  DiskFileSystem disk = Files();
  MemoryFileSystem memory;
  for (FileSystem* files : std::initializer_list<FileSystem*>{&disk, &memory}) {
    SCOPED_TRACE(files == &disk ? "disk" : "memory");
    EXPECT_TRUE(files->Folders("HISTORY").empty()) << "a folder that is not there holds none";
    // HISTORY itself is not there yet, so this also makes the folder above.
    EXPECT_TRUE(files->MakeFolder("HISTORY/.new"));
    EXPECT_FALSE(files->MakeFolder("HISTORY/.new")) << "made twice";
    EXPECT_TRUE(files->MakeFolder("HISTORY/2026-01"));
    {
      std::unique_ptr<FileSystem> folder = files->Folder("HISTORY/.new");
      folder->WriteNewFile("QdP3.Trn", "sales");
      folder->WriteNewFile("F:QdB1.MAS", std::string("a\0b", 3));
      // Differs from the first file only in case, so it is the same DOS name and counts as there
      // already.
      EXPECT_THROW(folder->WriteNewFile("qdp3.trn", "again"), Error) << "written over";
      EXPECT_EQ(folder->ReadText("F:QDP3.TRN"), "sales");
      EXPECT_EQ(folder->OpenRandom("C:QdB1.MAS", 3, Access::kRead)->Read(1), std::string("a\0b", 3));
      EXPECT_FALSE(files->Exists("QdP3.Trn")) << "a folder's file is no file of the directory";
    }
    // A file is put in first because only a folder that holds files stops a rename onto its name.
    files->Folder("HISTORY/2026-01")->WriteNewFile("Qd1.Mas", "table");
    EXPECT_FALSE(files->RenameFolder("HISTORY/.new", "HISTORY/2026-01")) << "a kept folder was replaced";
    EXPECT_EQ(files->Folder("HISTORY/2026-01")->ReadText("Qd1.Mas"), "table");
    EXPECT_TRUE(files->RenameFolder("HISTORY/.new", "HISTORY/2026-01-2"));
    EXPECT_EQ(files->Folders("HISTORY"), (std::vector<std::string>{"2026-01", "2026-01-2"}));
    EXPECT_EQ(files->Folder("HISTORY/2026-01-2")->ReadText("QdP3.Trn"), "sales");
    EXPECT_THROW(files->Folder("HISTORY/.new"), Error) << "the old name is gone";
    files->RemoveFolder("HISTORY/2026-01-2");
    // Was never made; removing it must pass without an error.
    files->RemoveFolder("HISTORY/2026-01-9");
    EXPECT_EQ(files->Folders("HISTORY"), (std::vector<std::string>{"2026-01"}));
    EXPECT_THROW(files->RemoveFolder("HISTORY"), Error) << "a folder holding a folder";
  }
  EXPECT_FALSE(fs::exists(root_ / "c" / "HISTORY" / "2026-01-2"));
  EXPECT_TRUE(fs::exists(root_ / "c" / "HISTORY" / "2026-01" / "Qd1.Mas"));
  // From here the default directory "." no longer leads to the files, so they are found only
  // through the directory given to the constructor. No other drive is mapped, yet "F:" works
  // below, because inside a folder every letter means that folder.
  fs::current_path(root_);
  DiskFileSystem from_elsewhere('C', {}, (root_ / "c").string());
  EXPECT_EQ(from_elsewhere.Folders("HISTORY"), std::vector<std::string>{"2026-01"});
  EXPECT_EQ(from_elsewhere.Folder("HISTORY/2026-01")->ReadText("F:Qd1.Mas"), "table");
}

// A folder planted as a link to somewhere else is refused by name, and
// nothing is written through it.
TEST_F(DiskFiles, AFolderThatIsASymbolicLinkIsRefusedAndNothingGoesThroughIt) {
  fs::create_directories(root_ / "elsewhere" / "2026-01");
  fs::create_directory_symlink(root_ / "elsewhere", root_ / "c" / "HISTORY");
  DiskFileSystem files = Files();
  // HISTORY is the link and 2026-01 behind it a real directory, so each call has to check the
  // folders on the way and not just the last one. The message names the part that is the link.
  const std::function<void()> calls[] = {
      [&] { files.MakeFolder("HISTORY/2026-02"); },  [&] { files.Folders("HISTORY"); },
      [&] { files.Folder("HISTORY/2026-01"); },      [&] { files.RemoveFolder("HISTORY/2026-01"); },
      [&] { files.RenameFolder("HISTORY/2026-01", "HISTORY/2026-03"); },
  };
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE() << "went through the link";
    } catch (const Error& refused) {
      EXPECT_STREQ(refused.what(), "Folder HISTORY is a symbolic link, not a folder; it is not used");
    }
  }
  // Still one entry, so neither 2026-02 nor 2026-03 came into being behind the link; the next
  // check shows that the one entry is the old folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "elsewhere"), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::exists(root_ / "elsewhere" / "2026-01"));
}

// As a rewrite's new file: the group of the shop may read and write what
// one station kept, when the directory is the group's.
TEST_F(DiskFiles, NewFoldersAndTheirFilesAreTheGroupsWhenTheDirectoryIs) {
  // The mask would take group write from all three, so the bits found below can only come from the
  // directory's own mode. HISTORY is checked as well, since it is made on the way to the folder
  // asked for.
  mode_t old_mask = umask(0022);
  fs::permissions(root_ / "c", fs::perms::group_write, fs::perm_options::add);
  DiskFileSystem files = Files();
  files.MakeFolder("HISTORY/2026-01");
  files.Folder("HISTORY/2026-01")->WriteNewFile("QdP3.Trn", "x");
  umask(old_mask);
  for (const fs::path& made : {root_ / "c" / "HISTORY", root_ / "c" / "HISTORY" / "2026-01",
                               root_ / "c" / "HISTORY" / "2026-01" / "QdP3.Trn"}) {
    SCOPED_TRACE(made.string());
    EXPECT_NE(fs::status(made).permissions() & fs::perms::group_write, fs::perms::none);
  }
}

TEST(MemoryFiles, BehavesLikeTheDiskForRecordsAndText) {
  MemoryFileSystem files;
  EXPECT_THROW(files.ReadText("Qd1.Mas"), Error);
  files.ReplaceText("Qd1.Mas", "abc");
  EXPECT_EQ(files.ReadText("QD1.MAS"), "abc");
  files.OpenRandom("F:QdP1.Mas", 2, Access::kReadWrite)->Write(2, "xy");
  // Record 2 of length 2 starts at offset 2, so the gap before it is filled with two zero bytes,
  // as on the disk.
  EXPECT_EQ(files.Bytes("F:QDP1.MAS"), std::string("\0\0xy", 4));
  files.Unmap('G');
  EXPECT_FALSE(files.Exists("G:QdP1.Mas"));
  EXPECT_THROW(files.OpenRandom("G:QdP1.Mas", 2, Access::kReadWrite), Error);
}

}  // namespace
}  // namespace qor::platform
