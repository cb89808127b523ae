/*
 * Draws a SalesChart as one landscape PDF page with stacked bars for the months, a pie of the
 * departments' shares and a legend. WriteChartPdf sets up a cairo surface that writes into a
 * string, draws through a Page and puts the bytes out only after cairo reports no error.
 * ChartedDepartments picks the departments once for all three parts, which keeps their order and
 * colours the same. Positions and lengths are doubles, while the printed percentages are computed
 * with Decimal.
 */
#include "tools/report/sales_chart.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include "base/errors.h"
#include "screen/text_format.h"

namespace qor {

namespace {

// Letter paper, landscape, in points.
constexpr double kPageWidth = 792, kPageHeight = 612;
constexpr const char* kFace = "DejaVu Sans";

// Where the bars and the pie go.
constexpr double kBarsLeft = 96, kBarsRight = 500, kBarsTop = 110, kBarsBottom = 470;
// Keeps a chart of few months from being drawn as broad blocks: a single bar would otherwise take
// 70% of 404 points, about 283.
constexpr double kWidestBar = 40;
constexpr double kPieX = 640, kPieY = 230, kPieRadius = 105;
// Ten departments at 15 points each end at 372 + 9 x 15 = 507, above the bottom of the page at
// 612.
constexpr double kLegendTop = 372, kLegendLine = 15;

struct Colour {
  double red, green, blue;
};
// One colour for each department, the same in the bars, the pie and the legend.
constexpr Colour kColours[kDepartments + 1] = {
    {0, 0, 0},          {0.12, 0.47, 0.71}, {1.00, 0.50, 0.05}, {0.17, 0.63, 0.17}, {0.84, 0.15, 0.16},
    {0.58, 0.40, 0.74}, {0.55, 0.34, 0.29}, {0.89, 0.47, 0.76}, {0.50, 0.50, 0.50}, {0.74, 0.74, 0.13},
    {0.09, 0.75, 0.81},
};

// For drawing only: how far a bar reaches. No amount is computed with it.
double Length(const Decimal& sales) {
  // A negative figure gets length 0, so a bar cannot reach below the base line nor a slice turn
  // backwards.
  const double length = std::strtod(sales.ToText().c_str(), nullptr);
  return length > 0 ? length : 0;
}

// Adds the lengths, not the figures: 100 and -30 give 100, which is the height of the stack as it
// is drawn.
double Total(const DepartmentSales& sales) {
  double total = 0;
  for (int department = 1; department <= kDepartments; ++department) total += Length(sales[department]);
  return total;
}

enum class Align { kLeft, kCentre, kRight };

// Borrows the cairo context and does not release it; WriteChartPdf destroys it, and the Page must
// not be used after that.
class Page {
 public:
  explicit Page(cairo_t* cr) : cr_(cr) {}

  // x and y give the left end, the middle or the right end of the baseline, depending on `align`;
  // `angle` is in radians.
  void Text(double x, double y, const std::string& text, double size, bool bold = false,
            Align align = Align::kLeft, double angle = 0) {
    cairo_select_font_face(cr_, kFace, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, text.c_str(), &extents);
    const double shift = align == Align::kLeft ? 0 : align == Align::kCentre ? extents.x_advance / 2 : extents.x_advance;
    // Save and restore confine the rotation to this text; without them everything drawn later
    // would be turned as well.
    cairo_save(cr_);
    cairo_move_to(cr_, x, y);
    cairo_rotate(cr_, angle);
    // Follows the rotation on purpose: the shift then runs along the slanted text, and its aligned
    // point stays at x, y.
    cairo_rel_move_to(cr_, -shift, 0);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_show_text(cr_, text.c_str());
    cairo_restore(cr_);
  }

  // Measures in the normal weight only, so it fits text drawn without `bold`.
  double Width(const std::string& text, double size) {
    cairo_select_font_face(cr_, kFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, text.c_str(), &extents);
    return extents.x_advance;
  }

  void Box(double x, double y, double width, double height, const Colour& colour) {
    cairo_set_source_rgb(cr_, colour.red, colour.green, colour.blue);
    cairo_rectangle(cr_, x, y, width, height);
    cairo_fill(cr_);
  }

  void Line(double x1, double y1, double x2, double y2, double grey) {
    cairo_set_source_rgb(cr_, grey, grey, grey);
    cairo_set_line_width(cr_, 0.5);
    cairo_move_to(cr_, x1, y1);
    cairo_line_to(cr_, x2, y2);
    cairo_stroke(cr_);
  }

