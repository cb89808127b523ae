/*
 * Checks the column image of a bar code and the exact bytes PrintBarCode sends for a range of
 * printer types. The BarCodeColumns tests compare images and sizes with values worked out by hand.
 * The column printing tests then take the image from BarCodeColumns as given and check the
 * framing, row count and margin around it, while the raster test also checks the packed bits of
 * the start and stop characters. PrintedBy is the shared way from a printer type to the bytes
 * sent.
 */
#include "barcode/bar_code.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "context/fake_station.h"
#include "devices/device_bytes_for_tests.h"
#include "devices/printer_types.h"

namespace qor {
namespace {

const char kBar255 = static_cast<char>(255);
const char kTestText[] = "9999991A";  // the station test's bar code

TEST(BarCodeColumns, EachCharacterIsNineElementsAndAGap) {
  // The start/stop character: narrow bar, wide space, narrow bar, narrow
  // space, wide bar, narrow space, wide bar, narrow space, narrow bar.
  const std::string start_u1 = "B00B0BB0BB0B0", start_u2 = "B000B0BBB0BBB0B0";
  // Zero bytes become '0' and 'B' serves as the bar byte, so an image can be compared with a
  // readable string.
  auto image = [](std::string_view text, int module_width) {
    std::string columns = BarCodeColumns(text, module_width, 'B');
    for (char& c : columns) c = c == '\0' ? '0' : c;
    return columns;
  };
  EXPECT_EQ(image("", 1), start_u1 + start_u1);
  EXPECT_EQ(image("", 2), start_u2 + start_u2);

  // The sizes are (characters + 2) * 13 at width 1 and * 16 at width 2; the 2 is for start and
  // stop. Eight characters give 130 and 160, twelve give 182.
  struct Case {
    std::string text;
    int module_width;
    std::size_t columns;
  } cases[] = {{kTestText, 1, 130}, {kTestText, 2, 160}, {"", 1, 26}, {"", 2, 32}, {"0123456789 A", 1, 182}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " module " + std::to_string(c.module_width));
    EXPECT_EQ(BarCodeColumns(c.text, c.module_width, kBar255).size(), c.columns);
  }
}

TEST(BarCodeColumns, OnlyDigitsAndCapitalAEncodeAsThemselves) {
  EXPECT_EQ(BarCodeColumns("12B4", 1, kBar255), BarCodeColumns("12 4", 1, kBar255));
  for (const char* other : {"a", "Z", "*", "-", "$"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(BarCodeColumns(other, 2, 127), BarCodeColumns(" ", 2, 127));
  }
  EXPECT_NE(BarCodeColumns("A", 1, kBar255), BarCodeColumns(" ", 1, kBar255));
  // The explicit length 2 makes the zero byte part of the set; a plain literal would end before
  // it.
  EXPECT_EQ(BarCodeColumns("5", 1, 127).find_first_not_of(std::string("\x7f\0", 2)), std::string::npos)
      << "bar columns carry the bar byte, space columns 0";
}

// Runs one PrintBarCode on a fake station and returns the first job's bytes. The type goes in
// twice, as the two leading digits of system.text[8] and as the argument of SetUpPrinter, and both
// must agree. The job is finished before its bytes are read.
std::string PrintedBy(int type, std::string_view text, int left_margin, int height) {
  FakeStation station;
  char codes[16];
  std::snprintf(codes, sizeof codes, "%02d0000000000", type);
  station.context.system.text[8] = codes;
  SetUpPrinter(station.context, type);
  platform::PrintJob job(station.printer);
  PrintBarCode(station.context, job, text, left_margin, height);
  job.Finish();
  return station.printer.jobs.at(0);
}

// Height is 4 throughout, so the double-strike types 9, 1 and 10 send 8 rows and the others 4.
TEST(PrintBarCode, PrintsColumnGraphicsRowsByTheMethodOfThePrinterType) {
  struct Case {
    int type;
    const char* leading;     // before the first row
    const char* head;        // graphics start and count bytes
    int module_width, bar;
    int rows;
    const char* odd_tail;    // after the image of rows 1, 3, ...
    const char* even_tail;   // after the image of rows 2, 4, ...
  } cases[] = {
      // Double-strike: each row twice, the first time ended by a bare CR.
      {9, "", "ESC K {130} {0}", 1, 255, 8, "{13} ESC 2", "ESC 1 {13} {10} ESC 2"},
      {1, "", "ESC K {130} {0}", 1, 255, 8, "{13} ESC 2", "ESC 1 {13} {10} ESC 2"},
      {10, "", "ESC K {130} {0}", 1, 255, 8, "{13} ESC 2", "ESC 1 {13} {10} ESC 2"},
      // Counted column graphics struck once.
      {8, "ESC n1", "ESC K {160} {0}", 2, 255, 4, "ESC 1 {13} {10} ESC 2", "ESC 1 {13} {10} ESC 2"},
      {2, "", "ESC A {8} ESC 2 ESC K {130} {0}", 1, 255, 4, "ESC 1 {13} {10} ESC 2", "ESC 1 {13} {10} ESC 2"},
      // Plain column graphics, seven needles.
      {3, "", "ESC P", 1, 127, 4, "{14} {2}", "{14} {2}"},
      {4, "", "ESC x,0,$ {3}", 2, 127, 4, "{3} {14} {3} {2}", "{3} {14} {3} {2}"},
      {5, "", "ESC x,0,$ {3}", 1, 127, 4, "{3} {14} {3} {2}", "{3} {14} {3} {2}"},
      // Printers without control texts get the bare image rows.
      {13, "", "", 1, 127, 4, "", ""},
      {0, "", "{130} {0}", 1, 255, 4, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("printer type " + std::to_string(c.type));
    std::string image = BarCodeColumns(kTestText, c.module_width, static_cast<char>(c.bar));
    std::string want = DeviceBytes(c.leading);
    for (int row = 1; row <= c.rows; ++row)
      want += std::string(20, ' ') + DeviceBytes(c.head) + image + DeviceBytes(row % 2 ? c.odd_tail : c.even_tail);
    EXPECT_EQ(PrintedBy(c.type, kTestText, 20, 4), want);
  }
}

TEST(PrintBarCode, RasterPrintersGetThirtyRowsOfPackedBits) {
  for (int type : {7, 11}) {
    SCOPED_TRACE("printer type " + std::to_string(type));
    std::string printed = PrintedBy(type, kTestText, 20, 4);
    // 160 columns make 20 bytes; the start and stop characters at either
    // end are the columns 1000 1011 1011 1010.
    const std::string head = std::string(20, ' ') + DeviceBytes("ESC *t75R ESC *r1A ESC *b20W");
    // Sixteen columns at width 2 fill exactly two bytes: 1000 1011 is 8B and 1011 1010 is BA. The
    // stop character therefore starts on a byte boundary, at byte 18 of 20.
    const std::string ends = "\x8b\xba";
    ASSERT_EQ(printed.size(), 30 * (head.size() + 20) + DeviceBytes("ESC *rB {13} {10}").size());
    for (int row = 0; row < 30; ++row) {
      SCOPED_TRACE("row " + std::to_string(row + 1));
      std::string got = printed.substr(row * (head.size() + 20), head.size() + 20);
      EXPECT_EQ(got.substr(0, head.size()), head);
      EXPECT_EQ(got.substr(head.size(), 2), ends);
      EXPECT_EQ(got.substr(head.size() + 18, 2), ends);
    }
    EXPECT_EQ(printed.substr(printed.size() - 6), DeviceBytes("ESC *rB {13} {10}"));
    EXPECT_EQ(PrintedBy(type, kTestText, 20, 9), printed) << "the height does not apply";
  }
}

// With height 1 a double-strike printer still sends two rows, each with the count 26 for two
// characters of 13 columns.
TEST(PrintBarCode, AnEmptyTextPrintsStartAndStopOnly) {
  std::string image = BarCodeColumns("", 1, kBar255);
  ASSERT_EQ(image.size(), 26u);
  EXPECT_EQ(PrintedBy(9, "", 0, 1), DeviceBytes("ESC K {26} {0}") + image + DeviceBytes("{13} ESC 2 ESC K {26} {0}") + image +
                                        DeviceBytes("ESC 1 {13} {10} ESC 2"));
}

}  // namespace
}  // namespace qor
