#pragma once
// What a print job puts on paper, page by page: characters in their cells
// and black marks of bit-image graphics, in points (1/72 inch) from the
// top left corner of the page. Both the PDF and the test images are drawn
// from it.

#include <vector>

namespace qor::preview {

inline constexpr double kPointsPerInch = 72;
inline constexpr double kLetterWidth = 8.5 * kPointsPerInch;
inline constexpr double kLetterLength = 11 * kPointsPerInch;

struct Glyph {
  double x = 0, y = 0;        // top left of the character's cell
  double width = 0;           // the cell: 72 / characters per inch, doubled when elongated
  double size = 0;            // font size in points
  unsigned char byte = ' ';   // CP437
  bool bold = false;
  bool underline = false;
};

// One filled rectangle: a run of graphics dots.
struct Mark {
  double x = 0, y = 0, width = 0, height = 0;
};

struct Page {
  double width = 0, height = 0;
  std::vector<Glyph> glyphs;  // blanks only where underlined
  std::vector<Mark> marks;
  bool Blank() const { return glyphs.empty() && marks.empty(); }
};

}  // namespace qor::preview