  // Angles are in radians and grow clockwise, because y runs down the page.
  void Slice(double from, double to, const Colour& colour) {
    cairo_set_source_rgb(cr_, colour.red, colour.green, colour.blue);
    cairo_move_to(cr_, kPieX, kPieY);
    cairo_arc(cr_, kPieX, kPieY, kPieRadius, from, to);
    cairo_close_path(cr_);
    // Keeps the path after filling, so the white outline that separates the slices can be stroked
    // along it.
    cairo_fill_preserve(cr_);
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_set_line_width(cr_, 1);
    cairo_stroke(cr_);
  }

  void Circle() {
    cairo_set_source_rgb(cr_, 0.7, 0.7, 0.7);
    cairo_set_line_width(cr_, 1);
    cairo_arc(cr_, kPieX, kPieY, kPieRadius, 0, 2 * M_PI);
    cairo_stroke(cr_);
  }

 private:
  cairo_t* cr_;
};

// Whole numbers with thousands separators: "12,000".
std::string Grouped(long long value) {
  std::string digits = std::to_string(value);
  // Starts three digits from the end and moves left, so an insertion does not shift the places
  // still to come: 1234567 becomes 1234,567 and then 1,234,567. Meant for values from 0 up, as a
  // sign would be counted as a digit.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

// A step of 1, 2 or 5 times a power of ten that gives at most six lines
// up to the highest bar.
long long AxisStep(double highest) {
  // Tries 1, 2, 5, 10, 20, 50 and so on. For a highest bar of 5920 the step 500 would need 11.84
  // lines and is passed over; 1000 needs 5.92 and is taken.
  long long step = 1;
  while (true) {
    for (long long times : {1, 2, 5})
      if (highest / static_cast<double>(step * times) <= 6) return step * times;
    step *= 10;
  }
}

void DrawBars(Page& page, const SalesChart& chart, const std::vector<int>& departments) {
  page.Text(kBarsLeft, kBarsTop - 14, "Sales of each month kept", 12, true);
  // Leaves before the slot width is computed, which divides by the number of bars.
  if (chart.bars.empty()) {
    page.Text((kBarsLeft + kBarsRight) / 2, (kBarsTop + kBarsBottom) / 2, "No month kept yet", 11, false, Align::kCentre);
    return;
  }
  double highest = 0;
  for (const ChartBar& bar : chart.bars) highest = std::max(highest, Total(bar.sales));
  // Taking at least 1 gives months without sales an axis too, and keeps `top` from being 0 in the
  // division for the scale.
  const long long step = AxisStep(std::max(highest, 1.0));
  // Rounded up to a whole step, so the highest bar stays under the top line: 5920 with a step of
  // 1000 gives 6000, and 360 points of height make 0.06 points for each unit.
  const double top = static_cast<double>(step) * std::ceil(std::max(highest, 1.0) / static_cast<double>(step));
  const double scale = (kBarsBottom - kBarsTop) / top;
  for (long long value = 0; static_cast<double>(value) <= top; value += step) {
    const double y = kBarsBottom - static_cast<double>(value) * scale;
    page.Line(kBarsLeft, y, kBarsRight, y, value == 0 ? 0 : 0.85);
    page.Text(kBarsLeft - 6, y + 3, Grouped(value), 8, false, Align::kRight);
  }
  const double slot = (kBarsRight - kBarsLeft) / static_cast<double>(chart.bars.size());
  const double label_size = 7;
  for (std::size_t i = 0; i < chart.bars.size(); ++i) {
    const ChartBar& bar = chart.bars[i];
    const double centre = kBarsLeft + slot * (static_cast<double>(i) + 0.5);
    // With 12 bars a slot is about 33.7 points and the bar 23.6; the rest is the gap between
    // neighbours.
    const double width = std::min(slot * 0.7, kWidestBar);
    // The upper edge of the stack so far. It moves up, to smaller y, by the height of each
    // department drawn.
    double y = kBarsBottom;
    for (int department : departments) {
      const double height = Length(bar.sales[department]) * scale;
      page.Box(centre - width / 2, y - height, width, height, kColours[department]);
      y -= height;
    }
    // A label too wide for its slot is slanted by 45 degrees and aligned at its right end, so it
    // ends under its bar and its start hangs down to the left, clear of its neighbours.
    if (page.Width(bar.label, label_size) <= slot * 0.95)
      page.Text(centre, kBarsBottom + 12, bar.label, label_size, false, Align::kCentre);
    else
      page.Text(centre + 3, kBarsBottom + 8, bar.label, label_size, false, Align::kRight, -M_PI / 4);
  }
}

void DrawShare(Page& page, const SalesChart& chart, const std::vector<int>& departments) {
  page.Text(kPieX, kBarsTop - 14, chart.share_label, 12, true, Align::kCentre);
  const double total = Total(chart.share);
  // Without sales there is nothing to divide by, so the slices below are skipped.
  if (total <= 0) {
    page.Circle();
    page.Text(kPieX, kPieY + 4, "No sales", 11, false, Align::kCentre);
    return;
  }
  // The first slice starts at the top of the circle; a quarter of the total turns by half of pi.
  double from = -M_PI / 2;
  for (int department : departments) {
    const double to = from + 2 * M_PI * Length(chart.share[department]) / total;
    // A department without sales is left out, since even an empty slice would leave its white
    // outline across the pie.
    if (to > from) page.Slice(from, to, kColours[department]);
    from = to;
  }
}

void DrawLegend(Page& page, const SalesChart& chart, const std::vector<int>& departments) {
  // Matches `departments` index by index, as both come from ChartedDepartments on the same chart.
  // It is empty when the share has no sales, and the names then stand without percentages.
  const std::vector<std::string> shares = SharePercentages(chart);
  for (std::size_t i = 0; i < departments.size(); ++i) {
    const int department = departments[i];
    const double y = kLegendTop + kLegendLine * static_cast<double>(i);
    page.Box(kPieX - 110, y - 8, 9, 9, kColours[department]);
    page.Text(kPieX - 96, y, chart.departments[department], 9);
    if (!shares.empty()) page.Text(kPieX + 110, y, shares[i], 9, false, Align::kRight);
  }
}

// Called by cairo with each piece of the PDF; `bytes` is the string given when the surface was
// created. Pieces still arrive while the surface is finished, so the string has to outlive it.
cairo_status_t Append(void* bytes, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(bytes)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::vector<int> ChartedDepartments(const SalesChart& chart) {
  std::vector<int> departments;
  for (int department = 1; department <= kDepartments; ++department) {
    // A name or a positive figure is enough. A department whose name is now blank therefore keeps
    // its colour in the bars of older months.
    bool shown = !chart.departments[department].empty() || Length(chart.share[department]) > 0;
    for (const ChartBar& bar : chart.bars) shown = shown || Length(bar.sales[department]) > 0;
    if (shown) departments.push_back(department);
  }
  return departments;
}

std::vector<std::string> SharePercentages(const SalesChart& chart) {
  // Negative figures are left out of the total and count as 0 below, as in the pie, so the
  // percentages match the slices.
  Decimal total;
  for (int department = 1; department <= kDepartments; ++department)
    if (!chart.share[department].IsNegative()) total += chart.share[department];
  std::vector<std::string> shares;
  if (total.IsZero()) return shares;
  for (int department : ChartedDepartments(chart)) {
    const Decimal sales = chart.share[department].IsNegative() ? Decimal() : chart.share[department];
    // 2080 of 5920 gives 35.1%. Each share is rounded on its own, so the printed figures need not
    // add up to exactly 100.
    shares.push_back(FormatDecimal(0, 1, sales * 100 / total).text + "%");
  }
  return shares;
}

void WriteChartPdf(const SalesChart& chart, const std::string& path) {
  std::string pdf;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(Append, &pdf, kPageWidth, kPageHeight);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, ("Sales of " + chart.company).c_str());
  cairo_t* cr = cairo_create(surface);
  Page page(cr);
  page.Text(36, 48, chart.company, 20, true);
  std::string months = "cash and drop-in";
  if (!chart.bars.empty())
    months += ", " + chart.bars.front().label + (chart.bars.size() > 1 ? " to " + chart.bars.back().label : "");
  page.Text(36, 68, "Sales by department, " + months, 11);
  const std::vector<int> departments = ChartedDepartments(chart);
  DrawBars(page, chart, departments);
  DrawShare(page, chart, departments);
  DrawLegend(page, chart, departments);
  cairo_show_page(cr);
  // Read before the context is destroyed. Cairo keeps the first error of a context, so one check
  // covers all the drawing above.
  const cairo_status_t drawn = cairo_status(cr);
  cairo_destroy(cr);
  // Writes the end of the PDF into the string; only after this is `pdf` complete and the surface's
  // status final.
  cairo_surface_finish(surface);
  const cairo_status_t finished = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  // Checked before the path is opened, so a failed drawing leaves a file already there untouched.
  for (cairo_status_t status : {drawn, finished})
    if (status != CAIRO_STATUS_SUCCESS)
      throw Error("Chart " + path + " cannot be drawn: " + cairo_status_to_string(status));
  if (path == "-") {
    std::cout.write(pdf.data(), static_cast<std::streamsize>(pdf.size())).flush();
    if (!std::cout) throw Error("Chart cannot be written to standard output");
    return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // The flush makes a failed write show in the stream's state before the test below; left to the
  // destructor, it would go unnoticed.
  if (out) out.write(pdf.data(), static_cast<std::streamsize>(pdf.size())).flush();
  if (!out) throw Error("Chart " + path + " cannot be written: " + std::strerror(errno));
}

}  // namespace qor
