#pragma once
// A save that writes more than one record (a department and record 20, a
// price record and its change record) is all-or-nothing, also when the
// program is killed or the line hangs up between two writes:
//  1. every file of the save is opened for writing, and what each record
//     holds now is read, before anything is written;
//  2. the station's journal ("QJOURNAL.<station>" in the current drive) is
//     written over in place, flushed: every record of the save with its
//     file, number, old bytes and new bytes, and the locks held;
//  3. the records are written, one whole record per write, flushed;
//  4. the journal's header is cleared, flushed.
// The journal file stays from one save to the next, so a save changes
// nothing in the directory; its checksum tells a journal written whole
// from one a power loss tore. A program that starts on the station and
// finds a journal completes the save under the same locks before it reads
// any data file (ReplayRecordJournal). docs/formats.md describes the
// journal's bytes.
//
// Use, with the save's locks held and its records encoded:
//   MultiRecordSave save(ctx);
//   save.HoldsLock(file, number);           // each lock the save holds
//   save.Record(file, length, number, bytes);  // in the order to write
//   save.Commit();

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/record.h"
#include "base/station.h"
#include "context/context.h"
#include "platform/files.h"
#include "platform/record_locks.h"

namespace qor {

// "QJOURNAL.3": the journal of station 3, in the current drive's directory.
std::string StationJournalName(StationNumber station);
// A save's few records, twice each: a larger journal is none the
// programs wrote.
inline constexpr std::uint64_t kLargestJournal = 64 * 1024;

// One record of a save.
struct JournalRecord {
  std::string file;    // the DOS name the save writes ("C:QdP1.Mas")
  int length = 0;      // the file's record length
  long number = 0;     // the record, from 1
  std::string before;  // what the file held when the save began
  std::string after;   // what the save writes
};

struct RecordJournal {
  std::vector<std::string> locks;  // 16-character record lock names
  std::vector<JournalRecord> records;
};

std::string EncodeJournal(const RecordJournal& journal);
// A cleared journal (its header zero bytes) or an empty file holds no save
// and reads as a journal without records; zero bytes after the last record
// are what a longer journal before it left. Error naming the
// journal when its bytes are truncated, damaged or of another version:
// such a journal is never applied.
RecordJournal DecodeJournal(std::string_view bytes, std::string_view journal_name);

// A station's journal judged as the replay judges it before it writes
// anything. The programs' start-up and saves and the data checker judge
// by this one function.
struct StationJournal {
  enum class State {
    kNone,     // no journal, or a cleared one
    kWaiting,  // a save to complete
    kRefused,  // one that cannot be completed as it stands
  };
  State state = State::kNone;
  std::string bytes;      // the file as read
  RecordJournal journal;  // kWaiting: the save
  std::string fault;      // kRefused: what is wrong with it, naming it
  std::string advice;     // kRefused: what lets the station save again
  std::string Refusal() const { return fault + "; " + advice; }
};

// kRefused when the journal cannot be read as a file, its bytes are
// damaged, a file it writes has a name no file can have or lies on a drive
// that is not mapped here, or it holds a lock of no record it writes.
StationJournal JudgeJournal(platform::FileSystem& files, StationNumber station, std::string bytes);
// Reads the station's journal and judges it; no file is kNone.
StationJournal ReadStationJournal(platform::FileSystem& files, StationNumber station);

class MultiRecordSave {
 public:
  MultiRecordSave(platform::FileSystem& files, StationNumber station);
  // The program's files and the station number the start-up settled on.
  explicit MultiRecordSave(Context& ctx);
  // A lock the caller holds for this save (the file and record given to
  // LogRecordLock); a replay takes the same lock before it writes.
  MultiRecordSave& HoldsLock(std::string_view file, long record);
  // A record to write, `length` bytes; records are written in this order.
  MultiRecordSave& Record(std::string file, int length, long number, std::string bytes);
  MultiRecordSave& Record(EncodedRecord record) {
    return Record(std::move(record.file), record.length, record.number, std::move(record.bytes));
  }
  // Writes every record or none. Error, naming the file at fault,
  // when a file cannot be opened for writing (nothing written), when a
  // write fails (the records written are put back as they were), or while
  // an earlier save of this station waits in its journal (saying what lets
  // it be completed or set aside).
  void Commit();

 private:
  platform::FileSystem& files_;
  StationNumber station_;
  RecordJournal journal_;
};

// What a start-up found in the station's journal.
struct JournalReplay {
  bool found = false;
  int records = 0;    // records of the save that now hold what it wrote
  int kept = 0;       // records another station saved since: left as they are
  std::string fault;  // why the journal was left in place; empty when done
  // The text for the message bar; empty when there was no journal.
  std::string Message() const;
};

// Completes an unfinished save of the station, waiting for the journal's
// locks: a record still as it was gets the new bytes, a record that holds
// them already is left, a record that another station changed since keeps
// that station's save (the later save wins). Then the journal is cleared.
// Running it again changes nothing. A journal that JudgeJournal refuses,
// or a file that cannot be opened for writing, leaves every record and
// the journal as they are, and the fault says why and what will help.
JournalReplay ReplayRecordJournal(platform::FileSystem& files, platform::RecordLocks& locks, StationNumber station);

}  // namespace qor
