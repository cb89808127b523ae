/*
 * Breaks saves at chosen points and checks that the next replay leaves every record old or every
 * one new. Most tests put old records into files in memory, have a wrapper fail or kill at a
 * counted write or flush, run the save, and then compare the data records and the journal's bytes.
 * The Replay fixture starts from a save killed halfway, and MultiRecordSaveOnDisk repeats the main
 * cases on real files, with a real kill. WriteOld, Commit, Found and Waits are the shared steps:
 * set up, save, and look at the result.
 */
#include "network/record_journal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "base/record.h"
#include "context/fake_station.h"
#include "platform/faulty_files.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

using platform::FileCall;

// Files in memory behind the failing-disk wrapper.
struct MemoryBase {
  platform::MemoryFileSystem memory;
};
// MemoryBase comes first because bases are built in the order listed: the wrapper's constructor is
// handed a reference to memory, which must exist by then. It is also destroyed last.
class MemoryFaultyFiles : private MemoryBase, public platform::FaultyFileSystem {
 public:
  MemoryFaultyFiles() : FaultyFileSystem(memory) {}
  // Goes straight to the memory files and past the wrapper, so a test can look at or change bytes
  // without making a call that might be counted.
  std::string& Bytes(std::string_view name) { return memory.Bytes(name); }
  void Unmap(char drive) { memory.Unmap(drive); }
};

// The station and the journal's name below belong together: StationJournalName(kStation) must give
// kJournal.
constexpr StationNumber kStation{3};
constexpr const char* kJournal = "QJOURNAL.3";

// A record of `length` bytes holding one text item.
std::string RecordOf(std::string_view text, int length) {
  return RecordWriter("test", 1, length).Text(text).Bytes();
}

struct Write {
  const char* file;
  int length;
  long number;
  // Texts, not record bytes: RecordOf turns each into a record of the given length, both to write
  // it and to recognise it later.
  const char* old_text;
  const char* new_text;
};

// The two saves of several records the programs make today.
struct Save {
  const char* name;
  std::vector<Write> writes;
  // The one lock the save names in its journal. It must belong to a file in writes, or
  // JudgeJournal refuses the journal.
  const char* lock_file;
  long lock_record;
};
// Two files with different record lengths, so the save holds two open files. Its journal body is
// 826 bytes, a number the truncation test below relies on: 20 for the counts and the lock, 693 for
// the price record and 113 for the change record.
const Save kCategorySave{"category", {{"C:QdP1.Mas", 338, 12, "OLD SHIRTS", "NEW SHIRTS"},
                                       {"C:QdP0.Trn", 48, 12, "OLD SHIRTS", "UNEW SHIRTS"}},
                         "C:QdP1.Mas", 12};
// Two records of one file, which the save opens once and uses for both.
const Save kDepartmentSave{"department", {{"C:QdP11.Trn", 128, 4, "OLD DEPT", "NEW DEPT"},
                                           {"C:QdP11.Trn", 128, 20, "OLD MASTER", "NEW MASTER"}},
                           "C:QdP11.Trn", 4};

// Must run before a kill or failure is set, so that its own writes do not use up the count.
void WriteOld(platform::FileSystem& files, const Save& save) {
  for (const Write& w : save.writes)
    files.OpenRandom(w.file, w.length, platform::Access::kReadWrite)->Write(w.number, RecordOf(w.old_text, w.length));
}

// "old" or "new" for each record of the save, as the files hold it now.
Names Found(platform::FileSystem& files, const Save& save) {
  Names found;
  for (const Write& w : save.writes) {
    std::string bytes = files.OpenRandom(w.file, w.length, platform::Access::kRead)->Read(w.number);
    // "other" stands for a record that is neither, such as a torn one or one saved by another
    // station.
    found.push_back(bytes == RecordOf(w.old_text, w.length)   ? "old"
                    : bytes == RecordOf(w.new_text, w.length) ? "new"
                                                              : "other");
  }
  return found;
}

// Whether the station's journal holds a save that its next start completes.
bool Waits(platform::FileSystem& files) {
  return ReadStationJournal(files, kStation).state == StationJournal::State::kWaiting;
}

