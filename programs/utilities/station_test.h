#pragma once
// The printer test page of the station test: every pitch and style of the
// station's printer, its character set and a bar code.

#include "context/context.h"
#include "platform/printer.h"

namespace qor {

// The page for the printer type of the station's codes (ctx.system.text[8])
// with the control texts of ctx.printer, ended by a form feed.
void PrintTestPage(Context& ctx, platform::PrintJob& job);

}  // namespace qor
