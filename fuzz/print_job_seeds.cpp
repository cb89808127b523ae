// print_job_seeds DIR: one seed print job per printer of the printer list
// for the print job target, made as the programs make their jobs: the
// type's control texts around a few lines, a Code 3 of 9 bar code, a form
// feed. Each file starts with the printer type, as the target reads it.

#include <fstream>
#include <string>

#include "barcode/bar_code.h"
#include "context/fake_station.h"
#include "devices/printer_types.h"
#include "platform/printer.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  for (const qor::PrinterType& printer : qor::PrinterTypes()) {
    const int type = printer.code;
    qor::FakeStation station;
    qor::Context& ctx = station.context;
    // The station's device codes name the printer, as its bar code's form follows them.
    ctx.system.text[8] = (type < 10 ? "0" : "") + std::to_string(type) + "0000000000";
    qor::SetUpPrinter(ctx, type);
    const qor::PrinterValues& p = ctx.printer;
    qor::platform::PrintJob job(station.printer);
    job.Control(p.form_length66).Control(p.pica).Control(p.bold_on).Text("PRICE LIST").Control(p.bold_off).EndLine();
    job.Control(p.condensed).Text("SHIRTS").Column(30).Text("12.50").EndLine();
    job.Control(p.elite).Control(p.underline_on).Text("TOTAL").Control(p.underline_off).Control(p.elite_end).EndLine();
    job.Control(p.elongated_on).Text("TAG 1").Control(p.elongated_off).EndLine();
    qor::PrintBarCode(ctx, job, "9999991A", 10, 3);
    job.EndLine().FormFeed().Control(p.form_length22).Text("NEXT PAGE").EndLine();
    std::ofstream(std::string(argv[1]) + "/type" + std::to_string(type) + ".job", std::ios::binary)
        << static_cast<char>(type) << job.Bytes();
  }
  return 0;
}
