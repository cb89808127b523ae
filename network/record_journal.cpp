/*
 * Makes a save of several records all-or-nothing with a journal written ahead of the data.
 * MultiRecordSave gathers lock names and new record bytes without writing a file; Commit then
 * opens the data files, reads the old bytes, and writes the journal, the records and the journal's
 * cleared header, in that order. At the next start ReplayRecordJournal decodes and judges the same
 * journal, compares each record with its old and new bytes, and finishes what is missing. Commit
 * runs the same judgement first, so a journal still waiting blocks a new save. The old bytes serve
 * both the undo after a failed write and the replay's comparison.
 */
#include "network/record_journal.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>

#include "network/lock_names.h"

namespace qor {

namespace {

constexpr std::string_view kMagic = "QORJ";
constexpr char kVersion = 1;
constexpr std::size_t kHeaderLength = 4 + 1 + 4 + 4;  // magic, version, body length, checksum
// Lock names go into the journal without a length, so each must have exactly this many characters:
// the drive, eight of name, three of extension, and four hex digits of record number with the low
// byte first, as in "CQDP1    MAS0C00" for record 12.
constexpr std::size_t kLockNameLength = 16;

// CRC-32 (the polynomial of zip and PNG): catches a torn or altered journal.
std::uint32_t Checksum(std::string_view bytes) {
  // Built on the first call and kept. Entry n holds the effect of the eight bits of n, so the
  // checksum loop can take a whole byte at a time.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Low byte first, whatever the machine's own order: 36 in four bytes becomes 24 00 00 00. Higher
// bits are dropped, so the value must fit the bytes given.
void PutInteger(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads the journal's items front to back; anything missing is damage.
class JournalReader {
 public:
  // Keeps views, so the journal's bytes and name must outlive the reader. What Bytes returns is a
  // copy and may outlast both.
  JournalReader(std::string_view bytes, std::string_view name) : bytes_(bytes), name_(name) {}

  std::uint32_t Integer(int bytes) {
    std::string_view raw = Take(static_cast<std::size_t>(bytes));
    std::uint32_t value = 0;
    // Goes from the highest byte down, undoing PutInteger. The unsigned cast keeps a byte such as
    // 0xB6 from being sign-extended over the bits above it.
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(raw[i]);
    return value;
  }
  std::string Bytes(std::size_t count) { return std::string(Take(count)); }
  bool AtEnd() const { return position_ == bytes_.size(); }
  [[noreturn]] void Damaged(const std::string& why) const {
    throw Error("Journal " + std::string(name_) + " is damaged: " + why);
  }

 private:
  std::string_view Take(std::size_t count) {
    // Compares with what remains instead of adding to the position. The position never passes the
    // end, so the subtraction cannot wrap, however large a count the journal gives.
    if (bytes_.size() - position_ < count) Damaged("it ends early");
    std::string_view part = bytes_.substr(position_, count);
    position_ += count;
    return part;
  }
  std::string_view bytes_;
  std::string_view name_;
  std::size_t position_ = 0;
};

// Every file of the save, open for writing, by its DOS key and record
// length; a file that cannot be opened throws before anything is written.
using FileKey = std::pair<std::string, int>;
using OpenFiles = std::map<FileKey, std::unique_ptr<platform::RandomFile>>;

FileKey KeyOf(platform::FileSystem& files, const JournalRecord& record) {
  return {platform::ParseDosName(record.file, files.CurrentDrive()).Key(), record.length};
}

OpenFiles OpenForWriting(platform::FileSystem& files, const std::vector<JournalRecord>& records) {
  OpenFiles open;
  for (const JournalRecord& record : records) {
    // The first record of a file finds a null pointer here and opens it; later ones share it, as
    // records 4 and 20 of C:QdP11.Trn do. If an open throws, the map releases the files opened
    // before it.
    std::unique_ptr<platform::RandomFile>& file = open[KeyOf(files, record)];
    if (!file) file = files.OpenRandom(record.file, record.length, platform::Access::kReadWrite);
  }
  return open;
}

platform::RandomFile& FileOf(platform::FileSystem& files, OpenFiles& open, const JournalRecord& record) {
  // Throws for a record that did not go through OpenForWriting, where [] would add a null pointer
  // and dereference it.
  return *open.at(KeyOf(files, record));
}

void WriteRecord(platform::RandomFile& file, long number, const std::string& bytes) {
  file.Write(number, bytes);
  // Flushing each write keeps the steps in order: the journal has to be out before the first
  // record, and the last record before the journal is cleared.
  file.Flush();
}

// The journal's locks, taken waiting and cleared however the replay ends.
class HeldLocks {
 public:
  HeldLocks(platform::RecordLocks& locks, const std::vector<std::string>& names) : locks_(locks) {
    // A journal may hold no locks; then there is nothing to wait for.
    if (names.empty()) return;
    for (const std::string& name : names) locks_.Log(platform::RecordLockKey::FromName(name));
    locks_.LockAll(true);
  }
  ~HeldLocks() { locks_.ClearAll(); }
  HeldLocks(const HeldLocks&) = delete;
  HeldLocks& operator=(const HeldLocks&) = delete;

 private:
  platform::RecordLocks& locks_;
};

std::string Counted(int count, const char* what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

bool AllZero(std::string_view bytes) {
  // True for no bytes at all, which is how an empty journal file comes to read as one without a
  // save.
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; });
}

// A journal whose save is done: its header zero bytes, the rest as it was,
// so that a write torn by a power loss leaves the whole header or none.
std::string Cleared(std::string bytes) {
  std::fill_n(bytes.begin(), std::min(bytes.size(), kHeaderLength), '\0');
  return bytes;
}

void ClearJournal(platform::FileSystem& files, const std::string& journal_name, const std::string& bytes) {
  // The record length is the size of the whole file, so record 1 is the whole journal and one
  // write replaces it without changing its size. The bytes must not be empty; a waiting journal
  // has at least one record, so they are not.
  WriteRecord(*files.OpenRandom(journal_name, static_cast<int>(bytes.size()), platform::Access::kReadWrite), 1,
              Cleared(bytes));
}

StationJournal Refused(StationJournal judged, std::string fault, std::string advice) {
  judged.state = StationJournal::State::kRefused;
  judged.fault = std::move(fault);
  judged.advice = std::move(advice);
  return judged;
}

// A record lock name of a record 1 to 65535 of one of the files, each
// given by its DOS key ("F:QD2.MAS").
bool IsLockOfOneOf(std::string_view lock, const std::set<std::string>& files) {
  try {
    // FromName throws on a name it cannot read, and that counts as no match. Record 0 is turned
    // down because records count from 1.
    const platform::RecordLockKey key = platform::RecordLockKey::FromName(lock);
    return key.record != 0 && files.count(key.DataFile()) > 0;
  } catch (const Error&) {
    return false;
  }
}

std::string SetAsideAdvice(StationNumber station) {
  return "move it out of the directory, then check and redo the last save of station " +
         std::to_string(station.number);
}

}  // namespace

std::string StationJournalName(StationNumber station) { return "QJOURNAL." + std::to_string(station.number); }

std::string EncodeJournal(const RecordJournal& journal) {
  std::string body;
  PutInteger(body, static_cast<std::uint32_t>(journal.locks.size()), 2);
  for (const std::string& lock : journal.locks) body += lock;
  PutInteger(body, static_cast<std::uint32_t>(journal.records.size()), 2);
  for (const JournalRecord& record : journal.records) {
    PutInteger(body, static_cast<std::uint32_t>(record.file.size()), 1);
    body += record.file;
    PutInteger(body, static_cast<std::uint32_t>(record.length), 2);
    PutInteger(body, static_cast<std::uint32_t>(record.number), 4);
    // Both go in without a length of their own: the reader takes record.length bytes for each, so
    // each must be exactly that long.
    body += record.before;
    body += record.after;
  }
  std::string out(kMagic);
  out += kVersion;
  PutInteger(out, static_cast<std::uint32_t>(body.size()), 4);
  // The checksum covers the body alone. Damage to the header shows in its own fields or in a
  // length or checksum that no longer agrees with the body.
  PutInteger(out, Checksum(body), 4);
  return out + body;
}

RecordJournal DecodeJournal(std::string_view bytes, std::string_view journal_name) {
  if (AllZero(bytes.substr(0, kHeaderLength))) return {};  // cleared, or never written
  JournalReader header(bytes.substr(0, kHeaderLength), journal_name);
  if (header.Bytes(kMagic.size()) != kMagic) header.Damaged("it does not start with " + std::string(kMagic));
  if (header.Bytes(1)[0] != kVersion) header.Damaged("it is of another version");
  const std::uint32_t length = header.Integer(4);
  const std::uint32_t checksum = header.Integer(4);
  // In range, because the header reader has already thrown for anything shorter than the header;
  // substr would otherwise throw an exception that is not an Error.
  const std::string_view rest = bytes.substr(kHeaderLength);
  if (rest.size() < length)
    header.Damaged("it holds " + std::to_string(rest.size()) + " bytes of " + std::to_string(length));
  if (!AllZero(rest.substr(length))) header.Damaged("it goes on past its end");
  const std::string_view body = rest.substr(0, length);
  if (Checksum(body) != checksum) header.Damaged("its checksum does not match");

  // A second reader, bounded by the body, so that a wrong count inside it cannot run on into the
  // zero bytes that follow.
  JournalReader reader(body, journal_name);
  RecordJournal journal;
  for (std::uint32_t locks = reader.Integer(2); locks > 0; --locks)
    journal.locks.push_back(reader.Bytes(kLockNameLength));
  for (std::uint32_t records = reader.Integer(2); records > 0; --records) {
    JournalRecord record;
    // One byte of length, then that many characters: the inner call runs first.
    record.file = reader.Bytes(reader.Integer(1));
    record.length = static_cast<int>(reader.Integer(2));
    record.number = static_cast<long>(reader.Integer(4));
    if (record.length < 1 || record.number < 1) reader.Damaged("a record has no place");
    record.before = reader.Bytes(static_cast<std::size_t>(record.length));
    record.after = reader.Bytes(static_cast<std::size_t>(record.length));
    journal.records.push_back(std::move(record));
  }
  if (!reader.AtEnd()) reader.Damaged("it goes on past its last record");
  return journal;
}

StationJournal JudgeJournal(platform::FileSystem& files, StationNumber station, std::string bytes) {
  const std::string name = StationJournalName(station);
  StationJournal judged;
  // Moved in before decoding, so that a refused journal still carries the bytes it was read from.
  judged.bytes = std::move(bytes);
  try {
    judged.journal = DecodeJournal(judged.bytes, name);
  } catch (const Error& damaged) {
    return Refused(std::move(judged), damaged.what(), SetAsideAdvice(station));
  }
  // The state is still kNone here, so a journal without records counts as no save even if it names
  // locks.
  if (judged.journal.records.empty()) return judged;
  // A save holds locks of records of the files it writes.
  std::set<std::string> locked_files;  // by DOS key
  for (const JournalRecord& record : judged.journal.records) {
    platform::DosName dos;
    try {
      dos = platform::ParseDosName(record.file, files.CurrentDrive());
    } catch (const Error& bad) {
      return Refused(std::move(judged), "Journal " + name + " is damaged: " + bad.what(), SetAsideAdvice(station));
    }
    if (!files.MapsDrive(dos.drive)) {
      const std::string drive(1, dos.drive);
      return Refused(std::move(judged),
                     "Journal " + name + " writes " + drive + ":" + dos.FileName() + ", and drive " + drive + " is not mapped",
                     "set QOR_DRIVE_" + drive + " as when the save was made, then start the program again");
    }
    locked_files.insert(dos.Key());
  }
  // Runs after the loop above because it needs the whole set: a lock may belong to the file of any
  // record in the save.
  for (const std::string& lock : judged.journal.locks)
    if (!IsLockOfOneOf(lock, locked_files))
      return Refused(std::move(judged),
                     "Journal " + name + " is damaged: it holds the lock \"" + QuoteForDisplay(lock) +
                         "\", which is no lock of a record of a file it writes",
                     SetAsideAdvice(station));
  judged.state = StationJournal::State::kWaiting;
  return judged;
}

StationJournal ReadStationJournal(platform::FileSystem& files, StationNumber station) {
  const std::string name = StationJournalName(station);
  if (!files.Exists(name)) return {};
  std::string bytes;
  try {
    bytes = files.ReadText(name, kLargestJournal);
  } catch (const Error& unreadable) {
    return Refused({}, unreadable.what(), SetAsideAdvice(station));
  }
  return JudgeJournal(files, station, std::move(bytes));
}

MultiRecordSave::MultiRecordSave(platform::FileSystem& files, StationNumber station)
    : files_(files), station_(station) {}

MultiRecordSave::MultiRecordSave(Context& ctx) : MultiRecordSave(ctx.services.files, ThisStation(ctx.system)) {}

MultiRecordSave& MultiRecordSave::HoldsLock(std::string_view file, long record) {
  platform::DosName dos = platform::ParseDosName(file, files_.CurrentDrive());
  // Takes no lock itself; it notes the name under which a replay will ask for the lock.
  journal_.locks.push_back(DataRecordLock(dos, record).Name());
  return *this;
}

MultiRecordSave& MultiRecordSave::Record(std::string file, int length, long number, std::string bytes) {
  platform::DosName dos = platform::ParseDosName(file, files_.CurrentDrive());
  // The upper limit comes from the journal, which stores the length in two bytes. Bytes of another
  // size would shift every item after them: 47 bytes for records of 48 are refused here.
  if (length < 1 || length > 0xFFFF || static_cast<std::size_t>(length) != bytes.size() || number < 1)
    throw Error("File " + dos.FileName() + ": record " + std::to_string(number) + " of " +
                std::to_string(bytes.size()) + " bytes does not fit records of " + std::to_string(length));
  // The old bytes stay empty until Commit reads them from the file.
  journal_.records.push_back(JournalRecord{std::move(file), length, number, "", std::move(bytes)});
  return *this;
}

namespace {

// The journal a save writes over: none may be waiting, or this save would
// put its records over a save the next start is still to complete.
StationJournal EarlierSaveGone(platform::FileSystem& files, StationNumber station) {
  // The earlier journal is returned and not just checked, because Commit needs its size to write
  // over all of it.
  StationJournal earlier = ReadStationJournal(files, station);
  if (earlier.state == StationJournal::State::kRefused) throw Error(earlier.Refusal());
  if (earlier.state == StationJournal::State::kWaiting)
    throw Error("An unfinished save of this station waits in " + StationJournalName(station) +
                ": start the program again to complete it, then save");
  return earlier;
}

// Writes the journal in place; a part written would be a damaged journal
// that blocks the station, so a failed write is cleared again.
void WriteJournalInPlace(platform::RandomFile& journal, const std::string& written) {
  try {
    WriteRecord(journal, 1, written);
  } catch (const Error& failed) {
    // A second failure is swallowed so that the error reported is the first one, which tells what
    // went wrong.
    try {
      WriteRecord(journal, 1, Cleared(written));
    } catch (const Error&) {
    }
    throw Error(std::string(failed.what()) + "; nothing of the save was kept");
  }
}

// Writes the records in order. A failed write puts back what was written,
// the failed record included, so that the save is undone as the message
// says; if that fails too, the journal stays and the next start completes
// the save.
void WriteRecordsOrPutBack(platform::FileSystem& files, OpenFiles& open, const std::vector<JournalRecord>& records,
                           platform::RandomFile& journal, const std::string& written) {
  // Goes up only after a write succeeds, so in the handler it is the index of the failed record.
  // The undo starts there, since that record may be partly written: a failure at index 1 restores
  // records 1 and 0.
  std::size_t done = 0;
  try {
    for (; done < records.size(); ++done)
      WriteRecord(FileOf(files, open, records[done]), records[done].number, records[done].after);
  } catch (const Error& failed) {
    try {
      for (std::size_t undo = done + 1; undo-- > 0;)
        WriteRecord(FileOf(files, open, records[undo]), records[undo].number, records[undo].before);
      WriteRecord(journal, 1, Cleared(written));
    } catch (const Error&) {
      throw Error(std::string(failed.what()) +
                  "; the save will be completed when a program next starts on this station");
    }
    throw Error(std::string(failed.what()) + "; nothing of the save was kept");
  }
}

}  // namespace

void MultiRecordSave::Commit() {
  const StationJournal earlier = EarlierSaveGone(files_, station_);
  // Before the journal is opened, so a data file that cannot be opened leaves the journal file
  // untouched, or not created at all.
  OpenFiles open = OpenForWriting(files_, journal_.records);
  for (JournalRecord& record : journal_.records)
    record.before = FileOf(files_, open, record).Read(record.number);
  // Over the journal in place, and over all of it: what a longer journal
  // before it left becomes zero bytes.
  std::string written = EncodeJournal(journal_);
  // A journal of 581 bytes written over one of 839 is filled up to 839 with zero bytes; otherwise
  // the old tail would read as damage.
  written.resize(std::max(written.size(), earlier.bytes.size()), '\0');
  const std::unique_ptr<platform::RandomFile> journal = files_.OpenRandom(
      StationJournalName(station_), static_cast<int>(written.size()), platform::Access::kReadWrite);
  WriteJournalInPlace(*journal, written);
  WriteRecordsOrPutBack(files_, open, journal_.records, *journal, written);
  // A program stopped before this line leaves a whole journal. The replay then finds each record
  // already new, writes none of them and clears the header.
  WriteRecord(*journal, 1, Cleared(written));
}

JournalReplay ReplayRecordJournal(platform::FileSystem& files, platform::RecordLocks& locks, StationNumber station) {
  JournalReplay replay;
  const StationJournal judged = ReadStationJournal(files, station);
  if (judged.state == StationJournal::State::kNone) return replay;
  replay.found = true;
  if (judged.state == StationJournal::State::kRefused) {
    replay.fault = judged.Refusal();
    return replay;
  }
  const std::string journal_name = StationJournalName(station);
  const RecordJournal& journal = judged.journal;
  try {
    OpenFiles open = OpenForWriting(files, journal.records);
    // Lives to the end of the try block, so the records are compared and written and the journal
    // is cleared while the locks are held. The comparison has to come after this line, or another
    // station could save in between.
    HeldLocks held(locks, journal.locks);
    // Decide every record before writing one, so that a read failure
    // leaves the files as they were.
    std::vector<bool> to_write;
    for (const JournalRecord& record : journal.records) {
      const std::string now = FileOf(files, open, record).Read(record.number);
      // Written only if it still holds the old bytes. If old and new are the same, the record
      // counts as done and is not written.
      to_write.push_back(now != record.after && now == record.before);
      if (now == record.after || now == record.before) ++replay.records;
      else ++replay.kept;
    }
    for (std::size_t i = 0; i < journal.records.size(); ++i) {
      const JournalRecord& record = journal.records[i];
      if (to_write[i]) WriteRecord(FileOf(files, open, record), record.number, record.after);
    }
    ClearJournal(files, journal_name, judged.bytes);
  } catch (const Error& error) {
    replay.fault = "Unfinished save in " + journal_name + " left as it is: " + error.what();
    // The counts were made before the writes and may not have come true. Records already written
    // do no harm: the next replay finds them new and passes over them.
    replay.records = replay.kept = 0;
  }
  return replay;
}

std::string JournalReplay::Message() const {
  // The fault goes out as it is, while a completed save reads like " Unfinished save completed: 1
  // record, 1 kept as another station saved it ", with a space at each end.
  if (!found) return "";
  if (!fault.empty()) return fault;
  std::string message = " Unfinished save completed: " + Counted(records, "record");
  if (kept > 0)
    message += ", " + std::to_string(kept) + " kept as another station saved " + (kept == 1 ? "it" : "them");
  return message + " ";
}

}  // namespace qor
