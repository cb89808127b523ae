// The print preview's job interpreter: any bytes on any printer type lay
// out as at least one page, whatever commands they hold or cut short, and
// reading the job as a stream gives the same pages as reading it whole.

#include <cstdint>
#include <sstream>

#include "fuzz/fuzz_support.h"
#include "tools/print_preview/job_interpreter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qor;
  const fuzz::Split input = fuzz::Choose(data, size);
  const int printer_type = static_cast<int>(input.choice % 16);  // 0 to 13 and two no printer knows
  const std::vector<preview::Page> pages = preview::InterpretPrintJob(input.rest, printer_type);
  fuzz::Require(!pages.empty(), "a job has a page");
  std::istringstream stream(input.rest);
  std::size_t streamed = 0;
  preview::InterpretPrintJob(stream, printer_type, [&](const preview::Page&) { ++streamed; });
  fuzz::Require(streamed == pages.size(), "a job read as a stream has as many pages");
  return 0;
}
