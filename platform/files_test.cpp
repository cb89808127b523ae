#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qor::platform {
namespace {

namespace fs = std::filesystem;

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
  for (const Case& c : quoted) {
    try {
      ParseDosName(c.name, 'C');
      ADD_FAILURE() << "taken: " << c.message;
    } catch (const Error& refused) {
      EXPECT_EQ(refused.what(), c.message);
    }
  }
}

class DiskFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("qor-files-" + std::to_string(getpid()));
    fs::create_directories(root_ / "c");
    fs::create_directories(root_ / "f");
    old_ = fs::current_path();
    fs::current_path(root_ / "c");
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(root_);
  }
  DiskFileSystem Files() { return DiskFileSystem('C', {{'F', (root_ / "f").string()}}); }
  fs::path root_, old_;
};

TEST_F(DiskFiles, FindsFilesInAnyCaseAndKeepsTheSpellingOfNewOnes) {
  std::ofstream(root_ / "c" / "QdB1.Mas") << "\"7\"\r\n";
  DiskFileSystem files = Files();
  EXPECT_TRUE(files.Exists("QDB1.MAS"));
  EXPECT_EQ(files.Size("qdb1.mas"), 5u);
  EXPECT_EQ(files.ReadText("QdB1.MAS"), "\"7\"\r\n");
  files.ReplaceText("F:QdP0.Trn", "x");
  EXPECT_TRUE(fs::exists(root_ / "f" / "QdP0.Trn"));
  files.ReplaceText("QDB1.MAS", "new");
  EXPECT_EQ(files.ReadText("QdB1.Mas"), "new");
  EXPECT_FALSE(fs::exists(root_ / "c" / "QDB1.MAS")) << "a rewrite must keep the existing spelling";
}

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
    auto file = files.OpenRandom("Qd2.Mas", 4, Access::kReadWrite);
    file->Write(3, "abcd");
    EXPECT_THROW(file->Write(1, "toolong"), Error);
    EXPECT_EQ(file->RecordCount(), 3);
  }
  EXPECT_EQ(files.Size("Qd2.Mas"), 12u);
  auto file = files.OpenRandom("qd2.mas", 4, Access::kRead);
  EXPECT_EQ(file->Read(3), "abcd");
  EXPECT_EQ(file->Read(1), std::string(4, '\0'));
  EXPECT_EQ(file->Read(9), std::string(4, '\0'));
}

TEST_F(DiskFiles, NewFilesAreGroupWritable) {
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
      _exit(0);
    }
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
    while (!killed && waitpid(writer, nullptr, WNOHANG) == 0) {
      if (writing()) {
        kill(writer, SIGKILL);
        killed = true;
      }
    }
    waitpid(writer, nullptr, 0);
    std::string content = read_file();
    ASSERT_TRUE(content == old_content || content == new_content) << "a file of " << content.size() << " bytes";
    if (killed && temporary_files() > 0) {
      EXPECT_EQ(content, old_content);
      return;
    }
  }
  FAIL() << "the writer was never caught in the middle of its rewrite";
}

TEST(MemoryFiles, BehavesLikeTheDiskForRecordsAndText) {
  MemoryFileSystem files;
  EXPECT_THROW(files.ReadText("Qd1.Mas"), Error);
  files.ReplaceText("Qd1.Mas", "abc");
  EXPECT_EQ(files.ReadText("QD1.MAS"), "abc");
  files.OpenRandom("F:QdP1.Mas", 2, Access::kReadWrite)->Write(2, "xy");
  EXPECT_EQ(files.Bytes("F:QDP1.MAS"), std::string("\0\0xy", 4));
  files.Unmap('G');
  EXPECT_FALSE(files.Exists("G:QdP1.Mas"));
  EXPECT_THROW(files.OpenRandom("G:QdP1.Mas", 2, Access::kReadWrite), Error);
}

}  // namespace
}  // namespace qor::platform
