#include "tools/screenshot/screen_image.h"

#include <cairo.h>

#include "base/errors.h"
#include "platform/cp437.h"

namespace qor::screenshot {

namespace {

// The print preview's face: it has every character of the PC set.
constexpr const char* kFontFace = "DejaVu Sans Mono";
constexpr int kCursorHeight = 2;

void SetColour(cairo_t* cr, Rgb colour) { cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue); }

// The face stretched so that its line (ascent and descent) fills a cell's
// height and its advance a cell's width: box-drawing characters, which
// span the whole line, then join from cell to cell.
double FitFontToCell(cairo_t* cr) {
  cairo_select_font_face(cr, kFontFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 100);
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  cairo_text_extents_t zero;
  cairo_text_extents(cr, "0", &zero);
  const double x_scale = 100 * kCellWidth / zero.x_advance, y_scale = 100 * kCellHeight / (font.ascent + font.descent);
  cairo_matrix_t matrix;
  cairo_matrix_init_scale(&matrix, x_scale, y_scale);
  cairo_set_font_matrix(cr, &matrix);
  return font.ascent * y_scale / 100;
}

void DrawCell(cairo_t* cr, int row, int column, const platform::Cell& cell, double baseline) {
  const double x = (column - 1) * kCellWidth, y = (row - 1) * kCellHeight;
  SetColour(cr, PcColour(cell.attribute >> 4 & 0x07));
  cairo_rectangle(cr, x, y, kCellWidth, kCellHeight);
  cairo_fill(cr);
  if (cell.character == ' ' || cell.character == 0 || cell.character == 0xFF) return;
  SetColour(cr, PcColour(cell.attribute & 0x0F));
  cairo_move_to(cr, x, y + baseline);
  cairo_show_text(cr, platform::Cp437ToUtf8(cell.character).c_str());
}

void DrawCursor(cairo_t* cr, const platform::CellBuffer& cells) {
  if (!cells.cursor_visible || !platform::CellBuffer::Contains(cells.cursor_row, cells.cursor_column)) return;
  const platform::Cell& cell = cells.At(cells.cursor_row, cells.cursor_column);
  SetColour(cr, PcColour(cell.attribute & 0x0F));
  cairo_rectangle(cr, (cells.cursor_column - 1) * kCellWidth, cells.cursor_row * kCellHeight - kCursorHeight - 1,
                  kCellWidth, kCursorHeight);
  cairo_fill(cr);
}

}  // namespace

Rgb PcColour(int colour) {
  // The adapter's levels: two thirds for a colour, one third more for
  // bright, and brown where dark yellow would be.
  constexpr double kOn = 2.0 / 3, kBright = 1.0 / 3;
  const bool bright = (colour & 8) != 0;
  const double extra = bright ? kBright : 0;
  Rgb rgb{(colour & 4 ? kOn : 0) + extra, (colour & 2 ? kOn : 0) + extra, (colour & 1 ? kOn : 0) + extra};
  if ((colour & 0x0F) == 6) rgb.green = kOn / 2;
  return rgb;
}

void WriteScreenPng(const platform::CellBuffer& cells, const std::string& path) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, platform::kColumns * kCellWidth, platform::kRows * kCellHeight);
  cairo_t* cr = cairo_create(surface);
  const double baseline = FitFontToCell(cr);
  for (int row = 1; row <= platform::kRows; ++row)
    for (int column = 1; column <= platform::kColumns; ++column)
      DrawCell(cr, row, column, cells.At(row, column), baseline);
  DrawCursor(cr, cells);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS)
    throw Error("Picture " + path + " cannot be written: " + cairo_status_to_string(status));
}

}  // namespace qor::screenshot
