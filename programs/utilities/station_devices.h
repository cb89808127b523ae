#pragma once
// The station devices: which device is attached to each of a station's
// five ports ("Qd2.Mas" records 2 on). The device assignment sets them;
// the station test reads them. Both hold the file's lock for the whole
// job and show the same port list.

#include <array>
#include <string>
#include <string_view>

#include "context/context.h"
#include "records/stations.h"

namespace qor {

inline constexpr std::string_view kPeripheralFileLocked = " * Peripheral File Locked * ";

// Record 1 of "Qd2.Mas" locked without waiting, for the whole of a device
// job. When another station holds it, nothing stays logged and held() is
// false. The destructor releases the lock of a job that ended otherwise.
class PeripheralFileLock {
 public:
  explicit PeripheralFileLock(Context& ctx);
  ~PeripheralFileLock();
  PeripheralFileLock(const PeripheralFileLock&) = delete;
  PeripheralFileLock& operator=(const PeripheralFileLock&) = delete;

  bool held() const { return held_; }
  // Releases the lock and the file, for a job that wrote nothing.
  void Release();
  // Releases them and makes the file shareable again, after a job that wrote.
  void Leave();

 private:
  Context& ctx_;
  bool held_ = false;
};

// The number of stations the station count names (system text 6): 1 to
// 20, a count outside that being taken as the nearest of them.
int InstallationStations(const Context& ctx);

// The name of the device whose code a station record item holds, without
// its letter ("IBM Printer/80   " for "9" or "09"); empty for a code
// without a device.
std::string DeviceNameOf(const PrinterValues& printer, std::string_view item);

// The port list of a station: the heading, then one row per port,
// "1  PRINTER: " and "2     COM1: " to "5     COM4: " with the device names.
std::string PortListHeading(StationNumber station);
std::array<std::string, kStationPorts> PortListRows(const PrinterValues& printer,
                                                    const StationDevicesRecord& devices);

// Puts the port list of the station into ctx.grid, the bar on the port
// chosen last (0: none yet, row 1), and clears the screen area it will
// use. It does not run the grid.
void BuildPortList(Context& ctx, StationNumber station, const StationDevicesRecord& devices, int last_port);

}  // namespace qor
