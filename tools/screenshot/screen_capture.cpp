#include "tools/screenshot/screen_capture.h"

#include <cstdint>
#include <optional>

#include "platform/cp437.h"

namespace qor::screenshot {

namespace {

// ANSI colour n (red 1, blue 4) to PC colour (blue 1, red 4), and back:
// the swap is its own inverse.
int PcColour(int ansi) {
  static constexpr int kColours[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kColours[ansi & 7] | (ansi & 8);
}

// The graphic rendition in force, as the SGR escapes set it.
struct Rendition {
  int foreground = -1;  // ANSI 0-15, -1 the default
  int background = -1;  // ANSI 0-15, -1 the default
  bool bold = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;

  void Apply(const std::vector<int>& parameters);
  std::uint8_t Attribute() const;
};

void Rendition::Apply(const std::vector<int>& parameters) {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const int p = parameters[i];
    // 38;5;n and 48;5;n name a colour of the 256; only 0 to 15 are PC colours.
    if ((p == 38 || p == 48) && i + 2 < parameters.size() && parameters[i + 1] == 5) {
      (p == 38 ? foreground : background) = parameters[i + 2] & 15;
      i += 2;
    } else if (p == 0) {
      *this = Rendition{};
    } else if (p == 1) {
      bold = true;
    } else if (p == 4) {
      underline = true;
    } else if (p == 5) {
      blink = true;
    } else if (p == 7) {
      reverse = true;
    } else if (p == 22) {
      bold = false;
    } else if (p == 24) {
      underline = false;
    } else if (p == 25) {
      blink = false;
    } else if (p == 27) {
      reverse = false;
    } else if (p >= 30 && p <= 37) {
      foreground = p - 30;
    } else if (p == 39) {
      foreground = -1;
    } else if (p >= 40 && p <= 47) {
      background = p - 40;
    } else if (p == 49) {
      background = -1;
    } else if (p >= 90 && p <= 97) {
      foreground = p - 90 + 8;
    } else if (p >= 100 && p <= 107) {
      background = p - 100 + 8;
    }
  }
}

std::uint8_t Rendition::Attribute() const {
  int pc_foreground = foreground < 0 ? 7 : PcColour(foreground);
  int pc_background = background < 0 ? 0 : PcColour(background) & 7;
  // The monochrome adapter's looks: reverse is black on white, underline
  // is blue on black.
  if (reverse) {
    pc_foreground = 0;
    pc_background = 7;
  } else if (underline) {
    pc_foreground = 1;
  }
  if (bold) pc_foreground |= 8;
  return static_cast<std::uint8_t>(pc_foreground | pc_background << 4 | (blink ? 0x80 : 0));
}

// The next UTF-8 character of the text from `at` on; a broken sequence
// gives U+FFFD for its first byte.
char32_t NextCharacter(const std::string& text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at++);
  int more = first < 0x80 ? 0 : (first >> 5) == 6 ? 1 : (first >> 4) == 14 ? 2 : (first >> 3) == 30 ? 3 : -1;
  if (more < 0) return U'\uFFFD';
  char32_t c = more == 0 ? first : first & (0x3F >> more);
  for (int i = 0; i < more; ++i) {
    if (at >= text.size() || (byte(at) & 0xC0) != 0x80) return U'\uFFFD';
    c = c << 6 | (byte(at++) & 0x3F);
  }
  return c;
}

// The parameters of the SGR escape at `at` (ESC [ ... m), which is passed;
// nothing when the escape there is another one (it is passed all the same).
std::optional<std::vector<int>> SgrAt(const std::string& text, std::size_t& at) {
  std::size_t end = at + 2;
  while (end < text.size() && (text[end] == ';' || (text[end] >= '0' && text[end] <= '9'))) ++end;
  if (end >= text.size()) {
    at = text.size();
    return std::nullopt;
  }
  const bool sgr = text[end] == 'm';
  std::vector<int> parameters{0};
  for (std::size_t i = at + 2; i < end; ++i) {
    if (text[i] == ';') {
      parameters.push_back(0);
    } else {
      parameters.back() = parameters.back() * 10 + (text[i] - '0');
    }
  }
  at = end + 1;
  if (!sgr) return std::nullopt;
  return parameters;
}

}  // namespace

platform::CellBuffer ParseCapture(const std::vector<std::string>& rows, Cursor cursor) {
  platform::CellBuffer cells;
  Rendition rendition;
  for (int row = 1; row <= platform::kRows && row <= static_cast<int>(rows.size()); ++row) {
    const std::string& text = rows[static_cast<std::size_t>(row - 1)];
    int column = 1;
    for (std::size_t at = 0; at < text.size();) {
      if (text[at] == '\033' && at + 1 < text.size() && text[at + 1] == '[') {
        if (auto parameters = SgrAt(text, at)) rendition.Apply(*parameters);
        continue;
      }
      const char32_t character = NextCharacter(text, at);
      if (!platform::CellBuffer::Contains(row, column)) continue;
      platform::Cell& cell = cells.At(row, column++);
      cell.character = character == U' ' ? ' ' : platform::UnicodeToCp437(character).value_or('?');
      cell.attribute = rendition.Attribute();
    }
  }
  cells.cursor_row = cursor.row;
  cells.cursor_column = cursor.column;
  cells.cursor_visible = cursor.visible;
  return cells;
}

}  // namespace qor::screenshot
