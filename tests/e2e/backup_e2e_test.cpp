// qor-backup as a shop runs it: a backup while a station works, a restore
// into a new directory, and the restores it refuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <thread>

#include "platform/installation_locks.h"
#include "tests/e2e/station_lock.h"
#include "tests/e2e/tmux_session.h"
#include "tools/backup/tar_archive.h"

namespace qor::e2e {
namespace {

namespace fs = std::filesystem;

// The arguments go into the shell command as they stand: callers quote their paths, and may add a
// redirection of their own.
CommandResult RunBackup(const std::string& arguments) {
  return RunCommand(ShellQuoted(BinDirectory() + "/qor-backup") + " " + arguments);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The files of an installation directory by name, lock files left out
// (they hold no data).
std::map<std::string, std::string> DataFiles(const std::string& directory) {
  // Keyed by name, so two directories compare equal whatever order their entries are listed in.
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    // Looks at the top level alone: HISTORY is a directory and is passed over here, and KeptFiles
    // reads what is in it.
    if (entry.is_regular_file() && name[0] != '.') files[name] = ReadFile(entry.path().string());
  }
  return files;
}

// Sorted, because a directory lists its entries in no fixed order and the test compares two such
// lists taken at different times.
std::vector<std::string> LockFiles(const std::string& directory) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory))
    if (entry.path().extension() == ".lck") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The files of the kept months, by their paths in the installation.
std::map<std::string, std::string> KeptFiles(const std::string& directory) {
  std::map<std::string, std::string> files;
  // A shop that has kept no month has no HISTORY, and iterating over a missing directory would
  // throw.
  if (!fs::exists(directory + "/HISTORY")) return files;
  // Goes into directories whose names start with a dot too, so the copy of an unfinished keeping
  // is in the result. Keys look like HISTORY/2025-12/KEPT.TXT.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory + "/HISTORY"))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), directory).string()] = ReadFile(entry.path().string());
  return files;
}

// A month kept as the month-end update keeps it: the report files copied
// whole into HISTORY/2025-12 with its stamp; and the copy of a keeping
// killed on the way beside it.
void KeepAMonth(const std::string& shop) {
  // Six report files and the stamp KEPT.TXT make seven files, the number the whole-shop test adds
  // to its count. copy_file throws when a source is missing, so the shop must hold all six.
  const std::string month = shop + "/HISTORY/2025-12";
  fs::create_directories(month);
  for (const char* name : {"Qd1.Mas", "QdB1.MAS", "QdP11.Trn", "QdP1.Mas", "QdP3.Trn", "QdP4.Trn"})
    fs::copy_file(shop + "/" + name, month + "/" + name);
  WriteFile(month + "/KEPT.TXT", "\"12-31-2025\",\"18:00:00\"\r\n");
  // Stands for a keeping that never ended: one file, cut short, under a .keeping- name. Backups
  // are expected to leave it out.
  fs::create_directories(shop + "/HISTORY/.keeping-2026-01-station2-Ab3xZ9");
  WriteFile(shop + "/HISTORY/.keeping-2026-01-station2-Ab3xZ9/Qd1.Mas", "part");
}

// Drops the contents and gives the names in the map's byte order, which need not be the order of
// the sort command.
std::vector<std::string> Names(const std::map<std::string, std::string>& files) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  return names;
}

