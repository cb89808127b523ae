#include "tools/print_preview/pdf_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>

#include "barcode/bar_code.h"
#include "base/errors.h"
#include "context/fake_station.h"
#include "devices/device_bytes_for_tests.h"
#include "devices/printer_types.h"
#include "tools/print_preview/job_interpreter.h"

namespace qor::preview {
namespace {

namespace fs = std::filesystem;

class PreviewFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's files. Tests
    // within one process share the name, one after the other, and TearDown empties it between
    // them.
    root_ = fs::temp_directory_path() / ("qor-preview-" + std::to_string(getpid()));
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  static int PdfPages(const fs::path& pdf) {
    std::ifstream in(pdf, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    // The character after /Page must not be an s, or the page tree's own node would count too:
    // "/Type /Page" followed by a line break is a page, "/Type /Pages" is not.
    std::regex page("/Type\\s*/Page[^s]");
    return static_cast<int>(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), {}));
  }

  // The bar codes zbarimg finds in the image, sorted; nullopt without zbarimg.
  static std::optional<std::vector<std::string>> Scanned(const fs::path& png) {
    // A missing scanner gives nullopt, which the caller can tell from an empty list: the scanner
    // ran and found no code.
    if (std::system("command -v zbarimg >/dev/null 2>&1") != 0) return std::nullopt;
    // With --raw a line of output is the bare data of one code, without the name of its symbology
    // in front. The quotes keep a path with blanks one argument.
    std::string command = "zbarimg --nodbus --raw -q '" + png.string() + "'";
    FILE* out = popen(command.c_str(), "r");
    std::string text;
    char buffer[256];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, out)) text.append(buffer, got);
    pclose(out);
    std::vector<std::string> codes;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) codes.push_back(line);
    // The scanner reports codes in an order of its own, so callers compare with a sorted list.
    std::sort(codes.begin(), codes.end());
    return codes;
  }

  fs::path root_;
};

// A page like the station test's: headings, the test bar code, a second
// one with every other character, a form feed.
std::string TestPage(int type) {
  FakeStation station;
  // Two digits of type and ten zeros make 12 characters and the closing null, so 16 are enough;
  // type 3 gives "030000000000".
  char codes[16];
  std::snprintf(codes, sizeof codes, "%02d0000000000", type);
  station.context.system.text[8] = codes;
  SetUpPrinter(station.context, type);
  const PrinterValues& p = station.context.printer;
  platform::PrintJob job(station.printer);
  job.EndLine().Control(p.pica).Column(20).Text("PRINTER: TEST").EndLine();
  job.Control(p.bold_on).Text("Bold Print").Control(p.bold_off).EndLine().EndLine();
  job.Column(20).Text("3 of 9 BAR CODE TEST").EndLine().EndLine().EndLine();
  PrintBarCode(station.context, job, "9999991A", 20, 4);
  job.EndLine().EndLine().EndLine();
  PrintBarCode(station.context, job, "012345 6789", 20, 4);
  job.EndLine().EndLine().EndLine().Column(20).Text("END OF TEST").FormFeed();
  job.Finish();
  return station.printer.jobs.at(0);
}

// Every row of the printer list with control texts, so that a new printer
// type is scanned as soon as it has its row.
TEST_F(PreviewFiles, BarCodesOnTheTestPageScanOnEveryPrinterWithGraphics) {
  int scanned_types = 0;
  for (const PrinterType& printer : PrinterTypes()) {
    if (printer.family == PrinterFamily::kNone) continue;
    const int type = printer.code;
    ++scanned_types;
    SCOPED_TRACE("printer type " + std::to_string(type));
    std::vector<Page> pages = InterpretPrintJob(TestPage(type), type);
    ASSERT_EQ(pages.size(), 1u);
    fs::path pdf = root_ / ("test" + std::to_string(type) + ".pdf");
    WritePdf(pages, pdf.string());
    EXPECT_EQ(PdfPages(pdf), 1);
    fs::path png = root_ / ("test" + std::to_string(type) + ".png");
    WritePng(pages[0], png.string(), 200);
    auto scanned = Scanned(png);
    if (!scanned) GTEST_SKIP() << "zbarimg is not installed";
    EXPECT_EQ(*scanned, (std::vector<std::string>{"012345 6789", "9999991A"}));
  }
  EXPECT_GE(scanned_types, 11);  // the list's types with graphics today
}

