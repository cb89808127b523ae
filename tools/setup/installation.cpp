#include "tools/setup/installation.h"

#include <algorithm>
#include <cstdlib>

#include "filetable/file_table.h"
#include "history/kept_months.h"
#include "network/lock_names.h"
#include "records/catalogue.h"
#include "records/stations.h"

namespace qor {

namespace {

// The locks of a change of "Qd2.Mas", cleared however it ends: record 1,
// which the device jobs hold while they run (they write the station
// records), taken without waiting; then, once that is held, the save lock
// of record 1, which a password save holds for a moment.
class PeripheralFileLock {
 public:
  PeripheralFileLock(platform::FileSystem& files, platform::RecordLocks& locks) : locks_(locks) {
    const platform::DosName file = platform::ParseDosName(kStationFileName, files.CurrentDrive());
    locks_.Log(platform::RecordLockKey::Of(file, 1));
    held_ = locks_.LockAll(false);
    if (!held_) return;
    locks_.Log(platform::RecordLockKey::Of(file, kRecordOneSaveLock));
    locks_.LockAll(true);
  }
  ~PeripheralFileLock() { locks_.ClearAll(); }
  PeripheralFileLock(const PeripheralFileLock&) = delete;
  PeripheralFileLock& operator=(const PeripheralFileLock&) = delete;
  bool held() const { return held_; }

 private:
  platform::RecordLocks& locks_;
  bool held_ = false;
};

}  // namespace

int RaiseStationCount(platform::FileSystem& files, platform::RecordLocks& locks, int stations) {
  PeripheralFileLock lock(files, locks);
  if (!lock.held())
    throw Error(std::string(kStationFileName) +
                " is locked by another station (its station devices or station test job); try again when"
                " that station has left the job");
  PeripheralFile file(files, platform::Access::kReadWrite);
  StationCountRecord count = file.ReadCount();
  const int before = std::atoi(count.stations.c_str());
  if (stations < before)
    throw Error("it has " + std::to_string(before) + " stations, and a station count is never lowered (" +
                std::to_string(stations) + " asked for)");
  if (stations == before) return before;
  // A station that never had a record gets the standard one; a record that
  // holds devices from before keeps them. Every record is read before the
  // first is written, so that a damaged one leaves the file as it was.
  std::vector<std::pair<StationNumber, StationDevicesRecord>> added;
  for (int number = std::max(before, 0) + 1; number <= stations; ++number) {
    const StationNumber station{number};
    StationDevicesRecord record = file.ReadDevices(station);
    if (record != StationDevicesRecord{}) continue;
    record.item = StandardStationDevices().item;
    added.emplace_back(station, std::move(record));
  }
  for (const auto& [station, record] : added) file.WriteDevices(station, record);
  count.stations = std::to_string(stations);
  file.WriteCount(count);
  return before;
}

Installation FreshInstallation() {
  const FileTable table = ParseFileTable(SharedFileNamed(kFileTableName)->fresh(), true);
  Installation installation;
  for (const SharedFile& file : Catalogue())
    if (file.fresh) installation.push_back({Place(file, &table)->name, file.fresh()});
  return installation;
}

void PutFile(Installation& installation, const std::string& name, std::string content) {
  auto same = [&](const InstallationFile& file) {
    return platform::ParseDosName(file.name, 'C').Key() == platform::ParseDosName(name, 'C').Key();
  };
  auto it = std::find_if(installation.begin(), installation.end(), same);
  if (it != installation.end()) it->content = std::move(content);
  else installation.push_back({name, std::move(content)});
}

std::optional<std::string> FirstExistingFile(platform::FileSystem& files, const Installation& installation) {
  for (const InstallationFile& file : installation)
    if (files.Exists(file.name)) return file.name;
  return std::nullopt;
}

void WriteInstallation(platform::FileSystem& files, const Installation& installation) {
  if (auto existing = FirstExistingFile(files, installation))
    throw Error("an installation is there already (" + *existing + " exists); nothing was changed");
  std::vector<std::string> written;
  try {
    // The folder the month-end update keeps each month in, shared with
    // the group as the directory is.
    files.MakeFolder(kHistoryFolder);
    for (const InstallationFile& file : installation) {
      files.ReplaceText(file.name, file.content);
      written.push_back(file.name);
      files.MakeShareable(file.name);
    }
  } catch (const Error&) {
    for (const std::string& name : written) {
      try {
        files.Remove(name);
      } catch (const Error&) {
        // The first failure is the one to report.
      }
    }
    throw;
  }
}

}  // namespace qor
