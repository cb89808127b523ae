#include "tools/print_preview/pdf_writer.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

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

void CheckImage(cairo_status_t status, const std::string& path) {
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

PdfWriter::PdfWriter(std::ostream& out, std::string name) : out_(out), name_(std::move(name)) {}

PdfWriter::~PdfWriter() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
}

cairo_status_t PdfWriter::Write(void* writer, const unsigned char* data, unsigned int length) {
  std::ostream& out = static_cast<PdfWriter*>(writer)->out_;
  out.write(reinterpret_cast<const char*>(data), length);
  return out ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

void PdfWriter::Check(cairo_status_t status) const {
  if (status != CAIRO_STATUS_SUCCESS)
    throw platform::Error("Preview " + name_ + " cannot be written: " + cairo_status_to_string(status));
}

void PdfWriter::AddPage(const Page& page) {
  if (!surface_) {
    surface_ = cairo_pdf_surface_create_for_stream(&PdfWriter::Write, this, page.width, page.height);
    Check(cairo_surface_status(surface_));
    cr_ = cairo_create(surface_);
  }
  cairo_pdf_surface_set_size(surface_, page.width, page.height);
  DrawPage(cr_, page);
  cairo_show_page(cr_);
  Check(cairo_status(cr_));
}

void PdfWriter::Finish() {
  if (!surface_) {
    Page blank;
    blank.width = kLetterWidth;
    blank.height = kLetterLength;
    AddPage(blank);
  }
  cairo_surface_finish(surface_);
  Check(cairo_surface_status(surface_));
  out_.flush();
  if (!out_) Check(CAIRO_STATUS_WRITE_ERROR);
}

void WritePdf(const std::vector<Page>& pages, const std::string& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw platform::Error("Preview " + path + " cannot be written: " + std::strerror(errno));
  PdfWriter writer(file, path);
  for (const Page& page : pages) writer.AddPage(page);
  writer.Finish();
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
  CheckImage(status, path);
}

}  // namespace qor::preview