// Follows the order a program uses: the lock, the records in writing order, then the commit. The
// old bytes are not given, as the save reads them itself.
void Commit(platform::FileSystem& files, const Save& save) {
  MultiRecordSave multi(files, kStation);
  multi.HoldsLock(save.lock_file, save.lock_record);
  for (const Write& w : save.writes) multi.Record(w.file, w.length, w.number, RecordOf(w.new_text, w.length));
  multi.Commit();
}

TEST(RecordJournal, IsWrittenAsDocumented) {
  // The body is 36 bytes, hex 24: two for the count of locks, 16 for the lock, two for the count
  // of records and 16 for the record. That record takes 1 + 5 for its name, 2 for the length, 4
  // for the number and 2 + 2 for the bytes.
  RecordJournal journal{{"CQDP1    MAS0B00"}, {{"C:A.B", 2, 3, "\x01\x02", "\x03\x04"}}};
  EXPECT_EQ(Hex(EncodeJournal(journal)),
            "51 4F 52 4A 01 24 00 00 00 5C B6 85 76 "  // QORJ, version 1, body length 36, CRC-32
            "01 00 43 51 44 50 31 20 20 20 20 4D 41 53 30 42 30 30 "
            "01 00 05 43 3A 41 2E 42 02 00 03 00 00 00 01 02 03 04");
  RecordJournal read = DecodeJournal(EncodeJournal(journal), kJournal);
  EXPECT_EQ(read.locks, journal.locks);
  ASSERT_EQ(read.records.size(), 1u);
  EXPECT_EQ(read.records[0].file, "C:A.B");
  EXPECT_EQ(read.records[0].length, 2);
  EXPECT_EQ(read.records[0].number, 3);
  EXPECT_EQ(read.records[0].before, "\x01\x02");
  EXPECT_EQ(read.records[0].after, "\x03\x04");
}

TEST(RecordJournal, EveryAlteredOrMissingByteIsDamage) {
  const std::string good = EncodeJournal({{"CQDP1    MAS0B00"}, {{"C:QdP1.Mas", 4, 12, "abcd", "efgh"}}});
  // Keeps the first 30 characters, which end at the colon, so that any reason for the damage
  // passes. An exception other than Error would escape and fail the test.
  auto damage = [](const std::string& bytes) {
    try {
      DecodeJournal(bytes, kJournal);
      return std::string("accepted");
    } catch (const Error& error) {
      return std::string(error.what()).substr(0, 30);
    }
  };
  for (std::size_t at = 0; at < good.size(); ++at) {
    SCOPED_TRACE(at);
    std::string altered = good;
    // Flips the lowest bit. In the low byte of the body length this turns 45 into 44, and the last
    // byte of the body is then found past the end; in the body itself it is the checksum that
    // fails.
    altered[at] = static_cast<char>(altered[at] ^ 0x01);
    EXPECT_EQ(damage(altered), "Journal QJOURNAL.3 is damaged:");
    // A cut to zero bytes is left out, because an empty journal is no damage but no save.
    if (at > 0) {
      EXPECT_EQ(damage(good.substr(0, at)), "Journal QJOURNAL.3 is damaged:");
    }
  }
  EXPECT_EQ(damage(good + '\x01'), "Journal QJOURNAL.3 is damaged:");
}

// A journal is overwritten in place: zero bytes past its end are what a
// longer one before it left, and a cleared header means its save is done.
TEST(RecordJournal, ClearedOrEmptyHoldsNoSaveAndZeroBytesAfterItsEndAreNotPartOfIt) {
  const RecordJournal journal{{"CQDP1    MAS0C00"}, {{"C:QdP1.Mas", 4, 12, "abcd", "efgh"}}};
  const std::string good = EncodeJournal(journal);
  EXPECT_EQ(DecodeJournal(good + std::string(300, '\0'), kJournal).records.size(), 1u);
  std::string cleared = good;
  // 13 is the length of the header: magic 4, version 1, body length 4, checksum 4.
  std::fill_n(cleared.begin(), 13, '\0');
  // The five zero bytes are shorter than a header and still have to read as no save, not as a
  // journal that ends early.
  for (const std::string& none : {std::string(), std::string(5, '\0'), cleared}) {
    const RecordJournal read = DecodeJournal(none, kJournal);
    EXPECT_TRUE(read.records.empty() && read.locks.empty()) << Hex(none);
  }
}

