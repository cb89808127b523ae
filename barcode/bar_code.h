#pragma once
// Code 3 of 9 bar codes printed as bit-image graphics on the station
// printer, framed by the printer's graphics control texts.

#include <string>
#include <string_view>

#include "context/context.h"
#include "platform/printer.h"

namespace qor {

// The column image of `text` between start and stop characters: one byte
// per dot column, `bar` for a bar column and 0 for a space column. A narrow
// element is one column, a wide one module_width + 1; one 0 column follows
// each character. Only digits and "A" encode as themselves; every other
// character becomes a space.
std::string BarCodeColumns(std::string_view text, int module_width, char bar);

// Prints `text` as a bar code into `job` by the method of the station's
// printer type (ctx.system.text[8]): `left_margin` blanks before each
// graphics row, `height` rows (raster printers always print 30). Only the
// raster method ends with a line end; after the others the caller goes on
// in the line of the last row.
void PrintBarCode(Context& ctx, platform::PrintJob& job, std::string_view text, int left_margin, int height);

}  // namespace qor
