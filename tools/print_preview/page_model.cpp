/*
 * Stores graphics dots as packed rows and fits a page onto a sheet of paper. Bitmaps grow dot by
 * dot or by whole rows, and both ways keep the width and the any_black flag current, so the blank
 * test need not look at the dots. Placing cuts each image in the page's own coordinates first,
 * then moves and scales it with the mapping the glyphs get.
 */
#include "tools/print_preview/page_model.h"

#include <algorithm>

namespace qor::preview {

bool Bitmap::Dot(std::size_t row, std::size_t column) const {
  // Dots past the stored rows or bytes read as white, so rows can be kept short. Column 10 is byte
  // 1, shifted right by 5.
  return row < rows.size() && column / 8 < rows[row].size() && ((rows[row][column / 8] >> (7 - column % 8)) & 1);
}

void Bitmap::Set(std::size_t row, std::size_t column) {
  if (rows.size() <= row) rows.resize(row + 1);
  if (rows[row].size() <= column / 8) rows[row].resize(column / 8 + 1);
  rows[row][column / 8] |= static_cast<unsigned char>(0x80 >> (column % 8));
  width = std::max(width, column + 1);
  any_black = true;
}

void Bitmap::AppendRow(std::string_view bits, std::size_t dots) {
  const std::size_t bytes = (dots + 7) / 8;
  std::vector<unsigned char> row(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(std::min(bits.size(), bytes)));
  // For 12 dots, 0xff00 >> 4 leaves 0xf0 in the low byte, keeping the first four dots of byte 1. A
  // row with fewer bytes has no partial byte to mask.
  if (dots % 8 && row.size() == bytes) row.back() &= static_cast<unsigned char>(0xff00 >> (dots % 8));  // cut dots
  while (!row.empty() && row.back() == 0) row.pop_back();  // white needs no room
  if (!row.empty()) any_black = true;
  width = std::max(width, dots);
  rows.push_back(std::move(row));
}

namespace {

// The ink of a glyph may reach a hair past its cell (a bold face's
// overhang): the frame keeps this much further from the sheet's edges.
constexpr double kInkOverhang = 1;

// The dots of the image that lie inside the rectangle.
Bitmap CutTo(const Bitmap& image, double right, double bottom) {
  Bitmap cut = image;
  // The 0.01 saves the last dot when the division lands just under a whole number: 99.995 still
  // gives 100 columns.
  const auto columns = static_cast<std::size_t>(std::max(0.0, (right - image.x) / image.dot_width + 0.01));
  const auto rows = static_cast<std::size_t>(std::max(0.0, (bottom - image.y) / image.dot_height + 0.01));
  if (cut.rows.size() > rows) cut.rows.resize(rows);
  if (cut.width > columns) {
    cut.width = columns;
    for (std::vector<unsigned char>& row : cut.rows) {
      if (row.size() > (columns + 7) / 8) row.resize((columns + 7) / 8);
      if (columns % 8 && row.size() == (columns + 7) / 8)
        row.back() &= static_cast<unsigned char>(0xff00 >> (columns % 8));
    }
  }
  // The cut may have removed the only black dots, so the copied flag is worked out again.
  cut.any_black = false;
  for (const std::vector<unsigned char>& row : cut.rows)
    cut.any_black = cut.any_black || std::any_of(row.begin(), row.end(), [](unsigned char bits) { return bits != 0; });
  return cut;
}

}  // namespace

Page PlacedOnSheet(const Page& page, Frame frame, Sheet sheet) {
  const double margin = kUnprintableEdge + kInkOverhang;
  const double room_across = sheet.width - 2 * margin, room_down = sheet.height - 2 * margin;
  // The tighter direction sets the scale for both, so proportions hold: 0.9 across and 0.95 down
  // give 0.9.
  const double scale = std::min({1.0, room_across / frame.width, room_down / page.height});
  const double left = margin + (room_across - scale * frame.width) / 2, top = margin;
  const auto across = [&](double x) { return left + (x - frame.left) * scale; };
  const auto down = [&](double y) { return top + y * scale; };

  Page placed;
  placed.width = sheet.width;
  placed.height = sheet.height;
  for (Glyph glyph : page.glyphs) {
    glyph.x = across(glyph.x);
    glyph.y = down(glyph.y);
    glyph.width *= scale;
    glyph.height *= scale;
    glyph.size *= scale;
    placed.glyphs.push_back(glyph);
  }
  for (const Bitmap& image : page.images) {
    Bitmap cut = CutTo(image, frame.left + frame.width, page.height);
    if (!cut.any_black) continue;
    cut.x = across(cut.x);
    cut.y = down(cut.y);
    // Only the dot size shrinks; the bits stay as they are, so no bar loses a dot to resampling.
    cut.dot_width *= scale;
    cut.dot_height *= scale;
    placed.images.push_back(std::move(cut));
  }
  return placed;
}

bool Page::Blank() const {
  return glyphs.empty() &&
         std::none_of(images.begin(), images.end(), [](const Bitmap& image) { return image.any_black; });
}

}  // namespace qor::preview