// The kill between writes: wherever the program dies, the next start on the
// station finds every record of the save old or every one new.
TEST(MultiRecordSave, AKillAtAnyWriteLeavesAllOldOrAllNewAfterTheNextStart) {
  // Writes are counted from 1 once the kill is set: the journal, the first record, the second
  // record, the clearing. The write that is killed does not take place, so a kill at write 3
  // leaves the first record new and the second old. A kill at the first flush comes after the
  // journal's write, so that journal is already whole and waits.
  struct Case {
    const char* killed_at;
    FileCall call;
    int n;
    Names after_kill;
    bool journal_left;
    Names after_start;
  } cases[] = {
      {"the journal", FileCall::kWrite, 1, {"old", "old"}, false, {"old", "old"}},
      {"flushing the journal", FileCall::kFlush, 1, {"old", "old"}, true, {"new", "new"}},
      {"the first record", FileCall::kWrite, 2, {"old", "old"}, true, {"new", "new"}},
      {"the second record", FileCall::kWrite, 3, {"new", "old"}, true, {"new", "new"}},
      {"clearing the journal", FileCall::kWrite, 4, {"new", "new"}, true, {"new", "new"}},
  };
  for (const Save* save : {&kCategorySave, &kDepartmentSave}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(save->name) + " save killed at " + c.killed_at);
      MemoryFaultyFiles files;
      WriteOld(files, *save);
      files.KillAtCall(c.call, c.n);
      // The kill must not be an Error: the save's handlers would catch it and put the records
      // back, which a program that really died could not do.
      EXPECT_THROW(Commit(files, *save), platform::SimulatedKill);
      EXPECT_EQ(Found(files, *save), c.after_kill);
      EXPECT_EQ(Waits(files), c.journal_left);

      // A new table in which no station holds a lock, so the replay's waiting lock is granted.
      platform::LockTable table;
      platform::MemoryRecordLocks locks(table);
      JournalReplay replay = ReplayRecordJournal(files, locks, kStation);
      EXPECT_EQ(Found(files, *save), c.after_start);
      EXPECT_FALSE(Waits(files));
      // Two records even where the kill came at the clearing and the replay wrote neither: a
      // record that already holds the new bytes is counted as completed.
      EXPECT_EQ(replay.Message(), c.journal_left ? " Unfinished save completed: 2 records " : "");
    }
  }
}

// The journal stays, cleared, and the next save writes over it: a shorter
// save leaves nothing of the longer one.
TEST(MultiRecordSave, WithoutAKillWritesEveryRecordAndClearsTheJournal) {
  MemoryFaultyFiles files;
  WriteOld(files, kCategorySave);
  Commit(files, kCategorySave);
  EXPECT_EQ(Found(files, kCategorySave), (Names{"new", "new"}));
  // Record 12 is the last one, so the file ends after 12 records of 48 bytes, at 576.
  EXPECT_EQ(files.Bytes("QdP0.Trn").size(), 12u * 48) << "records in place, nothing else in the file";
  const std::size_t longer = files.Bytes(kJournal).size();

  WriteOld(files, kDepartmentSave);
  Commit(files, kDepartmentSave);
  EXPECT_EQ(Found(files, kDepartmentSave), (Names{"new", "new"}));
  // Rebuilds the department save's journal by hand, with record 4 in the lock name as 0400, so
  // that the file can be compared byte by byte.
  RecordJournal department{{"CQDP11   TRN0400"}, {}};
  for (const Write& w : kDepartmentSave.writes)
    department.records.push_back(
        {w.file, w.length, w.number, RecordOf(w.old_text, w.length), RecordOf(w.new_text, w.length)});
  // Clearing zeroes the 13 header bytes and leaves the body as it was.
  std::string expected = std::string(13, '\0') + EncodeJournal(department).substr(13);
  ASSERT_LT(expected.size(), longer);
  // The department journal has 581 bytes and the category journal before it 839; the difference
  // must be zero bytes, with nothing left of the longer save.
  expected.resize(longer, '\0');
  EXPECT_EQ(Hex(files.Bytes(kJournal)), Hex(expected)) << "the header cleared, the rest zero";
  EXPECT_EQ(ReadStationJournal(files, kStation).state, StationJournal::State::kNone);
}

