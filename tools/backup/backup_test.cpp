/*
 * Tests a backup from plan to archive, and a restore from archive to plan, with files and locks
 * held in memory. The fixture's constructor fills a small installation, its helper runs the backup
 * into a string, and the tests read that string back as a tar archive to compare names, order and
 * bytes. A second station shares the lock table with the backup, so a test can hold a record and
 * see the backup wait or give up. The restore tests build archives or member lists by hand and
 * check the refusals and the planned replacements. Nothing is written back to a directory here, as
 * the restore functions under test only check or plan.
 */
#include "tools/backup/backup.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <map>

#include "filetable/file_table.h"
#include "network/memory_reader_locks.h"
#include "tools/check/check.h"

namespace qor {
namespace {

using namespace std::chrono_literals;

// The archive as it is written.
struct ArchiveInMemory : ArchiveOut {
  // Parts arrive as headers, blocks and padding; joined in call order they are the whole archive,
  // which ReadTar can then take.
  void Write(std::string_view part) override { bytes += part; }
  std::string bytes;
};

// Each member's name and bytes.
std::map<std::string, std::string> Contents(const std::string& archive) {
  std::map<std::string, std::string> contents;
  // The map loses the order of the members and would fold two of one name into one, so tests of
  // order look at Backup::members instead.
  for (const TarMember& member : ReadTar(archive)) contents[member.name] = member.content;
  return contents;
}

// An installation in memory: the default table on drive C, a few files
// with bytes of their own, a journal of station 2.
class BackupTest : public ::testing::Test {
 protected:
  BackupTest() {
    // The sizes matter. The price file is two records of 338 bytes and a tail of 5, so a backup
    // that copied whole records only would lose the tail. The sales file is three records of 128
    // bytes, each filled with its own digit, so a test can tell which record changed.
    installation = {
        {"Qd1.Mas", FormatFileTable(DefaultFileTable('C'))},
        {"Qd2.Mas", std::string(64, 'S') + std::string(64, 's')},
        {"Qd3.Mas", "10\r\n"},
        {"QdB1.MAS", "\"7\",\"ACME\"\r\n"},
        {"QdP3.Trn", std::string(128, '1') + std::string(128, '2') + std::string(128, '3')},
        {"QdP1.Mas", std::string(338 * 2 + 5, 'p')},
        {"QdO1.Trn", "\"ABC John Smith      \",12\r\n"},
        {"QJOURNAL.2", "QORJ..."},
    };
    // The file system gets copies; the map stays as it was, as the expected contents to compare an
    // archive with.
    for (const auto& [name, bytes] : installation) files.Bytes(name) = bytes;
  }
  // The archive's bytes.
  std::string BackUp(LockWait wait = {}, Backup* summary = nullptr) {
    ArchiveInMemory out;
    Backup backup = BackUpInstallation(files, locks, wait, 1766400000, out);
    // Reached only when the backup succeeds: after an Error the summary keeps its old value and
    // the bytes written so far are dropped with the local archive.
    if (summary) *summary = backup;
    return out.bytes;
  }

