#include "tools/print_preview/pdf_writer.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>

#include "base/errors.h"
#include "platform/cp437.h"

namespace qor::preview {

namespace {

// Installed with the project's packages; any monospace face would do, but
// this one has every character of the PC set, box drawing included.
constexpr const char* kFontFace = "DejaVu Sans Mono";
constexpr double kUnderlineDrop = 0.45;  // of the room below the baseline
constexpr double kUnderlineThickness = 0.6;
constexpr double kMeasuringSize = 1000;  // the face's metrics are whole units of the size

void CheckImage(cairo_status_t status, const std::string& path) {
  if (status != CAIRO_STATUS_SUCCESS)
    throw Error("Preview " + path + " cannot be written: " + cairo_status_to_string(status));
}

std::string TextOf(const Glyph& glyph) {
  // Printers print the ASCII half as ASCII; only the upper half needs the PC's glyphs.
  return glyph.byte < 0x80 ? std::string(1, static_cast<char>(glyph.byte)) : platform::Cp437ToUtf8(glyph.byte);
}

bool Inked(const Glyph& glyph) { return glyph.byte != ' ' && glyph.byte != 255; }

void SelectFace(cairo_t* cr, const Glyph& glyph, double size) {
  cairo_select_font_face(cr, kFontFace, CAIRO_FONT_SLANT_NORMAL,
                         glyph.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

// How a glyph of the page model is drawn with the face.
struct Placement {
  double font_size = 0;
  double baseline = 0;  // from the top of the page
  double stretch = 1;   // the face's advance to the printer's cell width
  double underline_top = 0;
};

// The body of the face: from the top of its highest character to the
// bottom of its lowest, of all the PC's characters, and the advance of
// its digits; at the measuring size, once for each weight.
struct Body {
  double above = 0, below = 0, advance = 0;
};

const Body& BodyOf(cairo_t* cr, const Glyph& glyph) {
  static std::optional<Body> bodies[2];
  std::optional<Body>& body = bodies[glyph.bold ? 1 : 0];
  if (body) return *body;
  body.emplace();
  SelectFace(cr, glyph, kMeasuringSize);
  cairo_text_extents_t e;
  for (int byte = 33; byte < 255; ++byte) {
    Glyph each = glyph;
    each.byte = static_cast<unsigned char>(byte);
    cairo_text_extents(cr, TextOf(each).c_str(), &e);
    body->above = std::max(body->above, -e.y_bearing);
    body->below = std::max(body->below, e.y_bearing + e.height);
  }
  cairo_text_extents(cr, "0", &e);
  body->advance = e.x_advance;
  return *body;
}

// A font of N points is drawn with its body N points tall, the way type
// is measured, and the body sits in the line so that the bodies of lines
// printed a font size apart just meet: what a character has above or
// below (accents, _ g j p q y, the underline) never reaches into the line
// above or below. The face's own line is taller than its size: drawn at
// the size alone, its underscores touched the capitals of the next line.
Placement Place(cairo_t* cr, const Glyph& glyph) {
  const Body& body = BodyOf(cr, glyph);
  const double height = body.above + body.below;
  const double above = body.above / height;  // share of the body above the baseline
  const double line = glyph.height > 0 ? glyph.height : glyph.size;
  Placement place;
  place.font_size = glyph.size * kMeasuringSize / height;
  place.baseline = glyph.y + line * above;
  // The face's own advance stretched or squeezed to the printer's pitch.
  const double advance = body.advance * place.font_size / kMeasuringSize;
  place.stretch = advance > 0 ? glyph.width / advance : 1;
  place.underline_top = place.baseline + kUnderlineDrop * glyph.size * (1 - above);
  SelectFace(cr, glyph, place.font_size);
  return place;
}

void DrawGlyph(cairo_t* cr, const Glyph& glyph) {
  const Placement place = Place(cr, glyph);
  if (Inked(glyph)) {
    cairo_save(cr);
    cairo_translate(cr, glyph.x, place.baseline);
    cairo_scale(cr, place.stretch, 1);
    cairo_move_to(cr, 0, 0);
    cairo_show_text(cr, TextOf(glyph).c_str());
    cairo_restore(cr);
  }
  if (glyph.underline) {
    cairo_rectangle(cr, glyph.x, place.underline_top, glyph.width, kUnderlineThickness);
    cairo_fill(cr);
  }
}

// cairo's 1-bit pixels run from the low bit on a little-endian machine and
// from the high bit on a big-endian one; the page model's from the high bit.
unsigned char InA1Order(unsigned char bits) {
  static const bool kLowBitFirst = [] {
    const std::uint16_t one = 1;
    return *reinterpret_cast<const unsigned char*>(&one) == 1;
  }();
  if (!kLowBitFirst) return bits;
  unsigned char reversed = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (bits & (1 << bit)) reversed |= static_cast<unsigned char>(0x80 >> bit);
  return reversed;
}

// The image in black through a 1-bit mask, one pixel a dot, scaled to the
// dots' size without smoothing so every bar keeps its edges.
void DrawImage(cairo_t* cr, const Bitmap& image) {
  if (!image.any_black || image.width == 0) return;
  const int width = static_cast<int>(image.width), height = static_cast<int>(image.rows.size());
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A1, width, height);
  if (cairo_status_t status = cairo_surface_status(mask); status != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mask);
    throw Error("Graphics of " + std::to_string(width) + " x " + std::to_string(height) +
                " dots cannot be drawn: " + cairo_status_to_string(status));
  }
  cairo_surface_flush(mask);
  unsigned char* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  for (int row = 0; row < height; ++row) {
    const std::vector<unsigned char>& bits = image.rows[static_cast<std::size_t>(row)];
    unsigned char* line = data + static_cast<std::ptrdiff_t>(row) * stride;
    std::memset(line, 0, static_cast<std::size_t>(stride));
    for (std::size_t byte = 0; byte < std::min(bits.size(), static_cast<std::size_t>(stride)); ++byte)
      line[byte] = InA1Order(bits[byte]);
  }
  cairo_surface_mark_dirty(mask);
  cairo_save(cr);
  cairo_translate(cr, image.x, image.y);
  cairo_scale(cr, image.dot_width, image.dot_height);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_mask(cr, pattern);
  cairo_pattern_destroy(pattern);
  cairo_restore(cr);
  cairo_surface_destroy(mask);
}

void DrawPage(cairo_t* cr, const Page& page) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (const Bitmap& image : page.images) DrawImage(cr, image);
  for (const Glyph& glyph : page.glyphs) DrawGlyph(cr, glyph);
}

}  // namespace

