#pragma once
// A fresh installation: the start-up files every program reads and the
// empty data files of the programs, ready for the first program to start
// on. Built in memory first, then written through the file system, so
// that tests look at exactly the bytes a real installation gets.

#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/record_locks.h"
#include "records/company.h"
#include "records/stations.h"

namespace qor {

struct InstallationFile {
  std::string name;  // DOS name, as the programs spell it
  std::string content;
};
using Installation = std::vector<InstallationFile>;

// One station with a standard printer, no passwords, every level 0, an
// empty company, the default file table on drive C and empty data files.
Installation FreshInstallation();

// The parts of an installation that the demo shop varies are made by
// StationFile (records/stations.h) and CompanyFile (records/company.h).
// Raises the station count of the installation that is there to
// `stations`, never lowering it, under the lock of record 1 of "Qd2.Mas"
// taken without waiting, as the station devices job takes it: record 1
// gets the new count and keeps the passwords, each added station whose
// record holds nothing yet gets a standard printer, and every other record
// stays byte for byte. The count there before is returned. Error,
// nothing written, when another station holds the lock or the count asked
// for is below the one there.
int RaiseStationCount(platform::FileSystem& files, platform::RecordLocks& locks, int stations);
// Replaces the content of the named file, or adds it.
void PutFile(Installation& installation, const std::string& name, std::string content);

// The first file of the installation that is there already, if any.
std::optional<std::string> FirstExistingFile(platform::FileSystem& files, const Installation& installation);

// Makes the folder HISTORY (for the months kept, history/kept_months.h)
// and writes every file, refusing (Error, nothing written) when
// any of them exists; a HISTORY there already is kept as it is. When a
// file cannot be written, the files written so far are removed again and
// the error names the file.
void WriteInstallation(platform::FileSystem& files, const Installation& installation);

}  // namespace qor
