#pragma once
// Device codes, their names, and the control texts of each printer type.
// Reports print the control texts of ctx.printer around their own text and
// never send printer commands of their own, so one report works on every
// supported printer.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "context/context.h"

namespace qor {

// Printers that share one command language; a type differs from its
// family in a few texts only.
enum class PrinterFamily { kNone, kIbmEpson, kOkidata2410, kDataproducts, kPcl };

// How a printer type draws a bar code with its graphics texts (the test
// page's): how each dot row is struck, the columns of a wide element less
// one, whether the graphics start is followed by the row's column count
// (low byte, high byte), and a text sent once before the first row.
enum class BarCodeStrike {
  kOnce,    // each row once
  kTwice,   // each row struck twice before the paper moves on
  kRaster,  // 30 raster rows of bits, eight columns a byte
};
struct BarCodeForm {
  BarCodeStrike strike = BarCodeStrike::kOnce;
  int module_width = 1;
  bool counted_columns = false;
  std::string_view setup = {};
};

// A printer a station's parallel port can have: one row of the printer
// list, which is all the installation knows of a printer type.
struct PrinterType {
  int code;                     // its device code
  std::string_view name;        // as the lists show it: "IBM Printer/80"
  PrinterFamily family;         // kNone: the type has no control texts
  bool wide_carriage = false;   // 132 columns on a wide sheet
  // The texts in which the type differs from its family; nullptr: none.
  void (*differences)(PrinterValues&) = nullptr;
  BarCodeForm bar_code = {};
};

// The printer list, in the order the station devices offer it; a
// printer's letter there is its place here (A first). "None or External"
// (code 0) ends it.
std::span<const PrinterType> PrinterTypes();

// A serial device, as the serial list of a station's COM ports offers it.
struct SerialDevice {
  int code;
  std::string_view name;  // "MSI Datawand"
};

// The serial list, in the order offered: "None or External" (code 0) first.
std::span<const SerialDevice> SerialDevices();

// A device's text at `place` (from 0) of its list: the letter of the
// place, two blanks and the name, 20 characters ("A  IBM Printer/80   ").
char DeviceListLetter(std::size_t place);
std::string DeviceListText(std::size_t place, std::string_view name);

// The family of a printer of the list; kNone for every other code (12
// tag printer, 0 and the serial devices).
PrinterFamily FamilyOf(int printer_type);
// Whether the printer of that code has a 132-column carriage.
bool WideCarriage(int printer_type);
// How the printer of that code draws a bar code; the plain form (each row
// once, narrow modules, no count) for a code the list does not hold.
BarCodeForm BarCodeFormOf(int printer_type);

// DeviceNames: each code's text in its list; codes without a device have
// an empty text. Code 0 gets the serial list's "A  None or External ".
void FillDeviceNames(Context& ctx);

// Fills the fifteen control texts of a printer type with a family (1 to
// 11); any other type leaves them as they are.
void SetUpPrinter(PrinterValues& texts, int printer_type);
void SetUpPrinter(Context& ctx, int printer_type);

// The station's printer type: the value of the first two characters of
// the station's device codes (system text 8); 0 when they hold none.
int StationPrinterType(const Context& ctx);

}  // namespace qor
