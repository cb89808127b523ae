/*
 * Lets the user assign a device to each port of a station while a record lock on the station file
 * is held. AssignStationDevices takes the lock, fills the device names and runs a
 * DeviceAssignment, which reads the stations' records first and then goes from station menu to
 * port list to device list, Esc leading back one step. A choice that changes a port is written at
 * once, so nothing is left to save on the way out. The menus share the one ctx.grid, so each is
 * built anew before it runs.
 */
#include "programs/utilities/station_devices.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "devices/device_codes.h"
#include "devices/printer_types.h"
#include "forms/grid.h"
#include "network/shared_files.h"
#include "platform/save_guard.h"
#include "programs/utilities/utilities.h"
#include "screen/screen.h"

namespace qor {

namespace {

constexpr int kMenuPage = 8;  // station menu rows shown at a time
// One past the highest code looked up: 24 may have a name, 25 is refused before device_names is
// indexed.
constexpr int kDeviceCodes = 25;

// A list of devices a port can take: its heading, its codes in the order
// shown (letters A on), and the letter "None or External" takes in it.
struct DeviceList {
  std::string_view heading;
  std::vector<int> codes;
  char none_letter = 0;
};

// The list of the devices of a table (devices/printer_types.h), in its order.
template <typename Device>
DeviceList ListOf(std::string_view heading, std::span<const Device> devices) {
  DeviceList list{heading, {}};
  for (const Device& device : devices) {
    // The size before the push is this device's place counted from 0, so the letter is that of the
    // row about to be added.
    if (device.code == 0) list.none_letter = DeviceListLetter(list.codes.size());
    list.codes.push_back(device.code);
  }
  return list;
}

const DeviceList& DeviceListFor(int port) {
  // Built on the first call and kept, so the references handed out stay valid.
  static const DeviceList kPrinters = ListOf("Parallel Printers   ", PrinterTypes());
  static const DeviceList kSerialDevices = ListOf("Serial Devices      ", SerialDevices());
  return port == 1 ? kPrinters : kSerialDevices;
}

std::string ListText(const PrinterValues& printer, const DeviceList& list, int code) {
  std::string text = printer.device_names[code];
  // Code 0 has one text but stands in both lists at different places, so its letter is set here,
  // on a copy: M among the printers, A among the serial devices.
  if (code == 0 && !text.empty()) text[0] = list.none_letter;
  return text;
}

// The device list of the port; the code chosen, none on Esc. The list's
// area is cleared whatever the user chose.
std::optional<int> ChooseDevice(Context& ctx, int port) {
  const DeviceList& list = DeviceListFor(port);
  const int rows = static_cast<int>(list.codes.size());
  GridValues& grid = ctx.grid;
  grid.ClearCells();
  grid.Cell(0, 1) = std::string(list.heading);
  // Row 0 is the heading, so row r shows codes[r - 1]; the return below turns the row back the
  // same way, serial row 3 giving codes[2], which is 21.
  for (int row = 1; row <= rows; ++row) grid.Cell(row, 1) = ListText(ctx.printer, list, list.codes[row - 1]);
  grid.Show({.rows = rows,
             .top_row = 1,
             .bottom_row = rows,
             .scroll = false,
             .layout = GridLayout::kHeadedList,
             .spacing = 1,
             .style = GridStyle::kSingleReverse,
             .format_by = FormatBy::kRow,
             .top = 6,
             .left = 59,
             .row = 1,
             .column = 1,
             .exit_on_find = true});
  ShowMessage(ctx, "<Esc>");
  ShowPrompt(ctx, "Select From " + std::string(list.heading));
  const GridResult end = RunGrid(ctx, {.mode = GridMode::kSelect, .key_table_mask = "1"});
  ClearRect(ctx, 4, 58, 21, 80);
  if (end.Escaped()) return std::nullopt;
  return list.codes[end.grid_row - 1];
}

// Where the station menu's bar and window were when a station was chosen.
struct MenuPlace {
  int top_row = 1;
  int bottom_row = 0;
  int row = 1;
};

// Runs the menus on a copy of the stations' records. The copy is what the port list shows;
// SavePort brings it up to date after a successful write.
class DeviceAssignment {
 public:
  // One element more than stations, so a station number is its own index. A record that cannot be
  // read throws here, before a menu is shown.
  DeviceAssignment(Context& ctx, int stations) : ctx_(ctx), stations_(stations), devices_(stations + 1) {
    PeripheralFile file(ctx.services.files, platform::Access::kRead);
    for (int station = 1; station <= stations; ++station) devices_[station] = file.ReadDevices(StationNumber{station});
  }

