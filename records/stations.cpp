/*
 * Reads and writes the station file, whose record 1 describes the installation and whose later
 * records each describe one station, and settles which station this one is and whether it is
 * counted. PeripheralFile passes whole records through the encode and decode functions;
 * StationFile uses the same encoders to build a complete new file in memory. Decoded records keep
 * their original bytes, so reading a record, changing an item and writing it back leaves the rest
 * as it was.
 */
#include "records/stations.h"

#include <cstdlib>
#include <utility>

#include "base/errors.h"
#include "base/record.h"
#include "base/text.h"

namespace qor {

std::string EncodeStationCountRecord(const StationCountRecord& record) {
  return RecordWriter(kStationFileName, 1, kStationRecordLength, record.stored.bytes)
      .Text(record.stations)
      .Text(record.manager_password)
      .Text(record.comptroller_password)
      .Bytes();
}

StationCountRecord DecodeStationCountRecord(std::string bytes) {
  StationCountRecord record;
  record.stored.bytes = bytes;
  RecordReader reader(std::move(bytes), kStationFileName, 1);
  record.stations = reader.Text();
  record.manager_password = reader.Text();
  record.comptroller_password = reader.Text();
  return record;
}

std::string EncodeStationDevicesRecord(const StationDevicesRecord& record, StationNumber station) {
  RecordWriter writer(kStationFileName, StationRecordNumber(station), kStationRecordLength, record.stored.bytes);
  // The array order is the order in the record: ports 1 to 5, then the kept item. The decoder
  // relies on the same order.
  for (const std::string& item : record.item) writer.Text(item);
  return writer.Bytes();
}

StationDevicesRecord DecodeStationDevicesRecord(std::string bytes, StationNumber station) {
  StationDevicesRecord record;
  record.stored.bytes = bytes;
  RecordReader reader(std::move(bytes), kStationFileName, StationRecordNumber(station));
  for (std::string& item : record.item) item = reader.Text();
  return record;
}

std::optional<int> StationCountOf(const StationCountRecord& record) {
  const std::string count = Trimmed(record.stations);
  // With at most two characters, all of them digits, std::stoi below can neither throw nor
  // overflow: "07" gives 7, while "", "-1" and "100" give nothing.
  if (count.empty() || count.size() > 2 || count.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoi(count);
}

std::optional<std::string> StationNotCounted(StationNumber station, const std::string& stations) {
  // std::atoi reads leading digits and yields 0 when there are none, so "" and "x" count no
  // station, not even station 1. The second test holds even when the stored count is higher:
  // station 21 is stopped although the count is "25".
  if (station.number <= std::atoi(stations.c_str()) && station.number <= kHighestNetworkStation) return std::nullopt;
  return "ERROR STATION #" + StationText(station) + " > " + QuoteForDisplay(stations);
}

StationDevicesRecord StandardStationDevices() { return {{"13", "0", "0", "0", "0", ""}}; }

std::string StationFile(int stations) {
  std::string bytes = EncodeStationCountRecord({std::to_string(stations), "", ""});
  // Records are appended in station order right behind record 1, so station s starts at byte s *
  // 64; two stations make 192 bytes.
  for (int station = 1; station <= stations; ++station)
    bytes += EncodeStationDevicesRecord(StandardStationDevices(), StationNumber{station});
  return bytes;
}

StationNumber StationNumberFor(int connection, bool stand_alone) {
  // The connection is not looked at when the station stands alone; otherwise a connection that
  // yields no station, such as 0, falls back to 1.
  return stand_alone ? StationNumber{1} : StationOfConnection(connection).value_or(StationNumber{1});
}

PeripheralFile::PeripheralFile(platform::FileSystem& files, platform::Access access)
    : file_(platform::OpenRandomUpTo(files, kStationFileName, kStationRecordLength, access, kLargestStationFile)) {}

StationCountRecord PeripheralFile::ReadCount() { return DecodeStationCountRecord(file_->Read(1)); }

StationDevicesRecord PeripheralFile::ReadDevices(StationNumber station) {
  return DecodeStationDevicesRecord(file_->Read(StationRecordNumber(station)), station);
}

void PeripheralFile::WriteCount(const StationCountRecord& record) {
  // Encoding happens before the write starts, so passwords too long for the record throw and leave
  // the file as it was.
  file_->Write(1, EncodeStationCountRecord(record));
  file_->Flush();
}

void PeripheralFile::WriteDevices(StationNumber station, const StationDevicesRecord& record) {
  file_->Write(StationRecordNumber(station), EncodeStationDevicesRecord(record, station));
  file_->Flush();
}

}  // namespace qor
