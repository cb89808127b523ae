/*
 * Checks on a real directory that a replacement ends all old or all new wherever it is
 * interrupted. The fixture fills the directory with kOld; KillAtEachStep reruns a replacement,
 * throwing from the step hook one step later each round, then finishes what was left and lets the
 * test compare the result. Other tests feed in damaged journals and names that must be refused.
 * AddingFolders reuses the fixture for folders added beside the files.
 */
#include "platform/replace_together.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace qor::platform {
namespace {

namespace fs = std::filesystem;

class ReplaceTogetherTest : public ::testing::Test {
 protected:
  // The default member initializers, kOld and directory_ among them, have run before this body, so
  // Reset can use them.
  ReplaceTogetherTest() { Reset(); }
  ~ReplaceTogetherTest() override { fs::remove_all(directory_); }
  void Reset() {
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    for (const auto& [name, bytes] : kOld) std::ofstream(directory_ / name) << bytes;
  }
  std::string directory() const { return directory_.string(); }
  // Runs `replace` killed before its first step, its second, ... until it
  // runs through; after each kill, finishes what it left and tells
  // `check` whether the replacement had been decided.
  void KillAtEachStep(const std::function<void(const std::function<void()>&)>& replace,
                      const std::function<void(bool decided)>& check) {
    // Not an Error, so the catch in ReplaceTogether does not clean up after it and the temporaries
    // stay as after a real kill.
    struct Killed {};
    // Needs no upper limit: the loop returns once `replace` runs through. A replacement of 9 steps
    // is killed 9 times and completes in round 10, for which `check` is not called.
    for (int kill_at = 1;; ++kill_at) {
      SCOPED_TRACE("killed at step " + std::to_string(kill_at));
      Reset();
      int steps = 0;
      try {
        replace([&] {
          if (++steps == kill_at) throw Killed{};
        });
        return;
      } catch (const Killed&) {
      }
      // Read before FinishReplacement, which removes the journal that tells the two cases apart.
      const bool decided = ReplacementLeftIn(directory()) == LeftReplacement::kDecided;
      FinishReplacement(directory());
      check(decided);
    }
  }
  // Every entry of the directory and its bytes.
  std::map<std::string, std::string> Entries() const {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory_)) {
      std::ifstream in(entry.path());
      entries[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return entries;
  }

  // Together with kNew this covers the three cases: Qd1.Mas is replaced, QdP1.Mas is new and
  // QJOURNAL.3 is removed.
  const std::map<std::string, std::string> kOld = {{"Qd1.Mas", "old table"}, {"QJOURNAL.3", "old save"}};
  const std::map<std::string, std::string> kNew = {{"Qd1.Mas", "new table"}, {"QdP1.Mas", "new prices"}};
  const std::vector<FileReplacement> kReplacement = {
      {"Qd1.Mas", "new table"}, {"QdP1.Mas", "new prices"}, {"QJOURNAL.3", std::nullopt}};
  // The process id keeps test processes running at the same time out of each other's directory.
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
  int old_ends = 0, new_ends = 0;
  KillAtEachStep([&](const std::function<void()>& step) { ReplaceTogether(directory(), kReplacement, step); },
                 [&](bool decided) {
                   const auto now = Entries();
                   EXPECT_EQ(now, decided ? kNew : kOld);
                   ++(decided ? new_ends : old_ends);
                   EXPECT_EQ(FinishReplacement(directory()), 0) << "finishing again changes nothing";
                   EXPECT_EQ(Entries(), now);
                 });
  // Two files at two steps each, before the opening and before the flush, and one step before the
  // journal is opened: 2 * 2 + 1 = 5.
  EXPECT_EQ(old_ends, 5) << "the two temporaries written and flushed, the journal";
  // A kill in Apply finds the journal in place, even before the first rename, so these rounds
  // count as decided: 3 + 1 = 4.
  EXPECT_EQ(new_ends, 4) << "the three files, the journal's removal";
}

TEST_F(ReplaceTogetherTest, ADamagedJournalIsNamedAndChangesNothing) {
  // In turn: an empty journal, one without its end line, a name with a slash, a count of 2 with no
  // entries, and a wrong head line.
  for (const char* journal : {"", "QOR restore journal 1\nreplace\tQd1.Mas\n", "QOR restore journal 1\nreplace\t../x\nend\t1\n",
                              "QOR restore journal 1\nend\t2\n", "something else\nend\t0\n"}) {
    SCOPED_TRACE(journal);
    Reset();
    std::ofstream(directory_ / ".restore-journal") << journal;
    // This temporary must still be there afterwards: the clean-up in FinishReplacement comes after
    // the journal has been read.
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

// Folders added beside the files, in a folder of the directory.
class AddingFolders : public ReplaceTogetherTest {
 protected:
  // Every file below the directory by its path, every folder with a "/".
  std::map<std::string, std::string> Tree() const {
    // Unlike Entries it goes into folders, so a temporary left inside HISTORY shows up as an extra
    // key.
    std::map<std::string, std::string> tree;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory_)) {
      const std::string path = fs::relative(entry.path(), directory_).string();
      if (entry.is_directory()) {
        tree[path + "/"] = "";
      } else {
        std::ifstream in(entry.path());
        tree[path] = std::string(std::istreambuf_iterator<char>(in), {});
      }
    }
    return tree;
  }
  const std::vector<FolderAddition> kFolders = {{"HISTORY/2026-01", {{"Qd1.Mas", "kept table"}, {"KEPT.TXT", "stamp"}}},
                                                {"HISTORY/2026-02", {{"Qd1.Mas", "another table"}}}};
  // "HISTORY/" is listed too, because the parent folder is not in kOld and has to be made.
  const std::map<std::string, std::string> kAdded = {
      {"Qd1.Mas", "new table"},          {"QdP1.Mas", "new prices"},          {"HISTORY/", ""},
      {"HISTORY/2026-01/", ""},          {"HISTORY/2026-01/Qd1.Mas", "kept table"},
      {"HISTORY/2026-01/KEPT.TXT", "stamp"}, {"HISTORY/2026-02/", ""}, {"HISTORY/2026-02/Qd1.Mas", "another table"}};
};

TEST_F(AddingFolders, EachFolderGoesInWholeAndOneThereAlreadyStaysAsItIs) {
  ReplaceTogether(directory(), kReplacement, kFolders);
  EXPECT_EQ(Tree(), kAdded);

  Reset();
  // With just 2026-02 there beforehand, 2026-01 must still be added and the kept table must not
  // become "another table".
  fs::create_directories(directory_ / "HISTORY" / "2026-02");
  std::ofstream(directory_ / "HISTORY" / "2026-02" / "Qd1.Mas") << "kept here";
  ReplaceTogether(directory(), kReplacement, kFolders);
  std::map<std::string, std::string> kept_here = kAdded;
  kept_here["HISTORY/2026-02/Qd1.Mas"] = "kept here";
  EXPECT_EQ(Tree(), kept_here);
}

// Killed before each step in turn: no folder added and the old files, or,
// once finished, every folder added whole and the new files; never a
// temporary left, in the directory or in the folder.
TEST_F(AddingFolders, KilledAtAnyStepItEndsAllOldOrAllNewOnceFinished) {
  const std::map<std::string, std::string> old_tree = {{"Qd1.Mas", "old table"}, {"QJOURNAL.3", "old save"}};
  int old_ends = 0, new_ends = 0;
  KillAtEachStep(
      [&](const std::function<void()>& step) { ReplaceTogether(directory(), kReplacement, kFolders, step); },
      [&](bool decided) {
        std::map<std::string, std::string> now = Tree();
        // Erases that one key: a month folder or a temporary left below HISTORY would still make
        // the comparison fail.
        if (!decided) now.erase("HISTORY/");  // the folder the months go in may have been made
        EXPECT_EQ(now, decided ? kAdded : old_tree);
        ++(decided ? new_ends : old_ends);
      });
  // The files take 2 * 2 steps, the first folder 1 + 2 * 2, the second 1 + 2, counting the making
  // of each folder, and the journal 1: 4 + 5 + 3 + 1 = 13.
  EXPECT_EQ(old_ends, 13) << "two files, two folders of three files, each written and flushed; the journal";
  // One step for each rename or removal: 3 + 2 + 1 = 6.
  EXPECT_EQ(new_ends, 6) << "the three files, the two folders, the journal's removal";
}

TEST_F(AddingFolders, OnlyFoldersOfFoldersOfTheDirectoryAreAdded) {
  // "HISTORY" has no second part, "a/b/c" leaves "b/c" as the name, and "/x" has an empty parent.
  // Entries also shows that no parent folder was made for a refused name.
  for (const char* folder : {"HISTORY", "a/b/c", "../x", "HISTORY/..", "HISTORY/.restore.x", ".x/y", "/x"}) {
    EXPECT_THROW(ReplaceTogether(directory(), kReplacement, {{folder, {{"Qd1.Mas", "x"}}}}), Error) << folder;
    EXPECT_EQ(Entries(), kOld) << folder;
  }
  // The bad name is inside the folder, so it is met after the temporaries of the files have been
  // written; the kNone below shows that they were removed again.
  EXPECT_THROW(ReplaceTogether(directory(), kReplacement, {{"HISTORY/2026-01", {{"../Qd1.Mas", "x"}}}}), Error);
  EXPECT_FALSE(fs::exists(directory_ / "Qd1.Mas.x"));
  EXPECT_EQ(ReplacementLeftIn(directory()), LeftReplacement::kNone);
}

}  // namespace
}  // namespace qor::platform
