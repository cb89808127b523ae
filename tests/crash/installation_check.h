#pragma once
// What a killed save may leave in an installation directory, checked
// against the files before and after the save: every file decodes, and
// every file (every record of a record file) holds its old or its new
// content.

#include <map>
#include <string>
#include <vector>

namespace qor::crash {

// The data files of an installation directory by upper-case name; lock
// files, temporary files of rewrites, the station journals and the
// month-end update's mark are left out.
using Snapshot = std::map<std::string, std::string>;
Snapshot TakeSnapshot(const std::string& directory);

// The record lengths of the shared files that are record files, by
// upper-case name: those of the catalogue (records/catalogue.h), placed
// by the snapshot's file table (without one, those of fixed name).
std::map<std::string, int> RecordLengths(const Snapshot& files);

// Temporary files of rewrites, station journals that hold a save (or are
// damaged; a cleared journal is none) and the month-end update's mark
// left in the directory.
std::vector<std::string> LeftOvers(const std::string& directory);

// Whether the station's journal in the directory holds a save that its
// next start completes (or is damaged).
bool JournalHoldsSave(const std::string& directory, int station);

// The records and lines of every file the programs share that do not
// decode, each naming the file and record.
std::vector<std::string> DecodeFaults(const Snapshot& files);

// Files, and records of record files, that hold neither their old nor
// their new content.
std::vector<std::string> NeitherOldNorNew(const Snapshot& before, const Snapshot& after, const Snapshot& now);

// The months kept in HISTORY/ before month-end updates, each as a
// snapshot of its files by folder name ("2026-01"), and the folders that
// keepings killed on the way left beside them.
struct History {
  std::map<std::string, Snapshot> kept;
  std::vector<std::string> unfinished;
  bool operator==(const History&) const = default;
};
History TakeHistory(const std::string& directory);

// What keeps a kept month from being the month of `before` kept whole:
// its stamp or a file of the month missing, a file too many, a file with
// other bytes than `before` has.
std::vector<std::string> KeptMonthFaults(const std::string& month, const Snapshot& kept, const Snapshot& before);

// Names of the files in which two snapshots differ.
std::vector<std::string> Differences(const Snapshot& expected, const Snapshot& now);

// Copies the files of one directory into another (which it makes).
void CopyDirectory(const std::string& from, const std::string& to);
void RemoveDirectory(const std::string& directory);

}  // namespace qor::crash