TEST(MultiRecordSave, AFileThatCannotBeOpenedForWritingStopsTheSaveBeforeAnyWrite) {
  struct Case {
    const char* refused;
    const char* error;
  } cases[] = {{"C:QdP1.Mas", "File QdP1.Mas on drive C: cannot be opened: Permission denied"},
               {"C:QdP0.Trn", "File QdP0.Trn on drive C: cannot be opened: Permission denied"}};
  // In the second case the price file has already been opened when the change file is refused, and
  // still nothing may be written.
  for (const auto& [refused, expected] : cases) {
    SCOPED_TRACE(refused);
    MemoryFaultyFiles files;
    WriteOld(files, kCategorySave);
    files.RefuseWriting(refused);
    try {
      Commit(files, kCategorySave);
      ADD_FAILURE() << "saved";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), expected);
    }
    EXPECT_EQ(Found(files, kCategorySave), (Names{"old", "old"}));
    // The journal is opened after the data files, so a refused data file means that it is not even
    // created.
    EXPECT_FALSE(files.Exists(kJournal)) << "nothing made";
  }
}

TEST(MultiRecordSave, AFailedWritePutsBackWhatWasWrittenAndSaysSo) {
  MemoryFaultyFiles files;
  WriteOld(files, kCategorySave);
  // The undo then makes writes 4 and 5, the change record and the price record put back, and write
  // 6 clears the journal. They succeed because the failure is set for the third write alone.
  files.FailCall(FileCall::kWrite, 3);  // the journal and the price record go through
  try {
    Commit(files, kCategorySave);
    ADD_FAILURE() << "saved";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()),
              "File QdP0.Trn: cannot write record 12: No space left on device; nothing of the save was kept");
  }
  EXPECT_EQ(Found(files, kCategorySave), (Names{"old", "old"}));
  EXPECT_FALSE(Waits(files));
}

TEST(MultiRecordSave, RefusesWhileAnEarlierSaveWaitsInTheJournal) {
  MemoryFaultyFiles files;
  WriteOld(files, kCategorySave);
  // Without locks, which is allowed, and for a file that does not exist here: judging a journal
  // does not open the files it names.
  const std::string waiting = EncodeJournal({{}, {{"C:QdP11.Trn", 4, 1, "abcd", "efgh"}}});
  files.ReplaceText(kJournal, waiting);
  try {
    Commit(files, kCategorySave);
    ADD_FAILURE() << "saved";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()),
              "An unfinished save of this station waits in QJOURNAL.3: "
              "start the program again to complete it, then save");
  }
  EXPECT_EQ(Found(files, kCategorySave), (Names{"old", "old"}));
  // The waiting journal must survive byte for byte, since it is what the next start completes.
  EXPECT_EQ(files.ReadText(kJournal), waiting);
}

TEST(MultiRecordSave, OfAProgramUsesTheJournalOfItsStation) {
  FakeStation station;
  station.context.system.station = StationNumber{12};
  station.files.ReplaceText("QJOURNAL.12", EncodeJournal({{}, {{"C:QdP11.Trn", 4, 1, "abcd", "efgh"}}}));
  // Built from the context, so the station number 12 has to come from there and not from a
  // constant of the test.
  MultiRecordSave save(station.context);
  save.Record("QdP1.Mas", 4, 1, "abcd");
  try {
    save.Commit();
    ADD_FAILURE() << "saved";
  } catch (const Error& error) {
    // The first 56 characters, up to the colon after the journal's name.
    EXPECT_EQ(std::string(error.what()).substr(0, 56), "An unfinished save of this station waits in QJOURNAL.12:");
  }
  // The save is refused before its data files are opened; opening one for writing could have
  // created it.
  EXPECT_FALSE(station.files.Exists("QdP1.Mas"));
}

