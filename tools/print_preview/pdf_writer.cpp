#include "tools/print_preview/pdf_writer.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>

#include "platform/errors.h"
#include "platform/cp437.h"

namespace qor::preview {

namespace {

// Installed with the project's packages; any monospace face would do, but
// this one has every character of the PC set, box drawing included.
constexpr const char* kFontFace = "DejaVu Sans Mono";
constexpr double kBaseline = 9;  // below the top of a text line
constexpr double kUnderlineDrop = 1.6;
constexpr double kUnderlineThickness = 0.6;

void Check(cairo_status_t status, const std::string& path) {
  if (status != CAIRO_STATUS_SUCCESS)
    throw platform::Error("Preview " + path + " cannot be written: " + cairo_status_to_string(status));
}

void DrawGlyph(cairo_t* cr, const Glyph& glyph) {
  // Printers print the ASCII half as ASCII; only the upper half needs the PC's glyphs.
  std::string text = glyph.byte < 0x80 ? std::string(1, static_cast<char>(glyph.byte)) : platform::Cp437ToUtf8(glyph.byte);
  cairo_select_font_face(cr, kFontFace, CAIRO_FONT_SLANT_NORMAL,
                         glyph.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, glyph.size);
  if (glyph.byte != ' ' && glyph.byte != 255) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, "0", &extents);
    // The face's own advance stretched or squeezed to the printer's pitch.
    double stretch = extents.x_advance > 0 ? glyph.width / extents.x_advance : 1;
    cairo_save(cr);
    cairo_translate(cr, glyph.x, glyph.y + kBaseline);
    cairo_scale(cr, stretch, 1);
    cairo_move_to(cr, 0, 0);
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
  }
  if (glyph.underline) {
    cairo_rectangle(cr, glyph.x, glyph.y + kBaseline + kUnderlineDrop, glyph.width, kUnderlineThickness);
    cairo_fill(cr);
  }
}

void DrawPage(cairo_t* cr, const Page& page) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (const Mark& mark : page.marks) cairo_rectangle(cr, mark.x, mark.y, mark.width, mark.height);
  cairo_fill(cr);
  for (const Glyph& glyph : page.glyphs) DrawGlyph(cr, glyph);
}

}  // namespace

void WritePdf(const std::vector<Page>& pages, const std::string& path) {
  double width = pages.empty() ? 612 : pages[0].width, height = pages.empty() ? 792 : pages[0].height;
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), width, height);
  cairo_status_t status = cairo_surface_status(surface);
  if (status == CAIRO_STATUS_SUCCESS) {
    cairo_t* cr = cairo_create(surface);
    for (const Page& page : pages) {
      cairo_pdf_surface_set_size(surface, page.width, page.height);
      DrawPage(cr, page);
      cairo_show_page(cr);
    }
    status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  }
  cairo_surface_destroy(surface);
  Check(status, path);
}

void WritePng(const Page& page, const std::string& path, double dots_per_inch) {
  double scale = dots_per_inch / kPointsPerInch;
  int width = static_cast<int>(std::ceil(page.width * scale)), height = static_cast<int>(std::ceil(page.height * scale));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  DrawPage(cr, page);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  Check(status, path);
}

}  // namespace qor::preview