// Takes a shop through backup, listing, restore into a new directory and a second restore over the
// result. The expected contents come from the shop itself, so the test needs no fixed list of its
// files.
TEST(BackupEndToEnd, ADemoShopComesBackWholeInANewDirectory) {
  ScratchInstallation shop(true);
  KeepAMonth(shop.path());
  // Holds the unfinished copy as well; the checks below filter it out, since neither the archive
  // nor the restored shop should have it.
  const auto kept = KeptFiles(shop.path());
  const std::string archive = shop.path() + "/../nightly.tar";
  // A station at work in another file: the backup does not need that lock.
  StationLock other_station(shop.path(), "QdP11.Trn", 4);
  // Files no station has locked yet: read as they are.
  for (const char* lock_file : {"/.QD2.MAS.lck", "/.QDP3.TRN.lck"}) fs::remove(shop.path() + lock_file);
  // Taken after the removal above and after the other station's lock, so that a lock file the
  // backup makes would show as a difference.
  const std::vector<std::string> lock_files = LockFiles(shop.path());

  CommandResult backup = RunBackup(ShellQuoted(shop.path()) + " " + ShellQuoted(archive));
  ASSERT_EQ(backup.status, 0) << backup.output;
  EXPECT_EQ(LockFiles(shop.path()), lock_files) << "a backup (run by cron, perhaps as root) makes no lock file";
  const auto before = DataFiles(shop.path());
  // The 7 are the files of the kept month. DataFiles does not count them, and the unfinished copy
  // must not raise the number.
  EXPECT_TRUE(Contains(backup.output, "Backed up " + std::to_string(before.size() + 7) + " files")) << backup.output;
  // Masks out the owner's bits: any right left for the group or for others fails the test.
  EXPECT_EQ(fs::status(archive).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
      << "the archive holds the passwords";

  CommandResult listed = RunCommand("tar -tf " + ShellQuoted(archive) + " | sort");
  ASSERT_EQ(listed.status, 0) << listed.output;
  std::string names;
  for (const std::string& name : Names(before)) names += name + "\n";
  for (const std::string& name : Names(kept))
    if (Contains(name, "2025-12")) names += name + "\n";
  // The expected names go through the same sort as tar's list, so both follow the order of the
  // same locale. They are passed as an argument to %s, so a percent sign in a name would not be
  // read as a format.
  CommandResult sorted = RunCommand("printf '%s' " + ShellQuoted(names) + " | sort");
  EXPECT_EQ(listed.output, sorted.output) << "tar lists every file of the installation and of the month kept";

  const std::string restored = shop.path() + "/../restored";
  CommandResult restore = RunBackup("--restore " + ShellQuoted(archive) + " " + ShellQuoted(restored));
  ASSERT_EQ(restore.status, 0) << restore.output;
  EXPECT_TRUE(Contains(restore.output, "Added 1 kept month to HISTORY")) << restore.output;
  EXPECT_EQ(DataFiles(restored), before);
  auto kept_whole = kept;
  // Takes the unfinished copy out of the expectation and leaves the seven files of 2025-12.
  std::erase_if(kept_whole, [](const auto& file) { return Contains(file.first, ".keeping-"); });
  EXPECT_EQ(KeptFiles(restored), kept_whole) << "the month kept, and not the unfinished copy";

  // Restored again over itself: the month kept there stays as it is.
  restore = RunBackup("--restore " + ShellQuoted(archive) + " " + ShellQuoted(restored));
  ASSERT_EQ(restore.status, 0) << restore.output;
  EXPECT_TRUE(Contains(restore.output, "HISTORY/2025-12 is kept there already: it stays as it is")) << restore.output;
  EXPECT_EQ(KeptFiles(restored), kept_whole);
}

// The station's lock lives to the end of the test, so a wait of 1 has to run out. The output must
// first name the record waited for and then the one given up on, and no archive may be left
// behind.
TEST(BackupEndToEnd, ABackupWaitsForAFileAStationHoldsThenSaysWhich) {
  ScratchInstallation shop;
  const std::string archive = shop.path() + "/../nightly.tar";
  StationLock station_devices(shop.path(), "Qd2.Mas", 1);
  CommandResult backup = RunBackup("--wait 1 " + ShellQuoted(shop.path()) + " " + ShellQuoted(archive));
  EXPECT_EQ(backup.status, 1) << backup.output;
  EXPECT_TRUE(Contains(backup.output, "waiting for record 1 of Qd2.Mas, which another station holds"))
      << backup.output;
  EXPECT_TRUE(Contains(backup.output, "no archive written: record 1 of Qd2.Mas stayed locked")) << backup.output;
  EXPECT_FALSE(fs::exists(archive));
}

// Tries the same restore twice, first while a station holds a record and then after the lock has
// gone. The second try shows that the lock alone caused the refusal.
TEST(BackupEndToEnd, ARestoreIntoAnInstallationInUseIsRefused) {
  ScratchInstallation shop;
  const std::string archive = shop.path() + "/../nightly.tar";
  ASSERT_EQ(RunBackup(ShellQuoted(shop.path()) + " " + ShellQuoted(archive)).status, 0);
  ScratchInstallation target;
  // Makes the target differ from the archive, so that a file replaced despite the refusal would be
  // seen.
  WriteFile(target.File("QdB1.MAS"), "\"9\",\"ANOTHER SHOP\"\r\n");
  const auto before = DataFiles(target.path());
  {
    // Held until the end of this block. The lock file has the data file's name in capitals with a
    // dot before it: QdB1.MAS is locked through .QDB1.MAS.lck.
    StationLock at_work(target.path(), "QdB1.MAS", 1);
    CommandResult refused = RunBackup("--restore " + ShellQuoted(archive) + " " + ShellQuoted(target.path()));
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_TRUE(Contains(refused.output, "is in use: another process holds a lock in " + target.path() +
                                             "/.QDB1.MAS.lck"))
        << refused.output;
    EXPECT_EQ(DataFiles(target.path()), before);
  }
  CommandResult restored = RunBackup("--restore " + ShellQuoted(archive) + " " + ShellQuoted(target.path()));
  EXPECT_EQ(restored.status, 0) << restored.output;
  EXPECT_EQ(DataFiles(target.path()), DataFiles(shop.path())) << "once no station works there";
}

// A program at its menu holds no record lock, yet a restore must not
// replace the files under it.
TEST(BackupEndToEnd, ARestoreWaitsUntilNoProgramRunsInTheShop) {
  ScratchInstallation shop(true);
  shop.FakeProgram("QMENU");
  const std::string archive = shop.path() + "/../nightly.tar";
  ASSERT_EQ(RunBackup(ShellQuoted(shop.path()) + " " + ShellQuoted(archive)).status, 0);
  // Read before the file is changed below, so it is the content the archive holds and the last
  // restore must bring back.
  const std::string archived = ReadFile(shop.File("QdB1.MAS"));
  TmuxSession price = shop.Start("QPRICE", {{"QOR_STATION", "2"}});
  // The menu on the screen shows that the program has started; a restore tried earlier could run
  // before the program counts as running.
  ASSERT_TRUE(price.WaitFor("Select Option")) << price.ScreenText();
  // Written after the backup, so the shop and the archive now differ and the test can tell a
  // refused restore from one that went through.
  WriteFile(shop.File("QdB1.MAS"), "\"7\",\"TODAY'S WORK\"\r\n");

  CommandResult refused = RunBackup("--restore " + ShellQuoted(archive) + " " + ShellQuoted(shop.path()));
  EXPECT_EQ(refused.status, 1) << refused.output;
  EXPECT_TRUE(Contains(refused.output, "is in use: 1 program of the installation runs there; nothing was restored"))
      << refused.output;
  EXPECT_EQ(ReadFile(shop.File("QdB1.MAS")), "\"7\",\"TODAY'S WORK\"\r\n");

  price.Key("Escape");
  // The program must have ended before the next restore, or that one would be refused as well.
  EXPECT_EQ(price.WaitForExit(), 0) << price.ScreenText();
  CommandResult restored = RunBackup("--restore " + ShellQuoted(archive) + " " + ShellQuoted(shop.path()));
  EXPECT_EQ(restored.status, 0) << restored.output;
  EXPECT_EQ(ReadFile(shop.File("QdB1.MAS")), archived);
}

// The other way round: a program started while a restore holds the shop
// (here this process, with the restore's own hold) waits a while for it,
// then stops and says so; once the restore has ended the program starts.
TEST(BackupEndToEnd, AProgramStartedWhileARestoreHoldsTheShopStopsAndSaysSo) {
  ScratchInstallation shop;
  shop.FakeProgram("QMENU");
  {
    // Lives to the end of this block. The refused program has to start and exit within it, and the
    // second start comes after the hold is released.
    platform::InstallationAlone restoring(shop.path());
    ASSERT_TRUE(restoring.held());
    TmuxSession refused = shop.Start("QPRICE");
    EXPECT_EQ(refused.WaitForExit(), 1) << refused.ScreenText();
    EXPECT_TRUE(refused.WaitFor("A restore is replacing the files of this installation")) << refused.ScreenText();
  }
  TmuxSession price = shop.Start("QPRICE");
  ASSERT_TRUE(price.WaitFor("Select Option")) << price.ScreenText();
  price.Key("Escape");
  EXPECT_EQ(price.WaitForExit(), 0) << price.ScreenText();
}

// A backup started while a restore holds the shop reads nothing of it: the
// files may be half old, half restored.
TEST(BackupEndToEnd, ABackupWhileARestoreHoldsTheShopWritesNoArchive) {
  ScratchInstallation shop;
  const std::string archive = shop.path() + "/../nightly.tar";
  // The hold lasts for the rest of the test, so the backup cannot succeed by waiting for it to
  // end.
  platform::InstallationAlone restoring(shop.path());
  ASSERT_TRUE(restoring.held());
  CommandResult refused = RunBackup(ShellQuoted(shop.path()) + " " + ShellQuoted(archive));
  EXPECT_EQ(refused.status, 1) << refused.output;
  EXPECT_TRUE(Contains(refused.output, "no archive written: a restore is replacing the files of " + shop.path() +
                                           "; try again when it has ended"))
      << refused.output;
  EXPECT_FALSE(fs::exists(archive));
}

// A restore must not replace the files a backup is reading: here a real
// qor-backup, waiting for a record a station holds.
TEST(BackupEndToEnd, ARestoreWhileABackupReadsIsRefused) {
  // Three parties take part: a station holds a record, a backup waits for that record, and a
  // restore is tried meanwhile. The backup must still be waiting when the restore runs, which is
  // why the test watches its messages before going on.
  ScratchInstallation shop;
  const std::string archive = shop.path() + "/../nightly.tar";
  ASSERT_EQ(RunBackup(ShellQuoted(shop.path()) + " " + ShellQuoted(archive)).status, 0);
  { platform::InstallationAlone first_use(shop.path()); }  // the lock file, as the first program there makes it
  const std::string company = "\"7\",\"TODAY'S WORK\"\r\n";
  WriteFile(shop.File("QdB1.MAS"), company);
  // In an optional, so that reset() can release the lock in the middle of the test while the
  // backup is still running.
  std::optional<StationLock> station_devices(std::in_place, shop.path(), "Qd2.Mas", 1);
  // The backup's messages go to a file, because RunBackup returns its output only once the command
  // has ended and the test must read them before that.
  const std::string said = shop.path() + "/../backup.err";
  // Runs on a thread of its own, since RunBackup blocks. If an assertion below ends the test
  // early, the future is destroyed before the lock, and its destructor waits for the backup to end
  // by itself.
  std::future<CommandResult> reading = std::async(std::launch::async, [&] {
    return RunBackup("--wait 60 " + ShellQuoted(shop.path()) + " " + ShellQuoted(shop.path() + "/../second.tar") +
                     " 2>" + ShellQuoted(said));
  });
  // Polls for at most about 30 seconds, 600 times 50 ms, which is less than the 60 the backup is
  // told to wait. The file is looked for first, as it does not exist until the shell opens it.
  for (int tries = 0; tries < 600 && !(fs::exists(said) && Contains(ReadFile(said), "waiting for")); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(Contains(ReadFile(said), "waiting for record 1 of Qd2.Mas")) << ReadFile(said);

  CommandResult refused = RunBackup("--restore " + ShellQuoted(archive) + " " + ShellQuoted(shop.path()));
  EXPECT_EQ(refused.status, 1) << refused.output;
  EXPECT_TRUE(Contains(refused.output, shop.path() + " is in use: a backup or a data check is reading it; nothing "
                                                     "was restored: try again when it has ended"))
      << refused.output;
  EXPECT_EQ(ReadFile(shop.File("QdB1.MAS")), company);

  // Must come before get(): the backup waits for this record, and with the lock still held it
  // would run out its wait and fail.
  station_devices.reset();
  const CommandResult backup = reading.get();
  EXPECT_EQ(backup.status, 0) << backup.output << ReadFile(said);
}

// Makes an archive member with a fixed short content, a regular file unless a type is given. The
// link target matters for link members alone.
TarMember Member(std::string name, char type = kTarRegularFile, std::string link = "") {
  TarMember member;
  member.name = std::move(name);
  member.content = "planted\r\n";
  member.type = type;
  member.link = std::move(link);
  return member;
}

// In both cases a good member comes before the bad one, so a restore that wrote members as it read
// them would leave Qd1.Mas behind. The shop directory must not even have been created.
TEST(BackupEndToEnd, ACraftedArchiveIsRefusedWithNothingWritten) {
  ScratchDirectory scratch;
  const TarMember table = Member("Qd1.Mas");
  struct Case {
    std::vector<TarMember> members;
    std::string says;
  } cases[] = {
      {{table, Member("../x")}, "member \"../x\" of the archive names a path"},
      {{table, Member("Qd2.Mas", kTarSymbolicLink, "/etc/passwd")},
       "member \"Qd2.Mas\" of the archive is not a regular file"},
  };
  for (const Case& c : cases) {
    // An archive is the bytes of its members one after another, closed by the end mark from
    // TarEnd.
    std::string archive;
    for (const TarMember& member : c.members) archive += TarMemberBytes(member);
    WriteFile(scratch.path() + "/crafted.tar", archive + TarEnd());
    const std::string shop = scratch.path() + "/shop";
    CommandResult refused =
        RunBackup("--restore " + ShellQuoted(scratch.path() + "/crafted.tar") + " " + ShellQuoted(shop));
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_TRUE(Contains(refused.output, c.says)) << refused.output;
    EXPECT_FALSE(fs::exists(shop)) << c.says;
    // Seen from the shop directory, ../x is this path, where the member would land if its name
    // were followed.
    EXPECT_FALSE(fs::exists(scratch.path() + "/x")) << c.says;
  }
}

// One truncate makes a sparse archive of gigabytes: it is refused by its
// size before anything of it is read, and nothing is written.
TEST(BackupEndToEnd, ASparseArchiveOfGigabytesIsRefusedUnread) {
  ScratchDirectory scratch;
  const std::string archive = scratch.path() + "/huge.tar";
  // resize_file works on a file that exists, so an empty one is made first.
  WriteFile(archive, "");
  // 5 times 2 to the power 30 is 5368709120, the size the message must name, against a limit of
  // 2147483648, which is 2 times 2 to the power 30. The ull suffix is needed, as the result does
  // not fit in a 32-bit int.
  fs::resize_file(archive, 5ull << 30);
  const std::string shop = scratch.path() + "/shop";
  CommandResult refused = RunBackup("--restore " + ShellQuoted(archive) + " " + ShellQuoted(shop));
  EXPECT_EQ(refused.status, 1) << refused.output;
  EXPECT_TRUE(Contains(refused.output, "huge.tar: is 5368709120 bytes, more than the 2147483648")) << refused.output;
  EXPECT_FALSE(fs::exists(shop));
}

// A damaged member is named before anything is written: a garbage journal
// would block its station's saves after the restore.
TEST(BackupEndToEnd, AnArchiveWithAJournalNoProgramCouldApplyIsRefused) {
  ScratchInstallation shop;
  const std::string archive = shop.path() + "/../nightly.tar";
  WriteFile(shop.File("QJOURNAL.1"), "garbage");
  // The backup takes the garbage journal along and reports success; it is the restore that
  // examines it and refuses.
  ASSERT_EQ(RunBackup(ShellQuoted(shop.path()) + " " + ShellQuoted(archive)).status, 0);
  const std::string target = shop.path() + "/../restored";
  CommandResult refused = RunBackup("--restore " + ShellQuoted(archive) + " " + ShellQuoted(target));
  EXPECT_EQ(refused.status, 1) << refused.output;
  EXPECT_TRUE(Contains(refused.output, "the archive holds damaged files: QJOURNAL.1: ")) << refused.output;
  EXPECT_FALSE(fs::exists(target));
}

// The directory already has a symbolic link under the name of a file in the archive. Writing
// through it would change a file outside the directory, so the test checks the link's target as
// well as the directory.
TEST(BackupEndToEnd, ALinkPlantedInTheDirectoryStopsTheRestoreBeforeItWrites) {
  ScratchInstallation shop;
  const std::string archive = shop.path() + "/../nightly.tar";
  ASSERT_EQ(RunBackup(ShellQuoted(shop.path()) + " " + ShellQuoted(archive)).status, 0);
  ScratchDirectory scratch;
  WriteFile(scratch.path() + "/outside", "kept");
  fs::create_symlink(scratch.path() + "/outside", scratch.path() + "/QdB1.MAS");
  CommandResult refused = RunBackup("--restore " + ShellQuoted(archive) + " " + ShellQuoted(scratch.path()));
  EXPECT_EQ(refused.status, 1) << refused.output;
  EXPECT_TRUE(Contains(refused.output, "QdB1.MAS in the directory is not a regular file")) << refused.output;
  EXPECT_EQ(ReadFile(scratch.path() + "/outside"), "kept");
  // Looks at a name other than the link's: a restore that stopped only on reaching the link could
  // have written this file before.
  EXPECT_FALSE(fs::exists(scratch.path() + "/Qd1.Mas"));
}

// Covers missing and surplus arguments, a wait that is not a number and an unknown option. Status
// 2 marks a wrong call, apart from the 1 of a well-formed run that was refused.
TEST(BackupEndToEnd, WrongCallsShowHowToCallIt) {
  for (const char* arguments : {"", "shop", "a b c", "--restore a.tar", "--wait x shop a.tar", "--wait 1 shop",
                                "--frobnicate shop a.tar", "--restore a.tar b c"}) {
    // Passed unquoted on purpose: the shell splits "a b c" into three arguments, and the empty
    // string gives none.
    CommandResult result = RunBackup(arguments);
    EXPECT_EQ(result.status, 2) << arguments;
    EXPECT_TRUE(Contains(result.output, "usage: qor-backup")) << arguments << ": " << result.output;
  }
}

}  // namespace
}  // namespace qor::e2e