// A journal left by the kill after the first record: the price record is
// new, the change record old.
class Replay : public ::testing::Test {
 protected:
  Replay() {
    WriteOld(files, kCategorySave);
    // The third write is the change record, so the kill comes after the journal and the price
    // record.
    files.KillAtCall(FileCall::kWrite, 3);
    EXPECT_THROW(Commit(files, kCategorySave), platform::SimulatedKill);
    // A copy for tests that put the journal back after a replay has cleared it, or that spoil it
    // first.
    journal = files.ReadText(kJournal);
  }
  std::string& Bytes(const char* file) { return files.Bytes(file); }

  MemoryFaultyFiles files;
  // Declared before locks, which is built on a reference to it.
  platform::LockTable table;
  platform::MemoryRecordLocks locks{table};
  std::string journal;
};

TEST_F(Replay, IsIdempotent) {
  ReplayRecordJournal(files, locks, kStation);
  const std::string prices = Bytes("QdP1.Mas"), changes = Bytes("QdP0.Trn");
  // The first replay cleared the header, so the journal is put back. The second replay then finds
  // both records new, as after a replay killed just before its clearing.
  files.ReplaceText(kJournal, journal);
  JournalReplay again = ReplayRecordJournal(files, locks, kStation);
  EXPECT_EQ(again.Message(), " Unfinished save completed: 2 records ");
  EXPECT_EQ(Bytes("QdP1.Mas"), prices);
  EXPECT_EQ(Bytes("QdP0.Trn"), changes);
  EXPECT_FALSE(Waits(files));
}

TEST_F(Replay, KeepsARecordAnotherStationSavedSince) {
  // Neither the old nor the new bytes of record 12, which is how the replay tells that someone
  // saved it in between.
  const std::string theirs = RecordOf("UTHEIR SHIRTS", 48);
  files.OpenRandom("QdP0.Trn", 48, platform::Access::kReadWrite)->Write(12, theirs);
  JournalReplay replay = ReplayRecordJournal(files, locks, kStation);
  EXPECT_EQ(replay.Message(), " Unfinished save completed: 1 record, 1 kept as another station saved it ");
  EXPECT_EQ(Found(files, kCategorySave), (Names{"new", "other"}));
  EXPECT_EQ(files.OpenRandom("QdP0.Trn", 48, platform::Access::kRead)->Read(12), theirs);
  // A kept record does not hold the journal back: the save counts as finished.
  EXPECT_FALSE(Waits(files));
}

