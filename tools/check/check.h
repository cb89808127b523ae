#pragma once
// The data checker: every start-up file and every data file of the file
// table of one installation (the catalogue's rows, records/catalogue.h),
// and the station journals there, decoded with the decoders the programs
// use, read under the locks the programs take
// (as read locks), the records written without a lock read until two reads
// agree, never written. What is wrong is named by file, record and item.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/record_locks.h"

namespace qor::check {

// One thing wrong with a file: damage, or a file another station kept
// locked so that it could not be checked.
struct Finding {
  enum class Kind { kDamage, kLocked };
  Kind kind = Kind::kDamage;
  std::string file;            // as the programs name it: "Qd2.Mas", "C:QdP1.Mas"
  std::optional<long> record;  // the record (from 1), when the finding is about one
  std::string item;            // "item 3", "field 2", "line 7", "row 13", "menu 2 entry 3"; empty: none
  std::string what;            // what is wrong, data quoted with control bytes escaped
  bool operator==(const Finding&) const = default;
};

// A file the checker looked at, and what it found it to be.
struct CheckedFile {
  enum class State {
    kWhole,
    kDamaged,
    kLocked,  // another station held its lock past the patience
    kAbsent,  // a file of the point-of-sale programs that is not there; not damage
  };
  std::string file;
  State state = State::kWhole;
};

struct Report {
  std::vector<CheckedFile> files;  // start-up files, then the table's rows in order
  std::vector<Finding> findings;   // in the order of the files
  // What the checker saw of the installation besides the files' content:
  // the programs that run there, a restore cut short that it finished.
  std::vector<std::string> notes;
  bool Damaged() const;
  bool Locked() const;
};

struct Options {
  int patience_ms = 10'000;  // how long to wait for a lock a station holds
  // Told, before the wait, of each lock found held: "record 1 of Qd2.Mas".
  std::function<void(const std::string&)> waiting;
  // A file that is not there is no damage: for the members of an archive,
  // which holds only the files of the current drive that were there.
  bool absent_files_are_fine = false;
};

// Checks the installation whose current drive `files` has.
Report CheckInstallation(platform::FileSystem& files, platform::ReaderLocks& locks, const Options& options);

// Checks files no station writes, a kept month or the members of an
// archive, as CheckInstallation does but without taking a lock; a file
// that is not there is no damage.
Report CheckFilesNoStationWrites(platform::FileSystem& files, Options options);

// The installation in `directory`, the current drive of `files`, as
// qor-check checks it: a restore cut short there is finished first (the
// one change the checker makes, and the one every program start would
// make), then the files are checked while no restore can begin, and the
// report notes the programs that run there. While a restore replaces the
// files nothing is checked, and the report says so (exit status 3).
Report CheckInstallationIn(const std::string& directory, platform::FileSystem& files, platform::ReaderLocks& locks,
                           const Options& options);

// Exit status of qor-check: 0 all whole, 1 damage found, 3 no damage but
// a file could not be checked for a station's lock.
int ExitStatus(const Report& report);

}  // namespace qor::check
