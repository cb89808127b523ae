#pragma once
// The station and peripheral file "Qd2.Mas", in the current directory:
// 64-byte records. Record 1 holds the number of stations and the two
// passwords; record s + 1 the device codes of station s's five ports.
// Also the rule by which a station learns its own number.
// docs/formats.md, ""Qd2.Mas": stations and peripherals".

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/record.h"
#include "base/station.h"
#include "platform/files.h"

namespace qor {

inline constexpr const char* kStationFileName = "Qd2.Mas";
inline constexpr int kStationRecordLength = 64;
// When this file is there the station is 1 and the network is not asked.
inline constexpr const char* kStandAloneMarker = "Qd5.Mas";
inline constexpr int kHighestNetworkStation = 20;
inline constexpr int kStationPorts = 5;  // port 1 the printer, 2 to 5 COM1 to COM4
// Record 1 and one record for each station.
inline constexpr std::uint64_t kLargestStationFile =
    LargestRecordFileSize(1 + kHighestNetworkStation, kStationRecordLength);

// The longest password record 1 holds, as the forms that set and ask for
// one take it.
inline constexpr int kPasswordLength = 8;

// Record 1: three texts.
struct StationCountRecord {
  std::string stations;  // the number of stations, as digits
  std::string manager_password;
  std::string comptroller_password;
  StoredBytes stored{};  // as read: a write keeps what it does not change
  bool operator==(const StationCountRecord&) const = default;
};

// Record s + 1: six texts, the device codes of ports 1 to 5 and an item
// kept as read. Codes are decimal digits; "", "0" and "00" are all code 0.
struct StationDevicesRecord {
  std::array<std::string, kStationPorts + 1> item;  // item[p - 1] is port p; item[5] kept
  StoredBytes stored{};  // as read: a write keeps what it does not change
  bool operator==(const StationDevicesRecord&) const = default;
};

// The record of station s.
inline long StationRecordNumber(StationNumber station) { return station.number + 1L; }

// Exactly 64 bytes, or Error naming the file and record when the
// items do not fit; decoding throws DamagedRecord naming them.
std::string EncodeStationCountRecord(const StationCountRecord& record);
StationCountRecord DecodeStationCountRecord(std::string bytes);
std::string EncodeStationDevicesRecord(const StationDevicesRecord& record, StationNumber station);
StationDevicesRecord DecodeStationDevicesRecord(std::string bytes, StationNumber station);

// The number of stations record 1 gives: its first item trimmed, when
// that is one or two digits.
std::optional<int> StationCountOf(const StationCountRecord& record);

// The stop of a station that an installation whose record 1 gives
// `stations` (as stored) does not count: past its count, or past 20
// ("ERROR STATION # 3 > 2", the stored count quoted for display); nothing
// for a station it counts.
std::optional<std::string> StationNotCounted(StationNumber station, const std::string& stations);

// A new station's record: a standard printer (code 13) on port 1 and
// nothing on the serial ports.
StationDevicesRecord StandardStationDevices();
// "Qd2.Mas" of a new installation: the station count, no passwords, and
// the standard record for each station.
std::string StationFile(int stations);

// This station's number: 1 when it stands alone (kStandAloneMarker),
// otherwise the connection's station (StationOfConnection) or 1.
StationNumber StationNumberFor(int connection, bool stand_alone);

// "Qd2.Mas", open while one job works on it.
class PeripheralFile {
 public:
  PeripheralFile(platform::FileSystem& files, platform::Access access);
  StationCountRecord ReadCount();
  StationDevicesRecord ReadDevices(StationNumber station);
  // Each write is one whole record, flushed; a record that does not fit
  // is refused and nothing is written.
  void WriteCount(const StationCountRecord& record);
  void WriteDevices(StationNumber station, const StationDevicesRecord& record);

 private:
  std::unique_ptr<platform::RandomFile> file_;
};

}  // namespace qor
