/*
 * Finds the station's printer type: the connection number and the stand-alone marker give the
 * station number, and the first device in that station's record holds the code, returned as a
 * number.
 */
#include "tools/print_preview/installed_printer.h"

#include "records/stations.h"

namespace qor::preview {

int InstalledPrinterType(platform::FileSystem& files, int connection_number) {
  if (!files.Exists(kStationFileName))
    throw platform::Error(std::string("File ") + kStationFileName +
                          " Not Found: run this in an installation's directory or give --printer CODE");
  const int station = StationNumberFor(connection_number, files.Exists(kStandAloneMarker));
  return DeviceCodeValue(PeripheralFile(files, platform::Access::kRead).ReadDevices(station).item[0]);
}

}  // namespace qor::preview