TEST_F(Replay, ADamagedJournalOrAnUnwritableFileLeavesEverythingAsItIs) {
  // Each case may spoil the journal, the files or both. The truncated one drops the last of 826
  // body bytes, so the length check finds 825; the altered one changes byte 100, well past the
  // header, so the checksum finds it; the unwritable one leaves the journal whole and fails at the
  // open.
  struct Case {
    const char* what;
    std::function<void(MemoryFaultyFiles&, std::string&)> spoil;
    const char* fault;
  } cases[] = {
      {"truncated", [](MemoryFaultyFiles&, std::string& j) { j.pop_back(); },
       "Journal QJOURNAL.3 is damaged: it holds 825 bytes of 826; move it out of the directory, then check and "
       "redo the last save of station 3"},
      {"altered", [](MemoryFaultyFiles&, std::string& j) { j[100] ^= 0x40; },
       "Journal QJOURNAL.3 is damaged: its checksum does not match; move it out of the directory, then check and "
       "redo the last save of station 3"},
      {"unwritable", [](MemoryFaultyFiles& f, std::string&) { f.RefuseWriting("C:QdP0.Trn"); },
       "Unfinished save in QJOURNAL.3 left as it is: File QdP0.Trn on drive C: cannot be opened: Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string spoilt = journal;
    // Lifts a refusal set by another case, so that the cases do not depend on their order.
    files.AllowWriting();
    c.spoil(files, spoilt);
    files.ReplaceText(kJournal, spoilt);
    // The records stand as the kill left them, one new and one old, so a replay that wrote
    // anything before giving up would show here.
    const std::string prices = Bytes("QdP1.Mas"), changes = Bytes("QdP0.Trn");
    JournalReplay replay = ReplayRecordJournal(files, locks, kStation);
    EXPECT_TRUE(replay.found);
    EXPECT_EQ(replay.fault, c.fault);
    EXPECT_EQ(replay.Message(), c.fault);
    EXPECT_EQ(Bytes("QdP1.Mas"), prices);
    EXPECT_EQ(Bytes("QdP0.Trn"), changes);
    EXPECT_EQ(files.ReadText(kJournal), spoilt);
  }
}

// A journal the replay cannot complete as it stands is refused before
// anything is written, saying what will help; a later save on the station
// says the same rather than "start the program again", which would change
// nothing.
TEST(JudgeJournal, RefusesWhatAReplayCannotCompleteAndSaysWhatHelps) {
  const std::string set_aside = "move it out of the directory, then check and redo the last save of station 3";
  const std::string map_d = "set QOR_DRIVE_D as when the save was made, then start the program again";
  // A journal with one record and either one lock or, for null, none. The paths and the escape
  // sequence need no lock, since the file name is judged before the locks.
  auto one = [](const char* lock, const char* file) {
    return RecordJournal{lock ? std::vector<std::string>{lock} : std::vector<std::string>{},
                         {{file, 4, 12, "abcd", "efgh"}}};
  };
  struct Case {
    // The lock cases each fail differently: the first is well formed but of another file, the
    // second names record 0, and the third is no lock name at all. That last one is exactly 16
    // characters long, so it gets through decoding and is left for the judgement to refuse.
    const char* what;
    RecordJournal journal;
    std::string fault, advice;
  } cases[] = {
      {"a drive this station does not map", one("DQDP1    MAS0C00", "D:QdP1.Mas"),
       "Journal QJOURNAL.3 writes D:QdP1.Mas, and drive D is not mapped", map_d},
      {"a path", one(nullptr, "C:../QdP1.Mas"),
       "Journal QJOURNAL.3 is damaged: Bad file name \"C:../QdP1.Mas\": a path is not allowed, only a name",
       set_aside},
      {"an absolute path", one(nullptr, "/etc/passwd"),
       "Journal QJOURNAL.3 is damaged: Bad file name \"/etc/passwd\": a path is not allowed, only a name", set_aside},
      {"an escape sequence", one(nullptr, "\x1b]0;x\x07.Mas"),
       "Journal QJOURNAL.3 is damaged: Bad file name \"\\x1b]0;x\\x07.Mas\": character '\\x1b' is not allowed",
       set_aside},
      {"a lock of a file it does not write", one("CQD2     MAS0100", "C:QdP1.Mas"),
       "Journal QJOURNAL.3 is damaged: it holds the lock \"CQD2     MAS0100\", which is no lock of a record of a "
       "file it writes",
       set_aside},
      {"a lock of no record", one("CQDP1    MAS0000", "C:QdP1.Mas"),
       "Journal QJOURNAL.3 is damaged: it holds the lock \"CQDP1    MAS0000\", which is no lock of a record of a "
       "file it writes",
       set_aside},
      {"a lock name of no file", one("C/etc/passwd\x1b[0m", "C:QdP1.Mas"),
       "Journal QJOURNAL.3 is damaged: it holds the lock \"C/etc/passwd\\x1b[0m\", which is no lock of a record "
       "of a file it writes",
       set_aside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFaultyFiles files;
    files.Unmap('D');
    WriteOld(files, kCategorySave);
    const std::string journal = EncodeJournal(c.journal);
    files.ReplaceText(kJournal, journal);

    const StationJournal judged = ReadStationJournal(files, kStation);
    EXPECT_EQ(judged.state, StationJournal::State::kRefused);
    EXPECT_EQ(judged.fault, c.fault);
    EXPECT_EQ(judged.advice, c.advice);

    platform::LockTable table;
    platform::MemoryRecordLocks locks(table);
    // The replay and the save must give the same words, since both take them from Refusal: the
    // fault, a semicolon and the advice.
    EXPECT_EQ(ReplayRecordJournal(files, locks, kStation).Message(), c.fault + "; " + c.advice);
    try {
      Commit(files, kCategorySave);
      ADD_FAILURE() << "saved";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), c.fault + "; " + c.advice);
    }
    EXPECT_EQ(Found(files, kCategorySave), (Names{"old", "old"}));
    EXPECT_EQ(files.ReadText(kJournal), journal);
  }
}