  std::map<std::string, std::string> installation;
  platform::MemoryFileSystem files;
  // One lock table for both sides: what other_station locks, the backup's reader locks run into.
  // It is declared before the two members built on it, since members are initialized in the order
  // of their declaration.
  platform::LockTable table;
  MemoryReaderLocks locks{table, 'C'};
  platform::MemoryRecordLocks other_station{table};
};

TEST_F(BackupTest, EveryFileComesBackByteForByte) {
  Backup backup;
  const std::string archive = BackUp({}, &backup);
  EXPECT_EQ(backup.members, (std::vector<std::string>{"Qd1.Mas", "Qd2.Mas", "Qd3.Mas", "QdB1.MAS", "QdP1.Mas",
                                                      "QdO1.Trn", "QdP3.Trn", "QJOURNAL.2"}))
      << "the start-up files, the table's files in row order, the journals last";
  EXPECT_TRUE(backup.left_out.empty());
  // The read locks taken for the sales records and the whole-file reads must be given back by the
  // time the backup returns.
  EXPECT_TRUE(locks.Held().empty());
  // Compares names as well as bytes, so each member must carry the directory's spelling, such as
  // QdB1.MAS, and not the one in upper case.
  EXPECT_EQ(Contents(archive), installation);
}

// The kept months after the installation's files, before the journals;
// a keeping's unfinished copy is no kept month and is left out.
TEST_F(BackupTest, TheKeptMonthsComeAfterTheFilesEachFileWhole) {
  // Both folders get the same three files, so only the folder's name can decide that the second is
  // left out.
  for (const char* month : {"HISTORY/2026-01", "HISTORY/.keeping-2026-02-station2-Ab3xZ9"}) {
    files.MakeFolder(month);
    std::unique_ptr<platform::FileSystem> kept = files.Folder(month);
    kept->WriteNewFile("Qd1.Mas", installation["Qd1.Mas"]);
    kept->WriteNewFile("QdP3.Trn", "kept sales");
    kept->WriteNewFile("KEPT.TXT", "\"01-31-2026\",\"18:00:00\"\r\n");
  }
  Backup backup;
  const std::map<std::string, std::string> archived = Contents(BackUp({}, &backup));
  // The last four members are the month's three files and then the journal. KEPT.TXT was created
  // last but comes first, so the order is not that of creation.
  EXPECT_EQ(std::vector<std::string>(backup.members.end() - 4, backup.members.end()),
            (std::vector<std::string>{"HISTORY/2026-01/KEPT.TXT", "HISTORY/2026-01/Qd1.Mas",
                                      "HISTORY/2026-01/QdP3.Trn", "QJOURNAL.2"}));
  EXPECT_EQ(archived.at("HISTORY/2026-01/QdP3.Trn"), "kept sales");
  // Three more than the installation's own files; the unfinished copy would have made it six.
  EXPECT_EQ(archived.size(), installation.size() + 3);
}

// The backup and the data checker take the files in one order, the
// catalogue's: the stand-alone marker after the station file, a kept
// month's files in the order of their rows.
TEST_F(BackupTest, TheArchiveHoldsTheFilesInTheOrderTheDataCheckerReportsThem) {
  files.Bytes("Qd5.Mas") = "";
  files.MakeFolder("HISTORY/2026-01");
  std::unique_ptr<platform::FileSystem> kept = files.Folder("HISTORY/2026-01");
  // Created out of order on purpose: an archive that followed the order of creation would not
  // match the checker's list.
  for (const char* name : {"Qd1.Mas", "QdP11.Trn", "QdP1.Mas", "QdB1.MAS", "KEPT.TXT"}) kept->WriteNewFile(name, "");
  // The kept month's own table bounds the sizes of its files, so this one file needs real contents
  // while the others may stay empty.
  kept->ReplaceText("Qd1.Mas", installation["Qd1.Mas"]);
  Backup backup;
  BackUp({}, &backup);
  // The files that are there, as the checker names them, without drive.
  std::vector<std::string> checked;
  for (const check::CheckedFile& file : check::CheckInstallation(files, locks, {}).files) {
    // Cuts off the drive: "C:QdP3.Trn" becomes "QdP3.Trn". For a name without a colon find gives
    // npos, and npos + 1 wraps to 0, so the whole name is kept.
    const std::string name = file.file.substr(file.file.find(':') + 1);
    // The checker's list can name files that do not exist, which a backup passes over. Names with
    // a slash belong to a kept month and are taken as they are.
    const bool there = name.find('/') != std::string::npos || files.Exists(name);
    if (there && name.find("QJOURNAL") == std::string::npos) checked.push_back(name);
  }
  std::vector<std::string> archived;
  for (const std::string& member : backup.members)
    if (member.find("QJOURNAL") == std::string::npos) archived.push_back(member);
  EXPECT_EQ(archived, checked);
  // Equal lists alone would not show that the marker is in them; it must stand third, before
  // Qd3.Mas.
  EXPECT_EQ(archived[2], "Qd5.Mas");
}

// Larger than a block of reading, and than twice its record limit.
TEST_F(BackupTest, AFileLargerThanItsKindMayBeStopsTheBackupNamingIt) {
  // 256 * 30000 is 7680000 bytes, under the largest size of 256 * (2 * 15000 + 16) = 7684096.
  files.Bytes("QdC2.Mas") = std::string(256 * 30000, 'c');  // a limit of 15000: twice and 16 more are sane
  EXPECT_EQ(Contents(BackUp())["QdC2.Mas"], files.Bytes("QdC2.Mas")) << "a large file of its limit goes whole";
  // One record past the limit: 256 * 30017 = 7684352 bytes, the figure the message must give.
  files.Bytes("QdC2.Mas").resize(256 * (2 * 15000 + 17));
  try {
    BackUp();
    ADD_FAILURE() << "an oversized file was backed up";
  } catch (const platform::FileTooLarge& refused) {
    EXPECT_NE(std::string(refused.what()).find("QdC2.Mas: is 7684352 bytes, more than the 7684096"),
              std::string::npos)
        << refused.what();
  }
}

// A sales record another station holds: the backup waits for it and has
// it as that station wrote it; past the limit it reports the record and
// makes no archive.
TEST_F(BackupTest, WaitsForARecordAnotherStationHoldsAndReadsItAsWritten) {
  // The key is the drive, the name padded to eight characters, the extension and the record number
  // with its low byte first: 0200 is record 2. Log only notes the lock; LockAll takes it.
  other_station.Log(platform::RecordLockKey::FromName("CQDP3    TRN0200"));
  ASSERT_TRUE(other_station.LockAll(false));
  // A promise can be set once, so a second report of the same wait would throw inside the backup
  // and fail the test at get().
  std::promise<std::string> told;
  // It must run on a thread of its own: a deferred call would not start before get(), and the wait
  // for the report below would run out. The promise is declared first, so it outlives the thread
  // that sets it.
  auto backup = std::async(std::launch::async, [&] {
    return BackUp({10s, [&](const std::string& what) { told.set_value(what); }});
  });
  auto waiting = told.get_future();
  ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(waiting.get(), "record 2 of C:QdP3.Trn");
  // Overwrites bytes 128 to 255, which are record 2, while the lock is still held. Released first,
  // the lock could let the backup read the old record.
  files.Bytes("QdP3.Trn").replace(128, 128, std::string(128, 'N'));
  other_station.ClearAll();

  // get() waits for the backup to end and rethrows what it threw. Only the middle record may
  // differ from the fixture's file.
  EXPECT_EQ(Contents(backup.get())["QdP3.Trn"],
            std::string(128, '1') + std::string(128, 'N') + std::string(128, '3'));
}

// A sales record, Qd2.Mas held by a device job (record 1), and record 1
// of Qd2.Mas being saved by the password job (its save lock).
TEST_F(BackupTest, ALockHeldPastTheLimitIsReportedAndNoArchiveMade) {
  for (const char* lock : {"CQDP3    TRN0300", "CQD2     MAS0100", "CQD2     MAS0000"}) {
    // Drops the lock of the round before, so that each round meets exactly one held lock.
    other_station.ClearAll();
    other_station.Log(platform::RecordLockKey::FromName(lock));
    ASSERT_TRUE(other_station.LockAll(false));
    // The limit is short and the report callback empty, so a caller that wants no news of the wait
    // may leave it out.
    EXPECT_THROW(BackUp({10ms, {}}), LockStillHeld) << lock;
    // Locks the backup had already taken must be released on the way out of the exception too.
    EXPECT_TRUE(locks.Held().empty()) << lock;
  }
}

// A save that ends while the backup runs removes its journal between the
// backup seeing it and reading it.
class JournalGoesAway : public platform::MemoryFileSystem {
 public:
  using MemoryFileSystem::ReadText;
  std::string ReadText(std::string_view name, std::uint64_t largest) override {
    // Only the journal is removed, and only on being read, after Exists has said it is there. The
    // read then fails, and the backup drops the member because no header is out and the file is
    // gone.
    if (platform::ParseDosName(name, 'C').Key() == "C:QJOURNAL.2") Remove(name);
    return MemoryFileSystem::ReadText(name, largest);
  }
};

TEST(BackUpInstallation, AFileThatGoesAwayWhileItIsReadIsLeftOut) {
  JournalGoesAway files;
  files.Bytes("Qd1.Mas") = FormatFileTable(DefaultFileTable('C'));
  files.Bytes("QJOURNAL.2") = "QORJ...";
  platform::LockTable table;
  MemoryReaderLocks locks(table, 'C');
  ArchiveInMemory out;
  EXPECT_EQ(BackUpInstallation(files, locks, {}, 0, out).members, std::vector<std::string>{"Qd1.Mas"});
  // The vanished journal must leave no header behind either, since a header goes out only once the
  // file is open and its size known.
  EXPECT_EQ(Contents(out.bytes).size(), 1u);
}

TEST_F(BackupTest, WithoutAFileTableThereIsNothingToBackUp) {
  // The other files are still there, but without the table the backup stops before it plans or
  // writes anything.
  files.Remove("Qd1.Mas");
  EXPECT_THROW(BackUp(), Error);
}

TEST(PlanBackup, ReadsEachFileAsTheProgramsGuardItAndNamesWhatIsElsewhere) {
  FileTable table = DefaultFileTable('C');
  // Column 1 of a row is the drive of its data file, column 0 the description. The index has a
  // drive of its own, so the row is split between two drives.
  table.fields[8][1] = "F";  // A/R open items on drive F, its index still on C
  const BackupPlan plan = PlanBackup(table, 'C');
  std::map<std::string, BackupFile> by_name;
  for (const std::vector<BackupFile>* files : {&plan.files, &plan.journals})
    for (const BackupFile& file : *files) by_name[file.name] = file;
  // A record_length of 0 in a case means it is not compared, as the check below shows; it does not
  // claim that the plan holds 0.
  struct Case {
    const char* name;
    LockScope reading;
    int record_length;
  } cases[] = {
      {"Qd1.Mas", LockScope::kNone, 0},           {"Qd2.Mas", LockScope::kWholeFile, 0},
      {"Qd3.Mas", LockScope::kNone, 0},           {"Qd4.Mas", LockScope::kWholeFile, 0},
      {"QdB1.MAS", LockScope::kWholeFile, 0},  {"Qd5.Mas", LockScope::kNone, 0},
      {"C:QdO1.Trn", LockScope::kWholeFile, 128}, {"C:QdP3.Trn", LockScope::kEachRecord, 128},
      {"C:QdP4.Trn", LockScope::kEachRecord, 128}, {"C:QdP1.Mas", LockScope::kUnlocked, 338},
      {"C:QdP0.Trn", LockScope::kUnlocked, 48},     {"C:QdP11.Trn", LockScope::kUnlocked, 128},
      {"C:QdC2.Mas", LockScope::kUnlocked, 256},    {"C:QdC2.IDX", LockScope::kUnlocked, 512},
      {"C:QdA1.IDX", LockScope::kUnlocked, 512},    {"QJOURNAL.20", LockScope::kNone, 0},
  };
  for (const Case& c : cases) {
    // This must stop the test: by_name[...] would create a missing entry with the default kNone,
    // and a case that expects kNone would pass for a file not in the plan.
    ASSERT_EQ(by_name.count(c.name), 1u) << c.name;
    EXPECT_EQ(by_name[c.name].reading, c.reading) << c.name;
    if (c.record_length > 0) {
      EXPECT_EQ(by_name[c.name].record_length, c.record_length) << c.name;
    }
  }
  EXPECT_EQ(by_name.count("F:QdA1.Trn"), 0u);
  EXPECT_EQ(plan.left_out,
            std::vector<std::string>{"row 8 (A/R Open Items): F:QdA1.Trn is on drive F, not in this directory"});
  // The plan has no file system to ask, so it lists the journal of every station up to the
  // highest; whether one exists is seen when it is read.
  EXPECT_EQ(plan.journals.back().name, "QJOURNAL.20");
}

// Keeps the order and any repeated name, so that archives a backup would not write can be built as
// well.
std::string ArchiveOf(const std::vector<TarMember>& members) {
  std::string archive;
  for (const TarMember& member : members) archive += TarMemberBytes(member);
  return archive + TarEnd();
}

// The content is the same five bytes whatever the type; tests that depend on contents replace
// them.
TarMember Member(std::string name, char type = kTarRegularFile, std::string link = "") {
  TarMember member;
  member.name = std::move(name);
  member.content = "bytes";
  member.type = type;
  member.link = std::move(link);
  return member;
}

TEST(RestorableMembers, RefusesAnyMemberThatIsNotAFileOfTheDirectory) {
  const TarMember table = Member("Qd1.Mas");
  // Each case but one holds the table, so that a missing table is not what refuses it. QD1.MAS
  // counts as a second Qd1.Mas because the key ignores case. The literal with \x1b is split in
  // two, as the 2 after it would otherwise be read as part of the escape.
  struct Case {
    std::vector<TarMember> members;
    const char* says;
  } cases[] = {
      {{table, Member("../x")}, "member \"../x\" of the archive names a path"},
      {{table, Member("/etc/passwd")}, "names a path"},
      {{table, Member("sub/Qd2.Mas")}, "names a path"},
      {{table, Member("..")}, "\"..\" of the archive"},
      {{table, Member("Qd2.Mas", kTarSymbolicLink, "/etc/passwd")},
       "is not a regular file (a link to \"/etc/passwd\")"},
      {{table, Member("Qd2.Mas", '1', "Qd1.Mas")}, "is not a regular file"},
      {{table, Member("PRINT", '5')}, "is not a regular file"},
      {{table, Member("F:Qd2.Mas")}, "names a drive"},
      {{table, Member(".bashrc")}, "is not a file of an installation"},
      {{table, Member("Qd\x1b" "2.Mas")}, "\"Qd\\x1b2.Mas\""},
      {{table, Member("QD1.MAS")}, "is in it twice"},
      {{Member("Qd2.Mas")}, "holds no Qd1.Mas"},
      {{table, Member("HISTORY/QdP3.Trn")}, "names a path"},
      {{table, Member("HISTORY/2026-01/sub/QdP3.Trn")}, "names a path"},
      {{table, Member("HISTORY/2026-01/..")}, "names a path"},
      {{table, Member("HISTORY/.keeping-2026-01-station2-Ab3xZ9/Qd1.Mas")}, "names a path"},
      {{table, Member("HISTORY/2026-1/Qd1.Mas")}, "names a path"},
      {{table, Member("history/2026-01/Qd1.Mas")}, "names a path"},
      {{table, Member("HISTORY/../Qd1.Mas")}, "names a path"},
      {{table, Member("HISTORY/2026-01/F:Qd1.Mas")}, "names a drive"},
      {{table, Member("HISTORY/2026-01/.bashrc")}, "is not a file of an installation"},
      {{table, Member("HISTORY/2026-01", '5')}, "is not a regular file"},
      {{table, Member("HISTORY/2026-01/Qd1.Mas"), Member("HISTORY/2026-01/QD1.MAS")}, "is in it twice"},
  };
  for (const Case& c : cases) {
    const std::string archive = ArchiveOf(c.members);
    try {
      RestorableMembers(archive);
      ADD_FAILURE() << c.says << ": accepted";
    } catch (const Error& refused) {
      EXPECT_NE(std::string(refused.what()).find(c.says), std::string::npos) << refused.what();
      // Each refusal must also tell the user that the directory is untouched, whichever check made
      // it.
      EXPECT_NE(std::string(refused.what()).find("nothing was restored"), std::string::npos) << refused.what();
    }
  }
}

TEST(RestorableMembers, TakesTheFilesOfKeptMonthsBesideTheInstallationsOwn) {
  // The two Qd1.Mas do not clash, because the month is part of the key: "/C:QD1.MAS" against
  // "2026-01/C:QD1.MAS". A month name with a number after it, 2026-01-2, is a kept month too.
  const std::vector<TarMember> members = {Member("Qd1.Mas"), Member("HISTORY/2026-01/Qd1.Mas"),
                                          Member("HISTORY/2026-01-2/QdP3.Trn")};
  EXPECT_EQ(RestorableMembers(ArchiveOf(members)).size(), 3u);
}

// A kept month the directory lacks is added whole; one it has, with
// whatever it holds, stays as it is.
TEST(PlanRestore, AddsTheKeptMonthsTheDirectoryLacksAndLeavesThoseItHas) {
  platform::MemoryFileSystem files;
  // The folder is empty, yet its being there is enough: the archive's file for that month is not
  // put into it.
  files.MakeFolder("HISTORY/2026-01");
  const RestorePlan plan = PlanRestore(files, {Member("Qd1.Mas"), Member("HISTORY/2026-01/Qd1.Mas"),
                                               Member("HISTORY/2026-02/Qd1.Mas"), Member("HISTORY/2026-02/KEPT.TXT")});
  ASSERT_EQ(plan.files.size(), 1u);
  ASSERT_EQ(plan.months.size(), 1u);
  EXPECT_EQ(plan.months[0].folder, "HISTORY/2026-02");
  ASSERT_EQ(plan.months[0].files.size(), 2u);
  // Entries are bare file names; the path is held once, in the month's folder.
  EXPECT_EQ(plan.months[0].files[1].entry, "KEPT.TXT");
  EXPECT_EQ(plan.months[0].files[1].content, "bytes");
  EXPECT_EQ(plan.months_there, std::vector<std::string>{"2026-01"});
}

TEST(PlanRestore, PutsTheTableFirstAndRemovesAJournalTheArchiveDoesNotHold) {
  platform::MemoryFileSystem files;
  files.Bytes("QJOURNAL.3") = "a save of other data";
  files.Bytes("QJOURNAL.4") = "old";
  // The journal comes before the table in the archive, so the table can only be first if the plan
  // moves it. The rest keep their order: the archive's members, then the removals.
  const auto replacements = PlanRestore(files, {Member("QJOURNAL.4"), Member("Qd1.Mas")}).files;
  ASSERT_EQ(replacements.size(), 3u);
  EXPECT_EQ(replacements[0].entry, "Qd1.Mas") << "a program that starts finds the table and finishes a restore";
  EXPECT_EQ(replacements[1].entry, "QJOURNAL.4");
  EXPECT_EQ(replacements[1].content, "bytes");
  EXPECT_EQ(replacements[2].entry, "QJOURNAL.3");
  // No content means the file is to be removed; an empty string would mean an empty file.
  EXPECT_EQ(replacements[2].content, std::nullopt);
}

// The members as the programs would read them: a garbage journal would
// block its station's saves, a damaged record would stop a program.
TEST(CheckMemberContents, RefusesAMemberTheProgramsCouldNotReadNamingIt) {
  const std::string table = FormatFileTable(DefaultFileTable('C'));
  TarMember table_member = Member("Qd1.Mas");
  table_member.content = table;
  TarMember garbage_journal = Member("QJOURNAL.1");
  garbage_journal.content = "garbage";
  TarMember damaged_prices = Member("QdP1.Mas");
  // Exactly one record of 338 bytes, so the length is right and the fault lies in what the record
  // holds.
  damaged_prices.content = std::string(1, '\xFF') + std::string(337, 'x');
  EXPECT_NO_THROW(CheckMemberContents({table_member}, 'C')) << "files that were not there are no damage";
  TarMember kept_table = Member("HISTORY/2026-01/Qd1.Mas");
  kept_table.content = table;
  TarMember kept_stamp = Member("HISTORY/2026-01/KEPT.TXT");
  kept_stamp.content = "\"01-31-2026\",\"18:00:00\"\r\n";
  TarMember kept_prices = damaged_prices;
  // The same damage inside a kept month must be reported under the month's path, not as the
  // installation's own price file.
  kept_prices.name = "HISTORY/2026-01/QdP1.Mas";
  EXPECT_NO_THROW(CheckMemberContents({table_member, kept_table, kept_stamp}, 'C')) << "a whole kept month";
  struct Case {
    std::vector<TarMember> members;
    const char* says;
  } cases[] = {
      {{garbage_journal}, "QJOURNAL.1: "},
      {{damaged_prices}, "C:QdP1.Mas: record 1: item"},
      {{kept_table, kept_stamp, kept_prices}, "HISTORY/2026-01/QdP1.Mas: record 1: item"},
      {{kept_table}, "HISTORY/2026-01/KEPT.TXT: missing"},
  };
  for (const Case& c : cases) {
    // A valid table goes into each case, so that the fault found comes from the case's own
    // members.
    std::vector<TarMember> members = {table_member};
    members.insert(members.end(), c.members.begin(), c.members.end());
    try {
      CheckMemberContents(members, 'C');
      ADD_FAILURE() << c.says << ": accepted";
    } catch (const Error& refused) {
      // Looks for a part of the message, as it may list up to three findings and a count of the
      // rest.
      EXPECT_NE(std::string(refused.what()).find(c.says), std::string::npos) << refused.what();
      EXPECT_NE(std::string(refused.what()).find("nothing was restored"), std::string::npos) << refused.what();
    }
  }
}

}  // namespace
}  // namespace qor
