#pragma once
// The PC character set (code page 437) in the forms a Linux terminal or a
// preview can show: the Unicode character the PC draws for each byte, and a
// plain ASCII stand-in for terminals that cannot show Unicode.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qor::platform {

// The glyph the PC shows for the byte. The control range has glyphs too
// (smileys, arrows), except byte 0, which the PC shows blank: a space.
char32_t Cp437ToUnicode(std::uint8_t byte);

// The same glyph written as UTF-8.
std::string Cp437ToUtf8(std::uint8_t byte);
// A text of the PC character set in UTF-8, byte by byte as above.
std::string Cp437TextToUtf8(std::string_view text);

// The byte whose glyph is the character, if the PC character set has it.
std::optional<std::uint8_t> UnicodeToCp437(char32_t character);

// What to draw where the terminal's codeset is not UTF-8: printable ASCII
// as itself, single box lines as + - |, double lines as + = |, the smiling
// faces (the mark of cells that cannot be edited) as *, blank for byte 0
// and '?' for the rest.
char Cp437ToAscii(std::uint8_t byte);

}  // namespace qor::platform
