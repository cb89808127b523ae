#include "tools/setup/installation.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "base/sequential.h"
#include "filetable/file_table.h"
#include "history/kept_months.h"
#include "network/lock_names.h"
#include "records/company.h"
#include "records/password_levels.h"
#include "records/price_changes.h"
#include "records/stations.h"
#include "screen/keys.h"

namespace qor {

namespace {

// Code text and name of every key, table by table; within a table in the
// order the lookup's binary search needs.
struct DefaultKey {
  int table;
  const char* code;
  const char* name;
};
constexpr DefaultKey kDefaultKeys[] = {
    {1, "27", "ESC"},   {2, "43", "PLUS"},  {3, "9", "TAB"},     {4, "072", "UP"},   {4, "080", "DOWN"},
    {5, "45", "HYPHEN"}, {6, "42", "STAR"}, {7, "075", "LFT"},   {7, "077", "RHT"},  {8, "073", "PGUP"},
    {8, "081", "PGDN"}, {9, "32", "SPCBR"}, {10, "13", "CR"},
};
constexpr int kKeyTables = 10;

// The width of each company field on the company form; 0 for the fields
// the form does not show.
constexpr std::array<int, kCompanyFieldCount> kCompanyFieldWidths = {2,  24, 30, 30, 15, 2, 10, 12, 30, 30, 0,
                                                                 0,  4,  4,  4,  0,  0, 0,  0,  0,  0};

constexpr const char* kStandardPrinter = "13";

std::string KeyTablesFile() {
  SequentialWriter writer;
  writer.Number(kKeyTables).EndLine();
  for (int table = 1; table <= kKeyTables; ++table)
    writer.Number(std::count_if(std::begin(kDefaultKeys), std::end(kDefaultKeys),
                                [table](const DefaultKey& key) { return key.table == table; }));
  writer.EndLine();
  for (const DefaultKey& key : kDefaultKeys) writer.Text(key.code).Text(key.name).EndLine();
  return writer.Content();
}

// Every operator slot empty: twenty blanks and number 0.
std::string OperatorFile() {
  SequentialWriter writer;
  for (int slot = 1; slot <= kOperatorSlots; ++slot) writer.Text(std::string(20, ' ')).Number(0).EndLine();
  return writer.Content();
}

std::string Padded(const std::string& text, int width) {
  std::size_t first = text.find_first_not_of(' ');
  std::string trimmed = first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
  trimmed.resize(width, ' ');
  return trimmed;
}

}  // namespace

namespace {

// A standard printer and nothing on the serial ports.
StationDevicesRecord StandardStation() { return {{kStandardPrinter, "0", "0", "0", "0", ""}}; }

}  // namespace

std::string StationFile(int stations) {
  std::string bytes = EncodeStationCount({std::to_string(stations), "", ""});
  for (int station = 1; station <= stations; ++station) bytes += EncodeStationDevices(StandardStation(), station);
  return bytes;
}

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
  std::vector<std::pair<int, StationDevicesRecord>> added;
  for (int station = std::max(before, 0) + 1; station <= stations; ++station) {
    StationDevicesRecord record = file.ReadDevices(station);
    if (record != StationDevicesRecord{}) continue;
    record.item = StandardStation().item;
    added.emplace_back(station, std::move(record));
  }
  for (const auto& [station, record] : added) file.WriteDevices(station, record);
  count.stations = std::to_string(stations);
  file.WriteCount(count);
  return before;
}

std::string CompanyFile(const std::vector<std::string>& fields) {
  CompanyFields company;
  for (int field = 1; field <= kCompanyFieldCount; ++field) {
    std::string value = field <= static_cast<int>(fields.size()) ? fields[field - 1] : "";
    const int width = kCompanyFieldWidths[field - 1];
    company.field[field] = width > 0 ? Padded(value, width) : value;
  }
  return FormatCompanyFile(company);
}

Installation FreshInstallation() {
  const FileTable table = DefaultFileTable('C');
  Installation installation = {
      {kFileTableName, FormatFileTable(table)},
      {kStationFileName, StationFile(1)},
      {kKeyTablesFileName, KeyTablesFile()},
      {kPasswordLevelFileName, EncodePasswordLevels({})},
      {kCompanyFileName, CompanyFile({})},
  };
  // Random-access files start without records: every record reads as
  // zero bytes, that is empty texts and zero numbers.
  for (int row : {file_row::kPriceList, file_row::kDepartments, file_row::kCashSales, file_row::kAccrualSales})
    installation.push_back({FileParameters(table, row).data, ""});
  // The price list editor's change file is made here too, so that it is
  // shared like the others from the start rather than with the mode of
  // whichever user saves a category first.
  installation.push_back({PriceChangeFileName(table), ""});
  installation.push_back({FileParameters(table, file_row::kOperators).data, OperatorFile()});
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
