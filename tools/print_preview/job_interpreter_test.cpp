/*
 * Feeds short print jobs to InterpretPrintJob and checks the pages that come back: the position,
 * width and style of each glyph, the dots of each image, and where one page ends and the next
 * starts. Jobs are built either from the control texts that SetUpPrinter puts into a fake station,
 * or from raw commands spelled through DeviceBytes, so both the texts and the interpreter's
 * reading of them are exercised. The expected geometry is in points, 72 to the inch, with y
 * counted down from the first line of the page. Many tests walk a table of cases, where
 * SCOPED_TRACE names the failing row, and ASSERT stops a test before it indexes into glyphs or
 * pages that are not there.
 */
#include "tools/print_preview/job_interpreter.h"

#include <gtest/gtest.h>

#include <sstream>

#include "context/fake_station.h"
#include "devices/device_bytes_for_tests.h"
#include "devices/printer_types.h"

namespace qor::preview {
namespace {

constexpr double kLeft = 18;  // where column 1 starts
// Widths of one character in points: 72 divided by the characters per inch, so 10 per inch gives
// 7.2 and 12 per inch gives 6. The two condensed widths, about 4.196 and 4.322, lie further apart
// than the tolerance of 0.01, so a printer that used the other one's pitch would fail.
constexpr double kPica = 7.2, kElite = 6, kEpsonCondensed = 72 / 17.16, kPclCondensed = 72 / 16.66;

// Goes through the same set-up as a station would, so the tests send the texts the program holds
// for this type and not a second copy kept here. The values are returned by value because the
// station ends with the call.
PrinterValues TextsOf(int type) {
  FakeStation station;
  SetUpPrinter(station.context, type);
  return station.context.printer;
}

// The printed characters of all pages, in the order they were printed.
std::string PrintedText(const std::vector<Page>& pages) {
  std::string text;
  for (const Page& page : pages)
    for (const Glyph& glyph : page.glyphs) text += static_cast<char>(glyph.byte);
  return text;
}

// Each control text is followed by a letter that shows its effect. Type 13 expects pica and no
// styles throughout, whatever is asked for.
TEST(InterpretPrintJob, HonoursThePitchesAndStylesOfEveryPrinterType) {
  struct Case {
    int type;
    // Widths in points of a character printed after the elite and the condensed text; where a type
    // shows pica here, the text changes nothing in the pitch.
    double elite, condensed;
    double elongated;  // how much wider elongated characters are
    bool styles;       // bold and underline
  } cases[] = {
      {1, kElite, kEpsonCondensed, 2, true},          {2, kEpsonCondensed, kEpsonCondensed, 2, true},
      {3, kPica, kPica, 2, true},                     {4, kElite, 72 / 16.67, 2, true},
      {5, kElite, kElite, 2, true},                   {6, kPica, kPica, 2, true},
      {7, kElite, kPclCondensed, 1, true},            {8, kElite, kEpsonCondensed, 2, true},
      {9, kElite, kEpsonCondensed, 2, true},          {10, kElite, kElite, 2, true},
      {11, kPclCondensed, kPclCondensed, 1, true},    {13, kPica, kPica, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("printer type " + std::to_string(c.type));
    PrinterValues p = TextsOf(c.type);
    // N after elite_end must be back at pica, and the second P shows that the pica text also ends
    // condensed. For the styles, the capital stands between the on and off texts and the small
    // letter after them, so a style that is not switched off shows on the small letter.
    std::string job = p.pica + "P" + p.elite + "E" + p.elite_end + "N" + p.condensed + "C" + p.pica + "P" +
                      p.bold_on + "B" + p.bold_off + "b" + p.underline_on + "U" + p.underline_off + "u" +
                      p.elongated_on + "W" + p.elongated_off + "w";
    std::vector<Page> pages = InterpretPrintJob(job, c.type);
    ASSERT_EQ(pages.size(), 1u);
    // Also guards the indexes below: exactly eleven characters match the eleven entries of widths.
    ASSERT_EQ(PrintedText(pages), "PENCPBbUuWw") << "no control byte may print";
    const std::vector<Glyph>& g = pages[0].glyphs;
    const double widths[] = {kPica, c.elite, kPica, c.condensed, kPica, kPica, kPica,
                             kPica, kPica, kPica * c.elongated, kPica};
    double x = kLeft;
    for (std::size_t i = 0; i < g.size(); ++i) {
      SCOPED_TRACE(std::string("character ") + static_cast<char>(g[i].byte));
      EXPECT_NEAR(g[i].width, widths[i], 0.01);
      EXPECT_NEAR(g[i].x, x, 0.01) << "control texts take no room";
      EXPECT_EQ(g[i].y, 0);
      // Adds the width the glyph really has, not the expected one, so a wrong width is reported at
      // its own letter and does not shift every position after it.
      x += g[i].width;
    }
    // Indexes follow the text PENCPBbUuWw: 5 is B, 6 is b, 7 is U and 8 is u.
    EXPECT_EQ(g[5].bold, c.styles);
    EXPECT_FALSE(g[6].bold);
    EXPECT_EQ(g[7].underline, c.styles);
    EXPECT_FALSE(g[8].underline);
  }
}

// The test page's lines of elongated print, each pitch with elongation
// switched on after it: double width wherever the printer has it, at the
// pitch the control texts select. The laser printers have no double width,
// and the LaserJet's elite is its condensed font.
TEST(InterpretPrintJob, ElongatesEachPitchAsThePrinterDoes) {
  struct Case {
    int type;
    double pica, elite, condensed;  // widths of the elongated characters
  } cases[] = {
      {1, 2 * kPica, 2 * kElite, 2 * kEpsonCondensed},  {2, 2 * kPica, 2 * kEpsonCondensed, 2 * kEpsonCondensed},
      {3, 2 * kPica, 2 * kPica, 2 * kPica},              {4, 2 * kPica, 2 * kElite, 2 * 72 / 16.67},
      {5, 2 * kPica, 2 * kElite, 2 * kElite},            {6, 2 * kPica, 2 * kPica, 2 * kPica},
      {7, kPica, kElite, kPclCondensed},                 {8, 2 * kPica, 2 * kElite, 2 * kEpsonCondensed},
      {9, 2 * kPica, 2 * kElite, 2 * kEpsonCondensed},   {10, 2 * kPica, 2 * kElite, 2 * kElite},
      {11, kPica, kPclCondensed, kPclCondensed},         {13, kPica, kPica, kPica},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("printer type " + std::to_string(c.type));
    PrinterValues p = TextsOf(c.type);
    // Four lines of two characters. Elongation is switched on again after every pitch text and
    // switched off just before NN, so the last line must be back at single pica width.
    std::string job = p.pica + p.elongated_on + "PP\r\n" + p.elite + p.elongated_on + "EE" + p.elite_end + "\r\n" +
                      p.condensed + p.elongated_on + "CC" + p.pica + "\r\n" + p.elongated_off + "NN\r\n";
    std::vector<Page> pages = InterpretPrintJob(job, c.type);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(PrintedText(pages), "PPEECCNN");
    const std::vector<Glyph>& g = pages[0].glyphs;
    // One width per line; the last is plain pica for every type, because elongation is off by
    // then.
    const double widths[] = {c.pica, c.elite, c.condensed, kPica};
    for (std::size_t line = 0; line < 4; ++line) {
      SCOPED_TRACE("line " + std::to_string(line + 1));
      // Line n, counted from 0, holds glyphs 2n and 2n+1. For type 1 the condensed line is glyphs
      // 4 and 5: each is 2 * 72 / 17.16 = 8.39 wide, so the second starts at 18 + 8.39 = 26.39,
      // which also proves that the line began at column 1 again.
      EXPECT_NEAR(g[2 * line].width, widths[line], 0.01);
      EXPECT_NEAR(g[2 * line + 1].x, kLeft + widths[line], 0.01);
    }
  }
}

TEST(InterpretPrintJob, MovesDownByTheLineSpacingAndStartsPagesAtFormFeedsAndFormEnds) {
  const std::string lines22 = [] {
    std::string lines;
    // 23 lines for a form of 22: the first 22 fill the page, 22 * 12 = 264 points, and the last L
    // must land at the top of the second page.
    for (int i = 0; i < 23; ++i) lines += "L\r\n";
    return lines;
  }();
  // The distances are the commands' units turned into points: 36/216 inch is 12, 8 lines per inch
  // is 72 / 8 = 9, and a motion index of 4/48 inch is 6. 66 line feeds of 12 points use up the 792
  // of a full form, so B opens page two and page one stays without glyphs. A form feed, like a
  // bare line feed, keeps the column, which is why B after two form feeds is one character to the
  // right.
  struct Case {
    const char* name;
    int type;
    std::string job;
    std::size_t pages;
    double first_page_height;
    std::size_t glyphs_on_first_page;
    double last_y;  // of the last character, on the last page
    // Column 1 unless the case says otherwise; the cases that set it move down without a carriage
    // return.
    double last_x = kLeft;
  } cases[] = {
      {"line end", 9, "A\r\nB", 1, 792, 2, 12},
      {"bare line feed keeps the column", 9, "A\nB", 1, 792, 2, 12, kLeft + kPica},
      {"7/72 inch", 9, DeviceBytes("ESC 1") + "A\r\nB", 1, 792, 2, 7},
      {"n/72 inch", 2, DeviceBytes("ESC A {8}") + "A\r\nB", 1, 792, 2, 8},
      {"n/216 inch", 1, DeviceBytes("ESC 3 {36}") + "A\r\nB", 1, 792, 2, 12},
      {"1/8 inch", 9, DeviceBytes("ESC 0") + "A\r\nB", 1, 792, 2, 9},
      {"back to 1/6 inch", 9, DeviceBytes("ESC 1 ESC 2") + "A\r\nB", 1, 792, 2, 12},
      {"lines per inch", 11, DeviceBytes("ESC &l8D") + "A\r\nB", 1, 792, 2, 9},
      {"vertical motion index", 7, DeviceBytes("ESC &l4C") + "A\r\nB", 1, 792, 2, 6},
      {"form feed and line end", 9, "A\f\r\nB", 2, 792, 1, 12},
      {"no empty page after the last form feed", 9, "A\f\r\n", 1, 792, 1, 0},
      {"empty pages between form feeds stay", 11, "A\f\fB", 3, 792, 1, 0, kLeft + kPica},
      {"a full form goes on to the next", 13, std::string(66, '\n') + "B", 2, 792, 0, 0},
      {"IBM form length", 9, DeviceBytes("ESC C {22}") + lines22, 2, 264, 22, 0},
      {"Okidata form length", 3, DeviceBytes("ESC 2 {22}") + lines22, 2, 264, 22, 0},
      {"Dataproducts form length", 4, DeviceBytes("ESC L,176,175,$") + lines22, 2, 264, 22, 0},
      {"PCL form length", 11, DeviceBytes("ESC &l22P") + lines22, 2, 264, 22, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Page> pages = InterpretPrintJob(c.job, c.type);
    ASSERT_EQ(pages.size(), c.pages);
    EXPECT_EQ(pages[0].height, c.first_page_height);
    EXPECT_EQ(pages[0].glyphs.size(), c.glyphs_on_first_page);
    // back() on an empty vector is undefined, so the test stops here if the last page has no
    // characters. In the case that ends with a form feed the last page is the first one, and its
    // last glyph is the A.
    ASSERT_FALSE(pages.back().glyphs.empty());
    EXPECT_NEAR(pages.back().glyphs.back().y, c.last_y, 0.01);
    EXPECT_NEAR(pages.back().glyphs.back().x, c.last_x, 0.01);
  }
}

// An image's dots as rows of "#" (black) and "." (white).
std::vector<std::string> Picture(const Bitmap& image) {
  std::vector<std::string> rows;
  for (std::size_t row = 0; row < image.rows.size(); ++row) {
    // A new row starts empty and grows by one character per dot, so comparing the rows checks the
    // height and the width of the image as well as its dots.
    rows.emplace_back();
    for (std::size_t column = 0; column < image.width; ++column) rows.back() += image.Dot(row, column) ? '#' : '.';
  }
  return rows;
}

TEST(InterpretPrintJob, DrawsEachGraphicsBandAndRasterBlockAsOneImageAtItsTrueSize) {
  // The side of one raster dot at 75 per inch, 0.96 point. The needle graphics below are 60
  // columns per inch, 1.2 points wide, with dots 1 point high.
  const double dot = 72.0 / 75;
  std::string margin_rows;  // as bar codes are sent: margin blanks before every row
  // Each of the 30 rows has four blanks before it, yet all must stack at the same x, 18 + 4 * 7.2
  // = 46.8; blanks that added up from row to row would give a staircase of images.
  for (int row = 0; row < 30; ++row) margin_rows += "    " + DeviceBytes("ESC *t75R ESC *r1A ESC *b1W {255}");
  struct Image {
    double x, y, dot_width, dot_height;
    std::vector<std::string> dots;
  };
  // Bits read as dots: 129 is 10000001, so with the high bit on top its column is black in the
  // first and the last of eight rows, while the Okidata value 1 blackens only the top one of
  // seven. The raster bytes 240 and 15 give four black, eight white and four black dots. At the
  // paper's edge the row starts at 18 + 79 * 7.2 = 586.8; 26 dots end at 611.76, and a 27th would
  // pass the 612 points of a sheet 8.5 inches wide.
  struct Case {
    const char* name;
    int type;
    std::string job;
    std::vector<Image> images;
    double next_x, next_y;  // where the "X" after the graphics lands
  } cases[] = {
      {"ESC K columns, 60 per inch, high bit on top", 9, DeviceBytes("ESC K {3} {0} {255} {0} {129} X"),
       {{kLeft, 0, 1.2, 1, {"#.#", "#..", "#..", "#..", "#..", "#..", "#..", "#.#"}}}, kLeft + 3.6, 0},
      {"white columns keep their room", 8, DeviceBytes("ESC K {4} {0} {0} {255} {255} {0} X"),
       {{kLeft, 0, 1.2, 1, std::vector<std::string>(8, ".##.")}}, kLeft + 4.8, 0},
      {"Okidata rows of seven needles, lowest bit on top", 3, DeviceBytes("ESC P {127} {127} {0} {1} {14} {2} X"),
       {{kLeft, 0, 1.2, 1, {"##.#", "##..", "##..", "##..", "##..", "##..", "##.."}}}, kLeft, 7},
      {"Dataproducts rows framed by {3}, one band each", 4,
       DeviceBytes("ESC x,0,$ {3} {127} {0} {127} {3} {14} {3} {1} {3} {2} X"),
       {{kLeft, 0, 1.2, 1, std::vector<std::string>(7, "#.#")}, {kLeft, 7, 1.2, 1, {"#", ".", ".", ".", ".", ".", "."}}},
       kLeft + 1.2, 7},
      {"PCL raster rows from the cursor", 11,
       "A" + DeviceBytes("ESC *t75R ESC *r1A ESC *b2W {240} {15} ESC *b2W {240} {15} ESC *rB X"),
       {{kLeft + kPica, 0, dot, dot, {"####........####", "####........####"}}}, kLeft + kPica, 2 * dot},
      {"PCL rows that differ are one image", 11,
       DeviceBytes("ESC *r0A ESC *b2W {240} {15} ESC *b2W {0} {15} ESC *b2W {170} {85} ESC *rB X"),
       {{kLeft, 0, dot, dot, {"####........####", "............####", "#.#.#.#..#.#.#.#"}}}, kLeft, 3 * dot},
      {"PCL rows after margin blanks stack up", 7, margin_rows + DeviceBytes("ESC *rB {13} {10} X"),
       {{kLeft + 4 * kPica, 0, dot, dot, std::vector<std::string>(30, "########")}}, kLeft, 30 * dot + 12},
      {"PCL rows are cut at the edge of the paper", 11,
       std::string(79, ' ') + DeviceBytes("ESC *t75R ESC *r1A ESC *b4W {255} {255} {255} {255} ESC *rB X"),
       {{kLeft + 79 * kPica, 0, dot, dot, {std::string(26, '#')}}}, kLeft + 79 * kPica, dot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Page> pages = InterpretPrintJob(c.job, c.type);
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<Bitmap>& images = pages[0].images;
    // One image too many means that a band or block was split, one too few that two were joined;
    // the count must match before the loop indexes both lists.
    ASSERT_EQ(images.size(), c.images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
      SCOPED_TRACE("image " + std::to_string(i));
      EXPECT_NEAR(images[i].x, c.images[i].x, 0.01);
      EXPECT_NEAR(images[i].y, c.images[i].y, 0.01);
      EXPECT_NEAR(images[i].dot_width, c.images[i].dot_width, 0.001);
      EXPECT_NEAR(images[i].dot_height, c.images[i].dot_height, 0.001);
      EXPECT_EQ(Picture(images[i]), c.images[i].dots);
    }
    ASSERT_EQ(PrintedText(pages).back(), 'X');
    EXPECT_NEAR(pages[0].glyphs.back().x, c.next_x, 0.01);
    EXPECT_NEAR(pages[0].glyphs.back().y, c.next_y, 0.01);
  }
}

TEST(InterpretPrintJob, SkipsWhatItDoesNotKnowAndSurvivesCutOffCommands) {
  // The first job gives its length, 7, because a plain C string would end at the zero byte.
  // Skipping must take exactly the command's own bytes: of ESC (s3W the three data bytes xyz
  // vanish and B prints. A count larger than the rest of the job, or than a number can hold,
  // swallows what follows up to the end, so D never prints.
  struct Case {
    const char* name;
    int type;
    std::string job;
    std::string text;
  } cases[] = {
      {"unknown control bytes", 9, std::string("A\0\x07\x7f\x1b" "zB", 7), "AB"},
      {"unknown escape of the Okidata", 3, DeviceBytes("A ESC q B"), "AB"},
      {"unknown Dataproducts command with values", 5, DeviceBytes("A ESC q,1,2,$ B"), "AB"},
      {"unknown PCL command and its data", 7, DeviceBytes("A ESC (s3W xyz B ESC &k2G ESC Y C"), "ABC"},
      {"a printer without commands skips ESC", 13, DeviceBytes("A ESC B"), "AB"},
      {"graphics count past the end", 9, DeviceBytes("C ESC K {200} {0} {255}"), "C"},
      {"escape at the end", 1, DeviceBytes("C ESC"), "C"},
      {"PCL command cut off", 11, DeviceBytes("C ESC *b20"), "C"},
      {"PCL raster data cut off", 11, DeviceBytes("C ESC *b20W {255}"), "C"},
      {"PCL count beyond any number", 11, DeviceBytes("C ESC *b99999999999999999999999W {255} D"), "C"},
      {"PCL data of a count beyond any number", 11, DeviceBytes("C ESC (s99999999999999999999999W xyz"), "C"},
      {"Dataproducts values never ended", 4, DeviceBytes("C ESC L,176"), "C"},
      // Text that runs off the last line of the form during raster rows
      // turns the page; the rows go on on the new one.
      {"raster rows across the end of the form", 11,
       std::string(65, '\n') + DeviceBytes("ESC *r1A ESC *b1W {255}") + std::string(90, 'x') +
           DeviceBytes("ESC *b1W {255} ESC *b1W {255} ESC *rB") + "C",
       std::string(90, 'x') + "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Page> pages = InterpretPrintJob(c.job, c.type);
    // Only the text is compared, not the number of pages, since the raster case runs on to a
    // second page.
    EXPECT_EQ(PrintedText(pages), c.text);
  }
  EXPECT_EQ(InterpretPrintJob("", 9).size(), 1u) << "an empty job is one empty page";
}

TEST(InterpretPrintJob, WrapsAtTheEndOfTheCarriage) {
  struct Case {
    int type;
    std::size_t columns;  // what fits on one line at pica
  } cases[] = {{9, 80}, {11, 80}, {6, 136}, {10, 136}};
  for (const Case& c : cases) {
    SCOPED_TRACE("printer type " + std::to_string(c.type));
    // One character more than fits, so exactly one must wrap.
    std::vector<Page> pages = InterpretPrintJob(std::string(c.columns + 1, 'x'), c.type);
    const std::vector<Glyph>& g = pages[0].glyphs;
    ASSERT_EQ(g.size(), c.columns + 1);
    // The last character that fits is still on the first line; the one after it starts the next
    // line, 12 points lower at column 1. For 80 columns these are indexes 79 and 80.
    EXPECT_EQ(g[c.columns - 1].y, 0);
    EXPECT_EQ(g[c.columns].y, 12);
    EXPECT_NEAR(g[c.columns].x, kLeft, 0.01);
  }
}

// A printer without control texts gets the wide reports as plain text: a
// line of 121 columns stays one line, as a wide carriage prints it, and
// the paper is as wide as the line.
TEST(InterpretPrintJob, DrawsThePlainTextOfAStandardPrinterLineByLineWhole) {
  const std::string line(121, 'x');
  std::vector<Page> pages = InterpretPrintJob(line + "\r\n" + line + "\r\n", 13);
  ASSERT_EQ(pages.size(), 1u);
  const std::vector<Glyph>& g = pages[0].glyphs;
  ASSERT_EQ(g.size(), 242u);
  for (std::size_t i = 0; i < g.size(); ++i) {
    EXPECT_EQ(g[i].y, i < 121 ? 0 : 12) << "character " << i;
    // i % 121 is the column counted from 0, so glyph 121, the first of the second line, is back at
    // the left edge.
    EXPECT_NEAR(g[i].x, kLeft + static_cast<double>(i % 121) * kPica, 0.01) << "character " << i;
  }
  // The line ends at 18 + 121 * 7.2 = 889.2 points, and the page has to reach at least that far.
  EXPECT_GE(pages[0].width, kLeft + 121 * kPica);
}

// Strikes on one cell, however many, are kept once each: the page holds
// its cells, not the job's length.
TEST(InterpretPrintJob, KeepsEachCharacterOfACellOnceHoweverOftenItIsStruck) {
  // Backspace and carriage return both lead back to the first cell, so every strike of a job hits
  // the same place. Repeats of a character already there add nothing, and of ten different letters
  // only the first four stay, which bounds what one cell can hold.
  struct Case {
    const char* name;
    std::string job;
    std::string cell;  // what the page keeps, in order
  } cases[] = {
      {"one letter struck 100,000 times", [] {
         std::string job;
         for (int i = 0; i < 100000; ++i) job += "A\b\r";
         return job;
       }(), "A"},
      {"a letter and its underscore", "A\b_\bA\b_", "A_"},
      {"a blot of ten letters", "A\bB\bC\bD\bE\bF\bG\bH\bI\bJ", "ABCD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One printer of each of three kinds: escape codes, PCL and plain text, since the limit must
    // not depend on the command language.
    for (int type : {9, 11, 13}) {
      SCOPED_TRACE("printer type " + std::to_string(type));
      std::vector<Page> pages = InterpretPrintJob(c.job, type);
      ASSERT_EQ(pages.size(), 1u);
      EXPECT_EQ(PrintedText(pages), c.cell);
      for (const Glyph& glyph : pages[0].glyphs) EXPECT_NEAR(glyph.x, kLeft, 0.01);
    }
  }
  // Bold over plain on the same cell is another strike; the next cell is another cell.
  FakeStation station;
  SetUpPrinter(station.context, 9);
  const PrinterValues& p = station.context.printer;
  // Three glyphs remain: the plain A, the bold A over it, and the plain A in the cell to the
  // right. Sameness therefore takes in the style and the position, not just the byte.
  EXPECT_EQ(PrintedText(InterpretPrintJob("A\b" + p.bold_on + "A" + p.bold_off + "A", 9)), "AAA");
}

// Whether a blank page counts is known only once something prints after it, so blank pages must be
// held back until then and dropped if the job ends first.
TEST(InterpretPrintJob, KeepsBlankPagesBetweenPagesAndDropsThoseAtTheEnd) {
  std::string job = "first" + std::string(50000, '\f') + "last" + std::string(50000, '\f');
  std::size_t pages = 0;
  std::string text;
  std::istringstream in(job);
  // Uses the stream form and only counts, so the pages are not collected in the test.
  InterpretPrintJob(in, 9, [&](const Page& page) {
    ++pages;
    for (const Glyph& glyph : page.glyphs) text += static_cast<char>(glyph.byte);
  });
  // The page of "first", 49,999 blank pages and the page of "last"; the 50,000 form feeds at the
  // end add none.
  EXPECT_EQ(pages, 50001u);
  EXPECT_EQ(text, "firstlast");
}

}  // namespace
}  // namespace qor::preview