// Every character of the PC set, each line once plain and once underlined,
// at six lines per inch in the printer's normal pitch: what a line has
// below the baseline (_ g j p q y, the underline) stays inside its own
// line, and a needle (1/72 inch) clear of the letters of the next line.
TEST(DrawnGlyphs, StayInsideTheirLineAndClearOfTheNext) {
  // Ink boxes are in points, so a needle is 1. The rounding allowance only absorbs floating-point
  // error.
  constexpr double kNeedle = 1, kRounding = 0.01;
  std::string characters;
  // Bytes 32 to 254 without 127 are 222 characters. Printed plain and underlined they take 444
  // lines, 74 inches at six lines per inch, so the job runs over several pages and neighbours are
  // compared within a page only.
  for (int byte = 32; byte < 255; ++byte)
    if (byte != 127) characters += static_cast<char>(byte);
  for (int type : {1, 3, 4, 7, 9, 11, 13}) {
    SCOPED_TRACE("printer type " + std::to_string(type));
    FakeStation station;
    SetUpPrinter(station.context, type);
    const PrinterValues& p = station.context.printer;
    std::string job = p.pica;
    // Underscores on both sides put the lowest ink of a line above every character tested,
    // whatever that character itself has below the baseline.
    for (char c : characters) job += std::string("_") + c + "_\r\n";
    job += p.underline_on;
    for (char c : characters) job += std::string("_") + c + "_\r\n";
    job += p.underline_off + "\f";
    std::vector<Page> pages = InterpretPrintJob(job, type);
    for (const Page& page : pages) {
      for (const Glyph& glyph : page.glyphs) {
        SCOPED_TRACE("character " + std::to_string(glyph.byte) + (glyph.underline ? " underlined" : ""));
        const InkBox ink = InkOf(glyph);
        EXPECT_GE(ink.top, glyph.y - kRounding) << "above its line";
        EXPECT_LE(ink.bottom, glyph.y + glyph.height + kRounding) << "below its line";
      }
      // The underscores of each line against the letters and digits of the next.
      for (const Glyph& low : page.glyphs) {
        if (low.byte != '_') continue;
        for (const Glyph& next : page.glyphs) {
          if (!std::isalnum(next.byte) || next.y <= low.y || next.y > low.y + low.height + kRounding) continue;
          EXPECT_GE(InkOf(next).top - InkOf(low).bottom, kNeedle)
              << "the underscore at " << low.y << " touches character " << next.byte << " below it";
        }
      }
    }
  }
}

