#include "tools/screenshot/screen_capture.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "tools/screenshot/screen_text.h"

namespace qor::screenshot {
namespace {

platform::CellBuffer Parse(const std::vector<std::string>& rows) { return ParseCapture(rows, {}); }

// Each case: one row of capture, and the attribute of its cell "X".
TEST(ParseCapture, GivesThePcAttributeTheConsoleDrewAsEscapes) {
  struct Case {
    const char* capture;
    std::uint8_t attribute;
  };
  const Case cases[] = {
      {"X", 0x07},                        // default colours: white on black
      {"\033[39m\033[49mX", 0x07},
      {"\033[30m\033[47mX", 0x70},         // black on white
      {"\033[34m\033[40mX", 0x01},         // ANSI blue is PC blue (1)
      {"\033[31mX", 0x04},                 // ANSI red is PC red (4)
      {"\033[33m\033[41mX", 0x46},         // brown on red
      {"\033[97m\033[44mX", 0x1F},         // bright white on blue
      {"\033[93mX", 0x0E},                 // yellow
      {"\033[38;5;12mX", 0x09},            // a 256-colour code of 0 to 15
      {"\033[32;5mX", 0x82},               // blinking green
      {"\033[1;36mX", 0x0B},               // bright as bold, on eight colours
      {"\033[7mX", 0x70},                  // monochrome: reverse
      {"\033[4mX", 0x01},                  // monochrome: underline
      {"\033[1;4mX", 0x09},                // monochrome: bright underline
      {"\033[31m\033[0mX", 0x07},          // reset
      {"\033[1m\033[22mX", 0x07},
      {"\033[31m\033[2JX", 0x04},          // another escape changes nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.capture)));
    const platform::CellBuffer cells = Parse({c.capture});
    EXPECT_EQ(cells.At(1, 1).character, 'X');
    EXPECT_EQ(cells.At(1, 1).attribute, c.attribute);
  }
}

// The console's own mapping, attribute to colour pair, read back through
// the escapes a 16-colour terminal receives for it.
TEST(ParseCapture, UndoesTheConsolesSixteenColourLooks) {
  for (int attribute = 0; attribute < 256; ++attribute) {
    const platform::CellLook look = platform::LookOf(static_cast<std::uint8_t>(attribute), platform::Palette::kSixteenColours);
    if (look.hidden) continue;
    const platform::PairColours pair = platform::ColoursOfPair(look.pair, platform::Palette::kSixteenColours);
    // PC colour to ANSI colour: red and blue change places.
    auto ansi = [](int pc) { return (pc & 8) | (pc & 1) << 2 | (pc & 2) | (pc & 4) >> 2; };
    const std::string capture = "\033[38;5;" + std::to_string(ansi(pair.foreground)) + "m\033[48;5;" +
                                std::to_string(ansi(pair.background)) + "m" + (look.blink ? "\033[5m" : "") + "X";
    EXPECT_EQ(Parse({capture}).At(1, 1).attribute, attribute) << capture.substr(1);
  }
}

TEST(ParseCapture, ReadsGlyphsAndCarriesTheStateFromRowToRow) {
  const platform::CellBuffer cells = Parse({"\033[32m╔═╗ é", "║"});
  EXPECT_EQ(cells.RowText(1).substr(0, 6), "\xC9\xCD\xBB \x82 ");
  EXPECT_EQ(cells.At(2, 1).character, 0xBA);
  EXPECT_EQ(cells.At(2, 1).attribute, 0x02) << "the colour runs on into the next row";
  EXPECT_EQ(cells.At(2, 2).character, ' ');
  EXPECT_EQ(cells.At(2, 2).attribute, 0x07) << "past a row's end: blanks of the default colours";
}

TEST(ParseCapture, KeepsToTheScreen) {
  const platform::CellBuffer cells = Parse({std::string(90, 'A') + "€\xFF", "", "B"});
  EXPECT_EQ(cells.RowText(1), std::string(80, 'A'));
  EXPECT_EQ(cells.At(3, 1).character, 'B');
  EXPECT_EQ(Parse({"€\xFF"}).RowText(1).substr(0, 2), "??") << "no PC glyph, or broken UTF-8";
  EXPECT_EQ(Parse(std::vector<std::string>(30, "Z")).At(25, 1).character, 'Z');
}

TEST(ScreenText, WritesRowsAttributeRunsAndTheCursor) {
  platform::CellBuffer cells = ParseCapture({"\033[30;47m Title\033[39;49m  x", "", "\033[31mé"}, {25, 80, true});
  const std::string text = ScreenText(cells);
  std::string expected = " Title  x\n\né\n" + std::string(22, '\n');
  expected += "-- attributes: hex attribute*cells, row by row\n";
  expected += "70*6 07*74\n07*80\n04 07*79\n";
  for (int row = 4; row <= 25; ++row) expected += "07*80\n";
  expected += "-- cursor: row 25, column 80, shown\n";
  EXPECT_EQ(text, expected);

  cells.cursor_visible = false;
  EXPECT_NE(ScreenText(cells).find("-- cursor: hidden\n"), std::string::npos);
}

TEST(ScreenText, DifferingLinesNameEachLineThatChanged) {
  EXPECT_TRUE(DifferingLines("a\nb\n", "a\nb\n").empty());
  EXPECT_EQ(DifferingLines("a\nb\n", "a\nc\nd\n"),
            (std::vector<std::string>{"line 2: expected \"b\" / shown \"c\"", "line 3: expected \"(none)\" / shown \"d\""}));
}

}  // namespace
}  // namespace qor::screenshot