// Locks that note what the files held when the journal's locks were taken.
class WatchingLocks : public platform::MemoryRecordLocks {
 public:
  WatchingLocks(platform::LockTable& table, platform::FileSystem& files) : MemoryRecordLocks(table), files_(files) {}
  // Notes everything before it passes the call on, so found_when_locked shows what was on file
  // before the replay had its locks. Anything already written by then would have been written
  // without them.
  bool LockAll(bool wait) override {
    waited = wait;
    locked = Logged();
    found_when_locked = Found(files_, kCategorySave);
    return MemoryRecordLocks::LockAll(wait);
  }
  bool waited = false;
  Names locked, found_when_locked;

 private:
  platform::FileSystem& files_;
};

TEST_F(Replay, WritesUnderTheSaveLocksTakenWaitingAndClearsThem) {
  WatchingLocks watching(table, files);
  ReplayRecordJournal(files, watching, kStation);
  EXPECT_TRUE(watching.waited);
  EXPECT_EQ(watching.locked, (Names{"CQDP1    MAS0C00"}));
  // Still as the kill left them: the change record was not completed before the locks were asked
  // for.
  EXPECT_EQ(watching.found_when_locked, (Names{"new", "old"}));
  EXPECT_EQ(Found(files, kCategorySave), (Names{"new", "new"}));
  // Nothing stays logged after the replay, because the HeldLocks in it clears the locks when it
  // goes out of scope.
  EXPECT_EQ(watching.Logged(), Names{});
}

TEST(ReplayRecordJournal, FindsNothingWithoutAJournalOfTheStation) {
  MemoryFaultyFiles files;
  // The journal of station 4. A start on station 3 must neither report it nor complete it.
  files.ReplaceText("QJOURNAL.4", EncodeJournal({{}, {{"C:QdP11.Trn", 4, 1, "abcd", "efgh"}}}));
  platform::LockTable table;
  platform::MemoryRecordLocks locks(table);
  JournalReplay replay = ReplayRecordJournal(files, locks, kStation);
  EXPECT_FALSE(replay.found);
  EXPECT_EQ(replay.Message(), "");
  EXPECT_FALSE(files.Exists("QdP11.Trn"));
}

// Real files in a directory of the test's own, the working directory
// (drive C) while the test runs.
class MultiRecordSaveOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root / "d");
    // Drive C is the working directory here, so the journal and the data files on C land in root.
    fs::current_path(root);
  }
  void TearDown() override {
    // Leaves the directory before removing it, so that later tests do not run in a directory that
    // is gone.
    fs::current_path(home);
    fs::remove_all(root);
  }
  // Set when the fixture is built, before SetUp changes the directory; any later it would give
  // root.
  const fs::path home = fs::current_path();
  // The process number keeps test programs running at the same time out of each other's directory.
  const fs::path root = fs::temp_directory_path() / ("qor-journal-" + std::to_string(getpid()));
};

