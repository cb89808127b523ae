#pragma once
// Reads the bytes of a print job the way the station's printer would and
// lays them out on pages. Each printer family has its own command
// language; whatever a family does not know is skipped, never fatal.

#include <functional>
#include <istream>
#include <optional>
#include <string_view>
#include <vector>

#include "tools/print_preview/page_model.h"

namespace qor::preview {

using PageSink = std::function<void(const Page&)>;

struct JobOptions {
  int printer_type = 13;  // the device code of the station's printer
  // The office printer's sheet the pages are laid on (PlacedOnSheet);
  // nothing: the station printer's own paper, as it comes off the printer.
  std::optional<Sheet> sheet;
};

// Pages of the job for a printer of this device code, each handed to
// `finished` as soon as it is complete: the job is read as it comes and
// never held whole, and a page holds each character cell once, however
// often it is struck. Form feeds and the form length start new pages; a
// job that ends with a form feed has no empty page after it. Always at
// least one page.
void InterpretPrintJob(std::istream& job, const JobOptions& options, const PageSink& finished);
void InterpretPrintJob(std::istream& job, int printer_type, const PageSink& finished);

// The pages of a job in memory, all of them.
std::vector<Page> InterpretPrintJob(std::string_view job, const JobOptions& options);
std::vector<Page> InterpretPrintJob(std::string_view job, int printer_type);

}  // namespace qor::preview
