#include "programs/monthend/sales_reports.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "clock/clock_texts.h"
#include "forms/grid.h"
#include "forms/menu.h"
#include "network/shared_files.h"
#include "platform/printer.h"
#include "reports/sales_report_inputs.h"
#include "screen/field_input.h"
#include "screen/screen.h"

namespace qor {

namespace {

constexpr const char* kMenuMessage = "<Esc>";

void SetUpReportMenu(GridValues& grid) {
  grid.ClearCells();
  grid.Cell(0, 1) = "Print Department Sales               ";
  grid.Cell(static_cast<int>(SalesView::kCash), 1) = "1  Cash Sales Analysis    (Cash)     ";
  grid.Cell(static_cast<int>(SalesView::kDropIn), 1) = "2  Drop-In Sales Analysis (Accrual)  ";
  grid.Show(MenuWindow({.rows = 2, .top = 9, .left = 25, .style = GridStyle::kSingleReverse}));
}

// The view to print, or nothing when the user leaves with Esc.
std::optional<SalesView> AskView(Context& ctx, const std::string& message) {
  SetUpReportMenu(ctx.grid);
  ShowMessage(ctx, message);
  ShowPrompt(ctx, "Select Option");
  const GridResult end = RunGrid(ctx, {.mode = GridMode::kSelect, .key_table_mask = "1"});
  if (end.Escaped()) return std::nullopt;
  return static_cast<SalesView>(end.grid_row);
}

bool PrinterReady(Context& ctx) {
  ShowPrompt(ctx, "Ready Printer With Paper...Press <->");
  return !InputField(ctx, 40, 24, "K", 1, 0, {.key_table_mask = "10005"}).EndedBy("ESC");
}

SalesReportInputs ReadInputs(Context& ctx, SalesView view) {
  try {
    return ReadSalesReportInputs(ctx.services.files, ctx.file_table, view);
  } catch (const DamagedRecord& damaged) {
    throw Error(std::string(damaged.what()) + ": nothing is printed");
  }
}

// Reads, builds and delivers the job; the fault of a name printed blank
// comes back for showing once the job is out.
platform::Delivery PrintView(Context& ctx, SalesView view, std::string& fault) {
  platform::DiscardKeysStruckMeanwhile discard(ctx.services.keyboard);
  ShowMessage(ctx, " Printing Reports... (given up if the printer takes nothing for " +
                       std::to_string(platform::kPrinterPatience.count()) + " seconds) ");
  PrintAt(ctx, 23, 1, "");
  // No key is awaited until the job is delivered, and a printer command
  // may take its time: the message must be on the screen meanwhile.
  ctx.services.terminal.Present(ctx.screen);
  const SalesReportInputs inputs = ReadInputs(ctx, view);
  for (const std::string& name : inputs.files_read) ClearSharedFile(ctx, name);
  const ReportHeading heading{.company = ctx.system.text[1],
                              .date = ctx.system.start_date,
                              .time = [&ctx] {
                                UpdateClock(ctx);
                                return ctx.clock.clock_text;
                              }};
  platform::PrintJob job(ctx.services.printer);
  PrintSalesReports(job, view, *inputs.data, heading, ctx.printer);
  fault = inputs.fault;
  return job.Finish();
}

}  // namespace

void PrintDepartmentSales(Context& ctx) {
  std::string message = kMenuMessage;
  while (std::optional<SalesView> view = AskView(ctx, message)) {
    message = kMenuMessage;
    if (!PrinterReady(ctx)) continue;
    // A refused job (or an unreadable file) is shown, and the menu comes
    // back as after printing, so that the user can try again.
    try {
      std::string fault;
      const std::string note = platform::DeliveryNote(PrintView(ctx, *view, fault));
      if (!fault.empty()) ShowFileError(ctx, std::runtime_error(fault));
      if (!note.empty()) message = note + "   <Esc>";
    } catch (const Error& error) {
      ShowFileError(ctx, error);
    }
  }
  ShowMessage(ctx, "Please Stand By...");
}

}  // namespace qor