  void Run() {
    if (stations_ == 1) {
      PortMenu(StationNumber{1});
      return;
    }
    StationMenu();
  }

 private:
  void StationMenu() {
    // Eight stations just fill the window and already get the paging keys; seven do not.
    const bool pages = stations_ >= kMenuPage;
    const std::string paging = pages ? "<PgUp>    <PgDn>" : "";
    MenuPlace place{.top_row = 1, .bottom_row = std::min(stations_, kMenuPage), .row = 1};
    while (true) {
      SetUpStationMenu(place, pages);
      ClearRect(ctx_, 9, 16, 21, 80);
      ShowMessage(ctx_, paging + "     <Esc>");
      ShowPrompt(ctx_, "Select Station To Assign");
      const GridResult end = RunGrid(ctx_, {.mode = GridMode::kSelect, .key_table_mask = pages ? "12045078" : "1"});
      if (end.Escaped()) return;
      // Taken before PortMenu, which puts its own lists into the same ctx.grid and so overwrites
      // the window's rows.
      place = {.top_row = ctx_.grid.top_row, .bottom_row = ctx_.grid.bottom_row, .row = end.grid_row};
      PortMenu(StationNumber{place.row});
    }
  }

  void SetUpStationMenu(const MenuPlace& place, bool pages) {
    GridValues& grid = ctx_.grid;
    grid.ClearCells();
    grid.Cell(0, 1) = "Network Stations";
    // Row n is station n, so the row chosen serves as the station number; station 12 gets the
    // letter L.
    for (int station = 1; station <= stations_; ++station)
      grid.Cell(station, 1) =
          std::string(1, static_cast<char>('A' + station - 1)) + "   Station #" + std::to_string(station) + " ";
    grid.Show({.rows = stations_,
               .top_row = place.top_row,
               .bottom_row = place.bottom_row,
               .scroll = pages,
               .layout = GridLayout::kHeadedList,
               .spacing = 1,
               .style = GridStyle::kSingleReverse,
               .format_by = FormatBy::kRow,
               .top = 11,
               .left = 2,
               .row = place.row,
               .column = 1,
               .exit_on_find = true});
  }

  void PortMenu(StationNumber station) {
    while (true) {
      // Built from the copy on each turn, so a device just saved shows at once.
      BuildPortList(ctx_, station, DevicesOf(station), last_port_);
      ShowMessage(ctx_, "<Esc>");
      ShowPrompt(ctx_, "Select Station Port");
      const GridResult end = RunGrid(ctx_, {.mode = GridMode::kSelect, .key_table_mask = "1"});
      if (end.Escaped()) return;
      // Kept across stations: the next station's list opens with the bar on the same port.
      last_port_ = end.grid_row;
      if (const std::optional<int> code = ChooseDevice(ctx_, last_port_)) SavePort(station, last_port_, *code);
    }
  }

  // Writes the station's record when the port's code changed: the record
  // as the file holds it now, with this port's item replaced, so nothing
  // else written meanwhile is undone. A failed write changes nothing.
  void SavePort(StationNumber station, int port, int code) {
    const std::string item = std::to_string(code);
    // Compares texts, not values: code 9 chosen over "09" is written as "9", while 20 over "20"
    // leaves the file unopened.
    if (DevicesOf(station).item[port - 1] == item) return;
    try {
      // Declared before the file, so it is destroyed after it and spans the whole read and write.
      platform::SaveGuard hold_hang_up;
      PeripheralFile file(ctx_.services.files, platform::Access::kReadWrite);
      StationDevicesRecord record = file.ReadDevices(station);
      record.item[port - 1] = item;
      file.WriteDevices(station, record);
      // Reached only when the write did not throw, so after a failure the list still shows the old
      // device. Taking the whole record also brings in items others changed.
      DevicesOf(station) = record;
    } catch (const Error& error) {
      ShowFileError(ctx_, error);
    }
  }

  StationDevicesRecord& DevicesOf(StationNumber station) { return devices_[station.number]; }

