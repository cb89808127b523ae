// qor-print-preview [--printer CODE] [--paper a4|letter] JOB OUT.pdf
//
// Turns a print job of any of the station printers into a PDF of pages of
// the office printer's paper (the system's paper unless given). JOB "-"
// reads the job from standard input, so that "|qor-print-preview - OUT.pdf"
// can stand as the station's QOR_PRINTER; OUT "-" writes the PDF to
// standard output, so that "|qor-print-preview - - | lp" prints the
// rendered pages on any printer.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "base/errors.h"
#include "command_line/standard_options.h"
#include "devices/installed_printer.h"
#include "devices/printer_types.h"
#include "platform/files.h"
#include "platform/paper.h"
#include "platform/settings.h"
#include "tools/print_preview/job_interpreter.h"
#include "tools/print_preview/pdf_writer.h"

namespace {

constexpr qor::CommandUse kUse{
    "qor-print-preview", "[--printer CODE] [--paper a4|letter] JOB OUT.pdf",
    "Turns a print job into a PDF of its pages, as the printer would print them.\n"
    "  CODE   printer device code (1-11, 13); without it the printer of this\n"
    "         station in the installation of the current directory\n"
    "  PAPER  the paper the PDF is printed on; without it the system's paper\n"
    "         (/etc/papersize, or PAPERSIZE); the pages fit it with 5 mm clear\n"
    "         at every edge\n"
    "  JOB    the print job's bytes, or - for standard input\n"
    "  OUT    the PDF to write, or - for standard output\n",
    "qor-print-preview"};

struct Arguments {
  std::optional<int> printer;
  std::optional<qor::preview::Sheet> paper;
  std::string job, out;
};

// The printer codes the usage lists: every printer of the printer list
// but "None or External".
std::optional<int> Code(const std::string& text) {
  for (const qor::PrinterType& type : qor::PrinterTypes())
    if (type.code != 0 && text == std::to_string(type.code)) return type.code;
  return std::nullopt;
}

std::optional<qor::preview::Sheet> Paper(const std::string& name) {
  if (name == "a4") return qor::preview::kA4Sheet;
  if (name == "letter") return qor::preview::kLetterSheet;
  return std::nullopt;
}

std::optional<Arguments> Parse(int argc, char** argv) {
  Arguments arguments;
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-' && argv[i][1] == '-'; i += 2) {
    const std::string option = argv[i];
    if (option == "--printer" && !arguments.printer) {
      if (!(arguments.printer = Code(argv[i + 1]))) return std::nullopt;
    } else if (option == "--paper" && !arguments.paper) {
      if (!(arguments.paper = Paper(argv[i + 1]))) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (argc - i != 2) return std::nullopt;
  arguments.job = argv[i];
  arguments.out = argv[i + 1];
  return arguments;
}

// The system's paper, as libpaper gives it; letter where it names none.
qor::preview::Sheet SystemSheet() {
  const std::optional<qor::platform::PaperSize> paper = qor::platform::SystemPaper();
  if (!paper || paper->width <= 0 || paper->height <= 0) return qor::preview::kLetterSheet;
  return {paper->width, paper->height};
}

int PrinterOfThisStation() {
  auto settings = qor::platform::Settings::FromEnvironment();
  qor::platform::DiskFileSystem files(settings.current_drive, settings.drives);
  try {
    qor::platform::DiskReaderLocks locks(files);
    return qor::InstalledPrinterType(files, locks, {}, settings.station);
  } catch (const qor::Error& no_printer) {
    throw qor::Error(std::string(no_printer.what()) + "; or give --printer CODE");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);  // buffered standard input and output
  if (const auto status = qor::AnswerStandardOptions(argc, argv, kUse)) return *status;
  std::optional<Arguments> arguments = Parse(argc, argv);
  if (!arguments) {
    std::fprintf(stderr, "%s\n%s", qor::UsageLine(kUse).c_str(), std::string(kUse.description).c_str());
    return 2;
  }
  try {
    // The job first: a job that is not there is the user's first fault.
    std::ifstream job_file;
    if (arguments->job != "-") {
      job_file.open(arguments->job, std::ios::binary);
      if (!job_file)
        throw qor::Error("Print job " + arguments->job + " cannot be read: " + std::strerror(errno));
    }
    const qor::preview::JobOptions options{arguments->printer ? *arguments->printer : PrinterOfThisStation(),
                                           arguments->paper ? *arguments->paper : SystemSheet()};
    std::istream& job = job_file.is_open() ? static_cast<std::istream&>(job_file) : std::cin;
    std::ofstream file;
    if (arguments->out != "-") {
      file.open(arguments->out, std::ios::binary | std::ios::trunc);
      if (!file)
        throw qor::Error("Preview " + arguments->out + " cannot be written: " + std::strerror(errno));
    }
    qor::preview::PdfWriter pdf(file.is_open() ? static_cast<std::ostream&>(file) : std::cout,
                                file.is_open() ? arguments->out : "on standard output");
    qor::preview::InterpretPrintJob(job, options, [&pdf](const qor::preview::Page& page) { pdf.AddPage(page); });
    pdf.Finish();
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "qor-print-preview: %s\n", qor::LineForTerminal(failure.what()).c_str());
    return 1;
  }
}