// The same on real files, with the program really killed after the first
// record: the next start on the station finds both records new.
TEST_F(MultiRecordSaveOnDisk, AProcessKilledAfterTheFirstRecordIsCompletedByTheNextStart) {
  platform::DiskFileSystem disk('C', {});
  platform::FaultyFileSystem files(disk);
  WriteOld(files, kCategorySave);
  pid_t child = fork();
  if (child == 0) {
    // Set in the child, whose copy of the wrapper is its own after the fork, so the parent's
    // replay below is not killed.
    files.KillAtCall(FileCall::kWrite, 3, platform::KillBy::kSignal);
    try {
      Commit(files, kCategorySave);
    } catch (...) {
    }
    // Reached only if the kill did not come. It ends the child at once, so that it does not go on
    // to run the parent's remaining tests, and the parent then finds no signal in the status.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // What the child wrote before the signal is in the files: the system keeps completed writes when
  // a process dies.
  EXPECT_EQ(Found(files, kCategorySave), (Names{"new", "old"}));
  EXPECT_TRUE(fs::is_regular_file(root / kJournal));

  platform::DiskRecordLocks locks(disk);
  EXPECT_EQ(ReplayRecordJournal(files, locks, kStation).Message(), " Unfinished save completed: 2 records ");
  EXPECT_EQ(Found(files, kCategorySave), (Names{"new", "new"}));
  EXPECT_FALSE(Waits(files));
}

// The save ran with drive D mapped; a start without it leaves the
// journal and names the setting; with it, the save is completed.
TEST_F(MultiRecordSaveOnDisk, AJournalOfADriveNotMappedWaitsForTheDriveSetting) {
  const Save on_d{"category on D", {{"D:QdP1.Mas", 338, 12, "OLD SHIRTS", "NEW SHIRTS"},
                                    {"D:QdP0.Trn", 48, 12, "OLD SHIRTS", "UNEW SHIRTS"}},
                  "D:QdP1.Mas", 12};
  platform::DiskFileSystem with_d('C', {{'D', (root / "d").string()}});
  // Wraps the same disk files, so that setting up through with_d does not count towards the kill.
  platform::FaultyFileSystem killed(with_d);
  WriteOld(with_d, on_d);
  killed.KillAtCall(FileCall::kWrite, 3);
  EXPECT_THROW(Commit(killed, on_d), platform::SimulatedKill);

  // Shares drive C, where the journal lies, but not D, where the data files are. So the journal is
  // found and its files cannot be reached.
  platform::DiskFileSystem without_d('C', {});
  platform::DiskRecordLocks locks_without(without_d);
  EXPECT_EQ(ReplayRecordJournal(without_d, locks_without, kStation).Message(),
            "Journal QJOURNAL.3 writes D:QdP1.Mas, and drive D is not mapped; set QOR_DRIVE_D as when the save was "
            "made, then start the program again");
  EXPECT_EQ(Found(with_d, on_d), (Names{"new", "old"}));

  platform::DiskRecordLocks locks_with(with_d);
  // The refused replay left the journal as it was, so mapping the drive again is enough to
  // complete the save.
  EXPECT_EQ(ReplayRecordJournal(with_d, locks_with, kStation).Message(), " Unfinished save completed: 2 records ");
  EXPECT_EQ(Found(with_d, on_d), (Names{"new", "new"}));
}

// Once the station has saved, its later saves write in place: the
// directory's entries and its change time stay, so no station's cached
// listing of it goes stale.
TEST_F(MultiRecordSaveOnDisk, ASaveChangesNothingInTheDirectory) {
  platform::DiskFileSystem files('C', {});
  WriteOld(files, kCategorySave);
  Commit(files, kCategorySave);
  auto entries = [&] {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) names.push_back(entry.path().filename());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  };
  auto changed = [&] {
    struct stat info {};
    stat(root.c_str(), &info);
    // The directory's own change time, with nanoseconds. It moves when an entry is added, removed
    // or renamed, but not when a file in it is written in place.
    return std::pair{info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
  };
  const auto entries_before = entries();
  const auto changed_before = changed();
  // Creates the department file, so the directory is meant to change here. The later checks use
  // this as proof that both measures notice a new entry.
  WriteOld(files, kDepartmentSave);
  const auto entries_with_departments = entries();
  const auto changed_with_departments = changed();
  // First a shorter journal over the longer one, then the longer one again. The file was 839 bytes
  // after the first save and keeps that size through both.
  Commit(files, kDepartmentSave);
  Commit(files, kCategorySave);
  EXPECT_EQ(entries(), entries_with_departments);
  EXPECT_EQ(changed(), changed_with_departments);
  EXPECT_NE(entries_before, entries_with_departments) << "the department file is new";
  EXPECT_NE(changed_before, changed_with_departments);
  EXPECT_EQ(Found(files, kDepartmentSave), (Names{"new", "new"}));
}

}  // namespace
}  // namespace qor