// Jobs of every printer laid on A4 and on letter: the pages are the
// sheet's size, nothing of the job is cut, and no ink lies in the 5 mm
// along any edge, where no printer can print. The jobs fill their forms:
// 66 lines, the 80 columns of the carriage, the wide reports' lines in
// condensed print (plain text for the standard printer), the test page's
// bar codes, which still scan.
TEST_F(PreviewFiles, PagesOnEverySheetKeepTheirInkInsideThePrintableArea) {
  constexpr double kRounding = 0.01;
  const struct {
    const char* name;
    Sheet sheet;
  } sheets[] = {{"A4", kA4Sheet}, {"letter", kLetterSheet}};
  for (const auto& [name, sheet] : sheets) {
    for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13}) {
      SCOPED_TRACE(std::string(name) + ", printer type " + std::to_string(type));
      FakeStation station;
      SetUpPrinter(station.context, type);
      const PrinterValues& p = station.context.printer;
      std::string form = p.form_length66 + p.pica + std::string(80, 'W') + "\r\n" + p.condensed +
                         std::string(121, 'M') + "\r\n" + p.pica;
      for (int line = 3; line <= 66; ++line) form += "|_" + std::to_string(line) + "_\r\n";
      const std::string job = form + TestPage(type);
      const std::vector<Page> own = InterpretPrintJob(job, type);
      const std::vector<Page> pages = InterpretPrintJob(job, JobOptions{type, sheet});
      ASSERT_EQ(pages.size(), own.size());
      for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        const Page& page = pages[i];
        EXPECT_EQ(page.width, sheet.width);
        EXPECT_EQ(page.height, sheet.height);
        EXPECT_EQ(page.glyphs.size(), own[i].glyphs.size()) << "characters cut";
        const double left = kUnprintableEdge - kRounding, right = sheet.width - kUnprintableEdge + kRounding;
        const double top = kUnprintableEdge - kRounding, bottom = sheet.height - kUnprintableEdge + kRounding;
        for (const Glyph& glyph : page.glyphs) {
          const InkBox ink = InkOf(glyph);
          if (ink.left < left || ink.right > right || ink.top < top || ink.bottom > bottom)
            ADD_FAILURE() << "character " << glyph.byte << " inks " << ink.left << ".." << ink.right << " x "
                          << ink.top << ".." << ink.bottom;
        }
        for (const Bitmap& image : page.images) {
          EXPECT_GE(image.x, left);
          EXPECT_LE(image.Right(), right);
          EXPECT_GE(image.y, top);
          EXPECT_LE(image.Bottom(), bottom);
        }
      }
      // The first page's lines are whole: the 80 columns on one line, the
      // 121 condensed ones on the next, as the printer prints them.
      std::vector<double> rows;
      for (const Glyph& glyph : pages[0].glyphs)
        if (rows.empty() || glyph.y > rows.back() + kRounding) rows.push_back(glyph.y);
      ASSERT_GE(rows.size(), 2u);
      const auto on_row = [&](double y, unsigned char byte) {
        return std::count_if(pages[0].glyphs.begin(), pages[0].glyphs.end(),
                             [&](const Glyph& g) { return g.byte == byte && std::abs(g.y - y) < kRounding; });
      };
      EXPECT_EQ(on_row(rows[0], 'W'), 80);
      // The Okidata 2410/80 has no condensed print, the Dataproducts 8020's is elite.
      if (type != 3 && type != 5) {
        EXPECT_EQ(on_row(rows[1], 'M'), 121) << "the wide line wraps";
      }
      if (type == 13) continue;  // no graphics
      fs::path png = root_ / "sheet.png";
      WritePng(pages.back(), png.string(), 200);
      auto scanned = Scanned(png);
      if (!scanned) continue;
      EXPECT_EQ(*scanned, (std::vector<std::string>{"012345 6789", "9999991A"}));
    }
  }
}

TEST_F(PreviewFiles, EveryPageOfTheJobIsAPageOfThePdf) {
  fs::path pdf = root_ / "three.pdf";
  // Four form feeds make four pages. The third has nothing on it and still counts, while the line
  // end after the last form feed must not open a fifth.
  WritePdf(InterpretPrintJob("first\f\r\nsecond\f\r\n\f\r\nfourth\f\r\n", 9), pdf.string());
  EXPECT_EQ(PdfPages(pdf), 4);
}

