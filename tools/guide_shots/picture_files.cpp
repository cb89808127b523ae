/*
 * Turns a picture into a PNG and into the text that the guide's test compares. A picture is a
 * chart if it has a PDF, otherwise a print job if it has job bytes, otherwise a screen.
 * TextFileName, PictureText and WritePictureFiles each make this choice in the same order and must
 * go on agreeing, or a text would land under the wrong extension.
 */
#include "tools/guide_shots/picture_files.h"

#include <cstdio>
#include <fstream>
#include <string_view>

#include "base/errors.h"
#include "platform/cp437.h"
#include "tests/e2e/tmux_session.h"
#include "tools/print_preview/job_interpreter.h"
#include "tools/print_preview/pdf_writer.h"
#include "tools/screenshot/screen_image.h"
#include "tools/screenshot/screen_text.h"

namespace qor::guide {

namespace {

constexpr std::string_view kPngExtension = ".png";
constexpr std::string_view kScreenExtension = ".screen";
constexpr std::string_view kPrintExtension = ".print";
constexpr std::string_view kChartExtension = ".chart";

// A letter page of 816 x 1056 pixels: small, and the condensed print of
// the wide reports still readable.
constexpr double kPrintoutDotsPerInch = 96;

// A chart page of 792 x 612 pixels.
constexpr int kChartDotsPerInch = 72;

// The chart's PDF in a file of its own for poppler's tools, removed after.
class ChartFile {
 public:
  // The scratch directory is a member and so exists before this body runs; Path() can already be
  // used.
  explicit ChartFile(const std::string& pdf) { e2e::WriteFile(Path(), pdf); }
  std::string Path() const { return directory_.path() + "/chart.pdf"; }
  // Error output is joined to the normal output so that the exception can say why the tool failed.
  // The command goes to a shell, so callers quote the paths in it.
  std::string Run(const std::string& command) const {
    const e2e::CommandResult done = e2e::RunCommand(command + " 2>&1");
    if (done.status != 0) throw Error("Chart picture: " + command + " failed: " + done.output);
    return done.output;
  }

 private:
  e2e::ScratchDirectory directory_;
};

// The first page of the job, the one the picture shows: up to its first
// form feed.
std::string FirstPageText(const std::string& job) {
  std::string text;
  for (std::size_t i = 0; i < job.size() && job[i] != '\f'; ++i) {
    const auto byte = static_cast<unsigned char>(job[i]);
    // CR LF becomes one line break; a CR on its own is kept visible as \x0D.
    if (byte == '\r' && i + 1 < job.size() && job[i + 1] == '\n') continue;
    if (byte == '\n') {
      text += '\n';
    } else if (byte < 0x20 || byte == 0x7F) {
      // Four characters and the closing NUL: ESC becomes \x1B.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    } else {
      text += platform::Cp437ToUtf8(byte);
    }
  }
  return text;
}

}  // namespace

std::string TextFileName(const Picture& picture) {
  if (!picture.chart_pdf.empty()) return picture.name + std::string(kChartExtension);
  return picture.name + std::string(picture.print_job.empty() ? kScreenExtension : kPrintExtension);
}

// Goes by the extension alone. A new kind of text file has to be added here too, or the removal of
// stale pictures would pass over it.
bool IsPictureFile(const std::filesystem::path& file) {
  const std::string extension = file.extension().string();
  return extension == kPngExtension || extension == kScreenExtension || extension == kPrintExtension ||
         extension == kChartExtension;
}

std::string PictureText(const Picture& picture) {
  if (!picture.chart_pdf.empty()) {
    const ChartFile chart(picture.chart_pdf);
    // The final "-" makes pdftotext write to standard output, which Run returns.
    return chart.Run("pdftotext -layout " + e2e::ShellQuoted(chart.Path()) + " -");
  }
  return picture.print_job.empty() ? screenshot::ScreenText(picture.screen) : FirstPageText(picture.print_job);
}

void WritePictureFiles(const Picture& picture, const std::string& directory) {
  const std::string png = directory + "/" + picture.name + std::string(kPngExtension);
  if (!picture.chart_pdf.empty()) {
    const ChartFile chart(picture.chart_pdf);
    // pdftoppm adds ".png" itself, so the last four characters are cut off: "pictures/sales.png"
    // is passed as "pictures/sales". With -singlefile it writes one page and puts no page number
    // in the name.
    chart.Run("pdftoppm -png -singlefile -r " + std::to_string(kChartDotsPerInch) + " " +
              e2e::ShellQuoted(chart.Path()) + " " + e2e::ShellQuoted(png.substr(0, png.size() - 4)));
  } else if (picture.print_job.empty()) {
    screenshot::WriteScreenPng(picture.screen, png);
  } else {
    // As the preview draws it for a user whose paper is letter.
    const preview::JobOptions options{picture.printer_type, preview::kLetterSheet};
    // The first page only, to match the text, which FirstPageText ends at the first form feed.
    preview::WritePng(preview::InterpretPrintJob(picture.print_job, options).front(), png, kPrintoutDotsPerInch);
  }
  const std::string text_file = directory + "/" + TextFileName(picture);
  std::ofstream out(text_file, std::ios::binary);
  out << PictureText(picture);
  // Flushing before the check brings out errors that buffering would hide, such as a full disk; a
  // file that could not be opened is caught here as well.
  if (!out.flush()) throw Error("Picture text " + text_file + " cannot be written");
}

}  // namespace qor::guide
