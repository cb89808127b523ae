#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace qor::platform {
namespace {

TEST(Cp437, ShowsThePcGlyphs) {
  struct Case {
    std::uint8_t byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x07, U'•'}, {0x08, U'◘'}, {0x1B, U'←'}, {0x20, U' '}, {0x41, U'A'},
      {0x7E, U'~'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x82, U'é'}, {0x9E, U'₧'}, {0xB0, U'░'}, {0xB3, U'│'},
      {0xBA, U'║'}, {0xC4, U'─'}, {0xC9, U'╔'}, {0xCD, U'═'}, {0xDA, U'┌'}, {0xDB, U'█'}, {0xE1, U'ß'},
      {0xE6, U'µ'}, {0xF9, U'∙'}, {0xFA, U'·'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  // The cast to int makes a failure print the byte's number; a std::uint8_t would be streamed as a
  // character.
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << "byte " << int(c.byte);
}

TEST(Cp437, WritesGlyphsAsUtf8OfOneTwoAndThreeBytes) {
  EXPECT_EQ(Cp437ToUtf8(0x41), "A");
  EXPECT_EQ(Cp437ToUtf8(0x82), "\xC3\xA9");      // é
  EXPECT_EQ(Cp437ToUtf8(0xC9), "\xE2\x95\x94");  // ╔
  EXPECT_EQ(Cp437ToUtf8(0x00), " ");
  // Six bytes become nine: 0x90 takes two in UTF-8, and 0x1B takes three as a left arrow instead
  // of passing through as an escape.
  EXPECT_EQ(Cp437TextToUtf8("CAF\x90 \x1b"), "CAF\xC3\x89 \xE2\x86\x90");
}

TEST(Cp437, EveryGlyphLeadsBackToItsByte) {
  std::set<char32_t> glyphs;
  // Starts at 1 because byte 0 shares the space glyph with 0x20. The counter is an int, as a
  // std::uint8_t could never reach 256.
  for (int byte = 1; byte < 256; ++byte) {
    char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(glyphs.insert(glyph).second) << "byte " << byte << " repeats a glyph";
    EXPECT_EQ(UnicodeToCp437(glyph), byte) << "byte " << byte;
  }
}

// Cells are drawn as these glyphs, so no byte of data on the screen ever
// reaches the terminal as a control code.
TEST(Cp437, NoByteIsDrawnAsAControlCode) {
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    // The upper range is DEL and the C1 controls; U+00A0, the glyph of 0xFF, lies just above it.
    EXPECT_TRUE(glyph >= 0x20 && !(glyph >= 0x7F && glyph <= 0x9F)) << "byte " << byte;
  }
}

TEST(Cp437, FindsBytesForLookAlikesAndNothingForForeignCharacters) {
  // The table above draws 0xE1 as ß, so two characters lead to this one byte.
  EXPECT_EQ(UnicodeToCp437(U'β'), 0xE1);
  EXPECT_EQ(UnicodeToCp437(U'μ'), 0xE6);
  EXPECT_EQ(UnicodeToCp437(U'€'), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(U'ő'), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(U'\0'), std::nullopt);
}

TEST(Cp437, AsciiStandInsKeepFramesReadable) {
  struct Case {
    std::uint8_t byte;
    char shown;
  };
  const Case cases[] = {
      {0x00, ' '}, {0x41, 'A'}, {0x7E, '~'}, {0xC4, '-'}, {0xCD, '='}, {0xB3, '|'}, {0xBA, '|'},
      {0xC9, '+'}, {0xBB, '+'}, {0xDA, '+'}, {0xD9, '+'}, {0xC5, '+'}, {0xCE, '+'}, {0xB5, '+'},
      {0xDB, '?'}, {0xB0, '?'}, {0x82, '?'}, {0x07, '?'}, {0x7F, '?'}, {0xFF, '?'},
      // The smiling faces mark what cannot be edited: a mark, not a
      // character the terminal lacks.
      {0x01, '*'}, {0x02, '*'},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToAscii(c.byte), c.shown) << "byte " << int(c.byte);
  for (int byte = 0; byte < 256; ++byte) {
    char shown = Cp437ToAscii(static_cast<std::uint8_t>(byte));
    // Holds for bytes the table leaves out too: one printable ASCII character each.
    EXPECT_TRUE(shown >= 0x20 && shown < 0x7F) << "byte " << byte;
  }
}

}  // namespace
}  // namespace qor::platform
