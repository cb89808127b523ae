/*
 * Finds the code of this station's printer: it settles the station number, checks it against the
 * station count and decodes the first device item of its record.
 */
#include "devices/installed_printer.h"

#include "devices/device_codes.h"
#include "records/stations.h"

namespace qor {

int InstalledPrinterType(platform::FileSystem& files, platform::ReaderLocks& locks, const LockWait& wait,
                         int connection_number) {
  if (!files.Exists(kStationFileName))
    throw Error(std::string("File ") + kStationFileName +
                " Not Found: run this in an installation's directory");
  const bool stand_alone = files.Exists(kStandAloneMarker);
  const StationNumber station = StationNumberFor(connection_number, stand_alone);
  PeripheralFile file(files, platform::Access::kRead);
  // With the marker, or when the connection gives no station, the count is neither read nor
  // locked.
  if (!stand_alone && StationOfConnection(connection_number)) {
    // The programs stop on a station the installation does not count.
    const std::string count =
        DecodeStationCountRecord(ReadRecordOneUnderItsSaveLock(files, locks, kStationFileName, kStationRecordLength, wait))
            .stations;
    if (const std::optional<std::string> stop = StationNotCounted(station, count))
      throw Error(*stop + ": this station is not one of the installation's");
  }
  // Item 0 is port 1; without digits it gives 0.
  return DeviceCodeValue(file.ReadDevices(station).item[0]);
}

}  // namespace qor
