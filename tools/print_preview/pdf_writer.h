#pragma once
// Draws pages of the page model with cairo: vector PDF for people to read
// and print, PNG images for the tests that scan the bar codes.

#include <cairo.h>

#include <ostream>
#include <string>
#include <vector>

#include "tools/print_preview/page_model.h"

namespace qor::preview {

// A PDF written to a stream page by page, so that a long job never has to
// be held whole. Errors throw Error naming the output.
class PdfWriter {
 public:
  PdfWriter(std::ostream& out, std::string name);
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  void AddPage(const Page& page);
  // Completes the PDF; a writer without pages writes one blank letter page.
  void Finish();

 private:
  static cairo_status_t Write(void* writer, const unsigned char* data, unsigned int length);
  void Check(cairo_status_t status) const;

  std::ostream& out_;
  std::string name_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

// Where the ink of a character lands on the page as it is drawn: from
// the top of its highest dot to the bottom of its lowest, underline
// included, in points from the top left corner.
struct InkBox {
  double left = 0, top = 0, right = 0, bottom = 0;
};
InkBox InkOf(const Glyph& glyph);

// The pages into a PDF file; throws Error naming the file when
// it cannot be written.
void WritePdf(const std::vector<Page>& pages, const std::string& path);
void WritePng(const Page& page, const std::string& path, double dots_per_inch);

}  // namespace qor::preview
