/*
 * Stores graphics dots as packed rows that may be shorter than the image is wide; Dot reads
 * anything past the stored bytes as white. Set and AppendRow both keep width and any_black
 * current, and Page::Blank relies on any_black.
 */
#include "tools/print_preview/page_model.h"

#include <algorithm>

namespace qor::preview {

bool Bitmap::Dot(std::size_t row, std::size_t column) const {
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
  // With 26 dots the fourth byte keeps its two high bits, mask 0xc0. A shorter row ends before
  // that byte and needs no cut.
  if (dots % 8 && row.size() == bytes) row.back() &= static_cast<unsigned char>(0xff00 >> (dots % 8));  // cut dots
  while (!row.empty() && row.back() == 0) row.pop_back();  // white needs no room
  if (!row.empty()) any_black = true;
  width = std::max(width, dots);
  rows.push_back(std::move(row));
}

bool Page::Blank() const {
  return glyphs.empty() &&
         std::none_of(images.begin(), images.end(), [](const Bitmap& image) { return image.any_black; });
}

}  // namespace qor::preview