  Context& ctx_;
  int stations_;
  std::vector<StationDevicesRecord> devices_;  // by station, index 0 unused
  int last_port_ = 0;
};

}  // namespace

PeripheralFileLock::PeripheralFileLock(Context& ctx) : ctx_(ctx) {
  LogRecordLock(ctx, kStationFileName, 1);
  held_ = LockLoggedRecords(ctx, 0) == 0;
  if (held_) return;
  // Takes back the entry logged above, since with held_ false the destructor does nothing.
  ClearRecordLocks(ctx);
  ClearSharedFile(ctx, kStationFileName);
}

PeripheralFileLock::~PeripheralFileLock() {
  if (!held_) return;
  // Runs when neither Release nor Leave did, as after an Error. An exception leaving a destructor
  // would end the program, so it is stopped here.
  try {
    ClearRecordLocks(ctx_);
  } catch (...) {
    // the station's locks end with its program anyway
  }
}

void PeripheralFileLock::Release() {
  if (!held_) return;
  // Cleared first, so the destructor does not release again even if a call below throws.
  held_ = false;
  ClearRecordLocks(ctx_);
  ClearSharedFile(ctx_, kStationFileName);
}

void PeripheralFileLock::Leave() {
  if (!held_) return;
  Release();
  SetSharedFileAttributes(ctx_, "SNNN", kStationFileName);
}

int InstallationStations(const Context& ctx) {
  // atoi gives 0 for a text without a number, which the clamp turns into 1.
  return std::clamp(std::atoi(ctx.system.text[6].c_str()), 1, kHighestNetworkStation);
}

std::string DeviceNameOf(const PrinterValues& printer, std::string_view item) {
  const int code = DeviceCodeValue(item);
  if (code < 0 || code >= kDeviceCodes) return "";
  const std::string& text = printer.device_names[code];
  // Drops the letter and the two blanks after it; the size check keeps substr from throwing on a
  // shorter text.
  return text.size() > 3 ? text.substr(3) : "";
}

std::string PortListHeading(StationNumber station) {
  return "Station #" + std::to_string(station.number) + std::string(20, ' ');
}

std::array<std::string, kStationPorts> PortListRows(const PrinterValues& printer,
                                                    const StationDevicesRecord& devices) {
  static constexpr std::string_view kPorts[kStationPorts] = {"1  PRINTER: ", "2     COM1: ", "3     COM2: ",
                                                             "4     COM3: ", "5     COM4: "};
  std::array<std::string, kStationPorts> rows;
  for (int port = 1; port <= kStationPorts; ++port)
    rows[port - 1] = std::string(kPorts[port - 1]) + DeviceNameOf(printer, devices.item[port - 1]);
  return rows;
}

void BuildPortList(Context& ctx, StationNumber station, const StationDevicesRecord& devices, int last_port) {
  GridValues& grid = ctx.grid;
  grid.ClearCells();
  grid.Cell(0, 1) = PortListHeading(station);
  const auto rows = PortListRows(ctx.printer, devices);
  for (int port = 1; port <= kStationPorts; ++port) grid.Cell(port, 1) = rows[port - 1];
  grid.Show({.rows = kStationPorts,
             .top_row = 1,
             .bottom_row = kStationPorts,
             .scroll = false,
             .layout = GridLayout::kHeadedList,
             .spacing = 1,
             .style = GridStyle::kSingleReverse,
             .format_by = FormatBy::kRow,
             .top = 11,
             .left = 24,
             .row = last_port >= 1 && last_port <= kStationPorts ? last_port : 1,
             .column = 1,
             .exit_on_find = true});
  // Starts at column 23, leaving what stands to the left, and reaches column 80, where the device
  // list is drawn.
  ClearRect(ctx, 9, 23, 21, 80);
}

void AssignStationDevices(Context& ctx) {
  // Outside the try, so the lock is still held while an error is shown and the destructor then
  // releases it.
  PeripheralFileLock lock(ctx);
  if (!lock.held()) {
    ShowPause(ctx, kPeripheralFileLocked);
    return;
  }
  try {
    FillDeviceNames(ctx);
    DeviceAssignment(ctx, InstallationStations(ctx)).Run();
    lock.Leave();
  } catch (const Error& error) {
    ShowFileError(ctx, error);
  }
}

}  // namespace qor
