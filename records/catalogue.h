#pragma once
// The catalogue of the files an installation shares: one row for each
// start-up file, for each row of the file table, and for the file that
// goes with a row (the price change file beside the price list), in the
// order the data checker and the backup take them. A row says where the
// file is, its form, record length and limit, its largest sane size, how
// the programs guard it while they change it, how its content is checked,
// what a new installation holds, and whether a kept month keeps it. The
// data checker, the backup, the installation tool, the kept months and the
// crash tests go through these rows, so that a new shared file is its
// header in records/ and one row here.
//
// Not in it: each station's own working files (the hand-over file
// "TCALL.n", records/hand_over.h; the journal "QJOURNAL.n",
// network/record_journal.h), the month-end update's mark
// (records/month_end_mark.h) and the kept months' folders (history/): each
// is made, read and judged by the code that owns it.
//
// The records' codecs share one shape: Decode<Kind>Record(bytes, where)
// gives the typed record or throws DamagedRecord naming the file and the
// record; Encode<Kind>Record(record, where) gives its bytes or throws
// Error naming them when its items do not fit. "Where" is the
// file's name and the record's number, and the record length to encode
// to, as far as the file's header does not fix them. Text files are
// Parse<Kind>File and Format<Kind>File.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "filetable/file_table.h"
#include "records/lock_scope.h"

namespace qor {

enum class FileForm {
  kText,      // sequential text items, read whole
  kRecords,   // fixed-length records
  kPresence,  // only whether it is there counts (the stand-alone marker)
};

// One thing wrong with a file's content: the record (none for a text file
// or the file as a whole), what inside it ("item 3", "field 2" of the
// company file, "line 7" of the operator file, "row 13" of the file table,
// "menu 2 entry 3" of the password levels; empty: none) and what is wrong,
// data quoted with control bytes escaped. Passwords are never quoted.
struct ContentDamage {
  std::optional<long> record;
  std::string item;
  std::string what;
  bool operator==(const ContentDamage&) const = default;
};
using ContentDamages = std::vector<ContentDamage>;

// Decodes and checks a text file's content whole (`record` 0), or one
// record of a record file (`record` from 1); `file` as the programs name
// it ("C:QdP1.Mas"), for the decoders' messages. A damaged record is a
// damage found, never an exception.
using ContentCheck = ContentDamages (*)(const std::string& file, long record, const std::string& bytes);
// The content a new installation starts with.
using FreshContent = std::string (*)();

struct SharedFile {
  // Where it is: a fixed name in the current directory (`row` 0); the data
  // file of a row of the file table (`name` null); or a companion of a row,
  // `name` on the drive of the row's data file, there only while the row
  // names a file.
  const char* name = nullptr;
  int row = 0;
  FileForm form = FileForm::kRecords;
  int record_length = 0;       // kRecords of a fixed name; 0: the row's
  long record_limit = 0;       // records it may hold, fixed name; 0: none (a row's is the table's)
  const char* limit_reason = "";  // said after a broken fixed limit
  std::uint64_t largest = 0;   // its largest sane size; 0: the row's (LargestFileSize)
  LockScope guarded = LockScope::kUnlocked;  // how the programs guard it while they change it
  ContentCheck check = nullptr;  // null: its content belongs to the point-of-sale programs
  long records_checked = 0;    // records 1 to this many are checked (kRecords)
  bool must_be_there = true;   // false: its absence is no damage
  bool empty_is_damage = false;
  FreshContent fresh = nullptr;  // what a new installation holds; null: not made
  bool kept_with_month = false;  // a kept month holds it (history/)

  bool InTable() const { return row > 0; }
  bool IsRowFile() const { return name == nullptr; }
  bool IsCompanion() const { return name != nullptr && row > 0; }
};

// Every row, start-up files first (the file table, which names the rest,
// then the station file and the stand-alone marker, whose judgment needs
// the station count), then the table's rows in order, each companion after
// its row.
std::span<const SharedFile> Catalogue();
// The row of the file table's row `row` (1 to 20), or of a fixed name; null
// when there is none.
const SharedFile* SharedFileOfRow(int row);
const SharedFile* SharedFileNamed(std::string_view name);
bool IsFileTable(const SharedFile& file);

// A catalogue row placed by an installation's file table.
struct PlacedFile {
  const SharedFile* file = nullptr;
  std::string name;          // as the programs name it: "Qd2.Mas", "C:QdP1.Mas", "C:QdP0.Trn"
  int record_length = 0;     // fixed, or the row's; 0 for a file of fixed name that is no record file
  long record_limit = 0;     // 0: none
  std::string limit_source;  // why the limit, said after it: " (row 13 of Qd1.Mas)"
  std::uint64_t largest = 0;
  std::string index, map;    // a keyed row's index and map files; empty: none
};
// Where the row's file is: nullopt for a file of the table when there is
// no table, or its row names no file (record length 0); Error
// naming the row when the row is damaged (FileParameters). A file of fixed
// name needs no table.
std::optional<PlacedFile> Place(const SharedFile& file, const FileTable* table);

}  // namespace qor
