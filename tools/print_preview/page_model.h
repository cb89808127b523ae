#pragma once
// What a print job puts on paper, page by page: characters in their cells
// and blocks of bit-image graphics, in points (1/72 inch) from the top
// left corner of the page. Both the PDF and the test images are drawn
// from it.

#include <cstddef>
#include <string_view>
#include <vector>

namespace qor::preview {

inline constexpr double kPointsPerInch = 72;
inline constexpr double kPointsPerMillimetre = kPointsPerInch / 25.4;
inline constexpr double kLetterWidth = 8.5 * kPointsPerInch;
inline constexpr double kLetterLength = 11 * kPointsPerInch;

struct Glyph {
  double x = 0, y = 0;        // top left of the character's cell
  double width = 0;           // the cell: 72 / characters per inch, doubled when elongated
  double height = 0;          // the cell: the line spacing it was printed at
  double size = 0;            // font size in points
  unsigned char byte = ' ';   // CP437
  bool bold = false;
  bool underline = false;
};

// A block of graphics dots: one raster graphic, or one band of column
// graphics. Drawn as a 1-bit image at its true size, each dot a
// dot_width x dot_height rectangle. Rows are packed bits, the first dot in
// the high bit of the first byte; a row shorter than width is white in the
// rest.
struct Bitmap {
  double x = 0, y = 0;  // top left of the first dot
  double dot_width = 0, dot_height = 0;
  std::size_t width = 0;  // dots per row
  std::vector<std::vector<unsigned char>> rows;
  bool any_black = false;

  bool Dot(std::size_t row, std::size_t column) const;
  void Set(std::size_t row, std::size_t column);  // grows the rows as needed
  void AppendRow(std::string_view bits, std::size_t dots);  // the first dots of the bytes
  double Right() const { return x + static_cast<double>(width) * dot_width; }
  double Bottom() const { return y + static_cast<double>(rows.size()) * dot_height; }
};

struct Page {
  double width = 0, height = 0;
  std::vector<Glyph> glyphs;  // blanks only where underlined
  std::vector<Bitmap> images;
  bool Blank() const;  // no character and no black dot
};

// A sheet of paper of an office printer, and the band along each of its
// edges that no printer puts ink on.
struct Sheet {
  double width = 0, height = 0;
};
inline constexpr Sheet kLetterSheet{kLetterWidth, kLetterLength};
inline constexpr Sheet kA4Sheet{210 * kPointsPerMillimetre, 297 * kPointsPerMillimetre};
inline constexpr double kUnprintableEdge = 5 * kPointsPerMillimetre;

// Where the station's printer can print on its own paper: from the left
// end of its carriage, as wide as its lines can be, from the top of the
// form to its end.
struct Frame {
  double left = 0, width = 0;
};

// The page of the station's printer laid on the sheet: what lies beyond
// the frame is cut, as the printer cuts it; the frame is scaled down,
// never up, until it fits inside the sheet's printable area, centred
// across it and at its top, the same way on every page of a job.
Page PlacedOnSheet(const Page& page, Frame frame, Sheet sheet);

}  // namespace qor::preview
