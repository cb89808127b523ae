#include "platform/replace_together.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace qor::platform {
namespace {

namespace fs = std::filesystem;

class ReplaceTogetherTest : public ::testing::Test {
 protected:
  ReplaceTogetherTest() { Reset(); }
  ~ReplaceTogetherTest() override { fs::remove_all(directory_); }
  void Reset() {
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    for (const auto& [name, bytes] : kOld) std::ofstream(directory_ / name) << bytes;
  }
  std::string directory() const { return directory_.string(); }
  // Every entry of the directory and its bytes.
  std::map<std::string, std::string> Entries() const {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory_)) {
      std::ifstream in(entry.path());
      entries[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return entries;
  }

  const std::map<std::string, std::string> kOld = {{"Qd1.Mas", "old table"}, {"QJOURNAL.3", "old save"}};
  const std::map<std::string, std::string> kNew = {{"Qd1.Mas", "new table"}, {"QdP1.Mas", "new prices"}};
  const std::vector<FileReplacement> kReplacement = {
      {"Qd1.Mas", "new table"}, {"QdP1.Mas", "new prices"}, {"QJOURNAL.3", std::nullopt}};
  fs::path directory_ = fs::temp_directory_path() / ("qor-replace-together-" + std::to_string(getpid()));
};

TEST_F(ReplaceTogetherTest, ReplacesMakesAndRemovesFilesAndLeavesNothingElse) {
  ReplaceTogether(directory(), kReplacement);
  EXPECT_EQ(Entries(), kNew);
  struct stat info {};
  ASSERT_EQ(stat((directory_ / "QdP1.Mas").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0660u) << "every station's user shares the restored files";
  EXPECT_EQ(ReplacementLeftIn(directory()), LeftReplacement::kNone);
  EXPECT_EQ(FinishReplacement(directory()), 0) << "nothing to finish";
}

// Killed before each step in turn: the directory holds the old files or,
// once finished, the new ones; never a mix, never a temporary left.
TEST_F(ReplaceTogetherTest, KilledAtAnyStepItEndsAllOldOrAllNewOnceFinished) {
  struct Killed {};
  int old_ends = 0, new_ends = 0;
  for (int kill_at = 1;; ++kill_at) {
    SCOPED_TRACE("killed at step " + std::to_string(kill_at));
    Reset();
    int steps = 0;
    bool killed = false;
    try {
      ReplaceTogether(directory(), kReplacement, [&] {
        if (++steps == kill_at) throw Killed{};
      });
    } catch (const Killed&) {
      killed = true;
    }
    if (!killed) break;
    const LeftReplacement left = ReplacementLeftIn(directory());
    FinishReplacement(directory());
    const auto now = Entries();
    if (left == LeftReplacement::kDecided) {
      EXPECT_EQ(now, kNew);
      ++new_ends;
    } else {
      EXPECT_EQ(now, kOld);
      ++old_ends;
    }
    EXPECT_EQ(FinishReplacement(directory()), 0) << "finishing again changes nothing";
    EXPECT_EQ(Entries(), now);
  }
  EXPECT_EQ(old_ends, 5) << "the two temporaries written and flushed, the journal";
  EXPECT_EQ(new_ends, 4) << "the three files, the journal's removal";
}

TEST_F(ReplaceTogetherTest, ADamagedJournalIsNamedAndChangesNothing) {
  for (const char* journal : {"", "QOR restore journal 1\nreplace\tQd1.Mas\n", "QOR restore journal 1\nreplace\t../x\nend\t1\n",
                              "QOR restore journal 1\nend\t2\n", "something else\nend\t0\n"}) {
    SCOPED_TRACE(journal);
    Reset();
    std::ofstream(directory_ / ".restore-journal") << journal;
    std::ofstream(directory_ / ".restore.Qd1.Mas") << "new table";
    const auto before = Entries();
    try {
      FinishReplacement(directory());
      ADD_FAILURE() << "a damaged journal was applied";
    } catch (const Error& damaged) {
      EXPECT_NE(std::string(damaged.what()).find(".restore-journal"), std::string::npos) << damaged.what();
    }
    EXPECT_EQ(Entries(), before);
  }
}

TEST_F(ReplaceTogetherTest, OnlyNamesOfTheDirectoryAreReplaced) {
  for (const char* entry : {"../x", "a/b", "", "..", ".restore.Qd1.Mas", ".restore-journal"}) {
    EXPECT_THROW(ReplaceTogether(directory(), {{entry, "x"}}), Error) << entry;
    EXPECT_EQ(Entries(), kOld) << entry;
  }
}

}  // namespace
}  // namespace qor::platform
