/*
 * Turns a text into the dot columns of a Code 3 of 9 bar code and sends them to the printer as
 * bit-image graphics. PrintBarCode looks up the form for the station's printer type, which settles
 * the bar byte, the module width and the strike method, and has BarCodeColumns build one row of
 * columns. That same row is repeated for the whole height; for raster printers RasterRow first
 * packs it into bits.
 */
#include "barcode/bar_code.h"

#include <cstdint>

#include "devices/printer_types.h"

namespace qor {

namespace {

// Nine elements, bar first, bars and spaces alternating; the most
// significant of the nine bits is the first element, a 1 a wide element.
std::uint16_t PatternOf(char c) {
  switch (c) {
    case '0': return 0b000110100;
    case '1': return 0b100100001;
    case '2': return 0b001100001;
    case '3': return 0b101100000;
    case '4': return 0b000110001;
    case '5': return 0b100110000;
    case '6': return 0b001110000;
    case '7': return 0b000100101;
    case '8': return 0b100100100;
    case '9': return 0b001100100;
    case 'A': return 0b100001001;
    case '*': return 0b010010100;  // start and stop
    default: return 0b011000100;   // space
  }
}

// Each pattern has three wide elements, so a character takes 3 * module_width + 10 columns, gap
// included: 16 for a module_width of 2.
void AppendCharacter(std::string& columns, char c, int module_width, char bar) {
  std::uint16_t pattern = PatternOf(c);
  for (int element = 0; element < 9; ++element) {
    bool wide = (pattern >> (8 - element)) & 1;
    char dots = element % 2 == 0 ? bar : '\0';
    columns.append(wide ? module_width + 1 : 1, dots);
  }
  columns += '\0';
}

// Raster printers take the image as bits, eight columns a byte, the
// first column in the most significant bit.
std::string RasterRow(const std::string& columns) {
  // Only the value 127 counts as a bar below, so a raster form must not have counted_columns set:
  // the bars would then be 255 and the row blank.
  std::string row((columns.size() + 7) / 8, '\0');
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (static_cast<unsigned char>(columns[i]) == 127) row[i / 8] = static_cast<char>(row[i / 8] | (0x80 >> (i % 8)));
  return row;
}

constexpr int kRasterRows = 30;

}  // namespace

std::string BarCodeColumns(std::string_view text, int module_width, char bar) {
  std::string columns;
  AppendCharacter(columns, '*', module_width, bar);
  // A '*' inside the text would read as the stop character and end the code early.
  for (char c : text) AppendCharacter(columns, c == '*' ? ' ' : c, module_width, bar);
  AppendCharacter(columns, '*', module_width, bar);
  return columns;
}

void PrintBarCode(Context& ctx, platform::PrintJob& job, std::string_view text, int left_margin, int height) {
  const BarCodeForm form = BarCodeFormOf(StationPrinterType(ctx));
  const PrinterValues& texts = ctx.printer;
  const char bar = static_cast<char>(form.counted_columns ? 255 : 127);
  const std::string columns = BarCodeColumns(text, form.module_width, bar);
  const std::string margin(left_margin > 0 ? left_margin : 0, ' ');

  std::string head = texts.graphics_start;
  if (form.counted_columns) {
    // The column count goes low byte first: 300 columns give 44, then 1.
    head += static_cast<char>(columns.size() % 256);
    head += static_cast<char>(columns.size() / 256);
  }
  job.Control(form.setup);

  switch (form.strike) {
    case BarCodeStrike::kTwice:
      // An odd pass ends in a bare carriage return, so the next pass strikes the same line again;
      // an even pass ends the row.
      for (int row = 1; row <= 2 * height; ++row) {
        job.Text(margin).Control(head + columns);
        job.Control(row % 2 == 1 ? "\r" : texts.graphics_row_end).Control(texts.graphics_end);
      }
      break;
    case BarCodeStrike::kRaster: {
      const std::string bits = RasterRow(columns);
      const std::string raster_head = texts.graphics_start + std::to_string(bits.size()) + "W";
      for (int row = 1; row <= kRasterRows; ++row) job.Text(margin).Control(raster_head + bits);
      job.Control(texts.graphics_end).EndLine();
      break;
    }
    case BarCodeStrike::kOnce:
      for (int row = 1; row <= height; ++row)
        job.Text(margin).Control(head + columns).Control(texts.graphics_row_end).Control(texts.graphics_end);
      break;
  }
}

}  // namespace qor