// Values no printer takes are clamped to what the preview can draw, so the
// page stays on paper and the PDF is written.
TEST_F(PreviewFiles, ValuesOutOfEveryPrintersRangeAreClampedAndNeverFatal) {
  constexpr double kLargestPdfPage = 200 * kPointsPerInch;
  // Each job sets one extreme value and then prints A and B, which shows whether the interpreter
  // found its way back to plain text.
  struct Case {
    const char* name;
    int type;
    std::string job;
  } cases[] = {
      {"font height", 11, DeviceBytes("ESC (s99999V A B")},
      {"tiny font height", 11, DeviceBytes("ESC (s0.0001V A B")},
      {"pitch too small", 11, DeviceBytes("ESC (s0.0001H A B")},
      {"pitch too large", 7, DeviceBytes("ESC (s99999H A B")},
      {"lines per inch", 11, DeviceBytes("ESC &l0.0001D A {13} {10} B")},
      {"motion index", 11, DeviceBytes("ESC &l99999C A {13} {10} B")},
      {"PCL form length", 11, DeviceBytes("ESC &l99999P A B")},
      {"raster resolution too low", 11, DeviceBytes("ESC *t0.0001R ESC *r1A ESC *b1W {255} ESC *rB A B")},
      {"raster resolution too high", 11, DeviceBytes("ESC *t99999999R ESC *r1A ESC *b1W {255} ESC *rB A B")},
      {"IBM form length in inches", 9, DeviceBytes("ESC C {0} {255} A B")},
      {"Dataproducts form length", 4, DeviceBytes("ESC L,99999999999999999999,$ A B")},
      {"column graphics far past the carriage", 9,
       DeviceBytes("ESC K {255} {255}") + std::string(65535, '\x81') + DeviceBytes("A B")},
      {"Okidata graphics far past the carriage", 3,
       DeviceBytes("ESC P") + std::string(40000, '\x41') + DeviceBytes("{14} {2} A B")},
      {"raster far wider than the paper", 11, DeviceBytes("ESC *t600R ESC *r0A ESC *b60000W") +
                                                  std::string(60000, '\xff') + DeviceBytes("ESC *rB A B")},
      {"raster taller than one image can be", 11, [] {
         // 40000 rows at 600 dots per inch are about 67 inches, well within a form of 1200 lines
         // (200 inches at six lines per inch), so the number of rows is what this case strains,
         // not the length of the paper.
         std::string job = DeviceBytes("ESC &l1200P ESC *t600R ESC *r0A");
         for (int row = 0; row < 40000; ++row) job += DeviceBytes("ESC *b1W {129}");
         return job + DeviceBytes("ESC *rB A B");
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Page> pages = InterpretPrintJob(c.job, c.type);
    std::string text;
    for (const Page& page : pages) {
      EXPECT_LE(page.height, kLargestPdfPage);
      for (const Glyph& glyph : page.glyphs) {
        text += static_cast<char>(glyph.byte);
        EXPECT_LE(glyph.x + glyph.width, page.width) << "off the paper";
        EXPECT_LT(glyph.y, page.height) << "below the paper";
        EXPECT_LE(glyph.size, page.height);
      }
    }
    // Exactly these two letters: graphics data must be consumed to its last byte. The count {255}
    // {255} is 255 + 255 * 256 = 65535, as many bytes as follow it; one taken too few would print
    // as a character, one too many would swallow the A.
    EXPECT_EQ(text, "AB");
    EXPECT_NO_THROW(WritePdf(pages, (root_ / "clamped.pdf").string()));
  }
}

// A dithered image has no two rows alike; drawn as one image it costs its
// bits, not a rectangle for every run of dots.
TEST_F(PreviewFiles, ADenseImageCostsItsBitsInThePdf) {
  // A row of 150 bytes is 1200 dots, 4 inches at 300 per inch. The row length must agree with the
  // 150 in the escape below.
  constexpr int kRowBytes = 150, kRows = 1500;
  std::string job = DeviceBytes("ESC *t300R ESC *r0A");
  std::uint32_t x = 2463534242;
  for (int row = 0; row < kRows; ++row) {
    job += DeviceBytes("ESC *b150W");
    for (int i = 0; i < kRowBytes; ++i) {
      // A xorshift generator: the fixed start, which must not be zero, gives the same noise on
      // every run, and noise hardly compresses, so the file's size reflects how the image is
      // stored.
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      job += static_cast<char>(x);
    }
  }
  fs::path pdf = root_ / "dithered.pdf";
  WritePdf(InterpretPrintJob(job + DeviceBytes("ESC *rB"), 11), pdf.string());
  // The bits are 225000 bytes and the limit is twice that. Noise has some 300 runs of ink in a row
  // of 1200 dots, about 450000 in all, so rectangles would have to fit in one byte each.
  EXPECT_LT(fs::file_size(pdf), 2u * kRowBytes * kRows);
}

TEST_F(PreviewFiles, UnwritablePdfIsAnErrorNamingIt) {
  fs::path pdf = root_ / "no-such-folder" / "out.pdf";
  try {
    WritePdf(InterpretPrintJob("A", 9), pdf.string());
    FAIL() << "the PDF was written";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr(pdf.string()));
  }
}

}  // namespace
}  // namespace qor::preview
