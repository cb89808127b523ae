#include "records/stations.h"

#include <utility>

#include "base/record.h"

namespace qor {

std::string EncodeStationCount(const StationCountRecord& record) {
  return RecordWriter(kStationFileName, 1, kStationRecordLength, record.stored.bytes)
      .Text(record.stations)
      .Text(record.manager_password)
      .Text(record.comptroller_password)
      .Bytes();
}

StationCountRecord DecodeStationCount(std::string bytes) {
  StationCountRecord record;
  record.stored.bytes = bytes;
  RecordReader reader(std::move(bytes), kStationFileName, 1);
  record.stations = reader.Text();
  record.manager_password = reader.Text();
  record.comptroller_password = reader.Text();
  return record;
}

std::string EncodeStationDevices(const StationDevicesRecord& record, int station) {
  RecordWriter writer(kStationFileName, StationRecordNumber(station), kStationRecordLength, record.stored.bytes);
  for (const std::string& item : record.item) writer.Text(item);
  return writer.Bytes();
}

StationDevicesRecord DecodeStationDevices(std::string bytes, int station) {
  StationDevicesRecord record;
  record.stored.bytes = bytes;
  RecordReader reader(std::move(bytes), kStationFileName, StationRecordNumber(station));
  for (std::string& item : record.item) item = reader.Text();
  return record;
}

StationNumber StationNumberFor(int connection, bool stand_alone) {
  return stand_alone ? StationNumber{1} : StationOfConnection(connection).value_or(StationNumber{1});
}

PeripheralFile::PeripheralFile(platform::FileSystem& files, platform::Access access)
    : file_(platform::OpenRandomUpTo(files, kStationFileName, kStationRecordLength, access, kLargestStationFile)) {}

StationCountRecord PeripheralFile::ReadCount() { return DecodeStationCount(file_->Read(1)); }

StationDevicesRecord PeripheralFile::ReadDevices(int station) {
  return DecodeStationDevices(file_->Read(StationRecordNumber(station)), station);
}

void PeripheralFile::WriteCount(const StationCountRecord& record) {
  file_->Write(1, EncodeStationCount(record));
  file_->Flush();
}

void PeripheralFile::WriteDevices(int station, const StationDevicesRecord& record) {
  file_->Write(StationRecordNumber(station), EncodeStationDevices(record, station));
  file_->Flush();
}

}  // namespace qor