InkBox InkOf(const Glyph& glyph) {
  cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
  cairo_t* cr = cairo_create(surface);
  const Placement place = Place(cr, glyph);
  InkBox ink{glyph.x, place.baseline, glyph.x, place.baseline};
  if (Inked(glyph)) {
    // Measured large, where the metrics' rounding to whole points is lost.
    SelectFace(cr, glyph, kMeasuringSize);
    cairo_text_extents_t e;
    cairo_text_extents(cr, TextOf(glyph).c_str(), &e);
    const double scale = place.font_size / kMeasuringSize;
    ink = {glyph.x + e.x_bearing * scale * place.stretch, place.baseline + e.y_bearing * scale,
           glyph.x + (e.x_bearing + e.width) * scale * place.stretch, place.baseline + (e.y_bearing + e.height) * scale};
  }
  if (glyph.underline) {
    ink.left = std::min(ink.left, glyph.x);
    ink.right = std::max(ink.right, glyph.x + glyph.width);
    ink.top = std::min(ink.top, place.underline_top);
    ink.bottom = std::max(ink.bottom, place.underline_top + kUnderlineThickness);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return ink;
}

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
    throw Error("Preview " + name_ + " cannot be written: " + cairo_status_to_string(status));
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
  if (!file) throw Error("Preview " + path + " cannot be written: " + std::strerror(errno));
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
