/*
 * Copies one row, 1 to 25, cell by cell into a string of raw bytes.
 */
#include "platform/cells.h"

namespace qor::platform {

std::string CellBuffer::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) text += static_cast<char>(At(row, column).character);
  return text;
}

std::string CellBuffer::RowAttributes(int row) const {
  std::string attributes;
  // Attribute 0 goes in as a NUL byte, so the length stays 80.
  for (int column = 1; column <= kColumns; ++column) attributes += static_cast<char>(At(row, column).attribute);
  return attributes;
}

}  // namespace qor::platform
