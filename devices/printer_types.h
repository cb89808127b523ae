#pragma once
// Device codes, their names, and the control texts of each printer type.
// Reports print the control texts of ctx.printer around their own text and
// never send printer commands of their own, so one report works on every
// supported printer.

#include "context/context.h"

namespace qor {

// Printers that share one command language; a type differs from its
// family in a few texts only.
enum class PrinterFamily { kNone, kIbmEpson, kOkidata2410, kDataproducts, kPcl };

// Types 1 to 11 have a family; every other code (12 tag printer, 13
// standard printer, 0 and the serial devices) has none.
PrinterFamily FamilyOf(int printer_type);

// DeviceNames: each code's 20-character text, a selection letter, two
// blanks and the name; codes without a device have an empty text. Code 0
// gets the serial list's "A  None or External ".
void FillDeviceNames(Context& ctx);

// Fills the fifteen control texts for printer types 1 to 11; any other
// type leaves them as they are.
void SetUpPrinter(PrinterValues& texts, int printer_type);
void SetUpPrinter(Context& ctx, int printer_type);

// The station's printer type: the value of the first two characters of
// the station's device codes (system text 8); 0 when they hold none.
int StationPrinterType(const Context& ctx);

}  // namespace qor
