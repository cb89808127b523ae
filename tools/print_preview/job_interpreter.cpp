#include "tools/print_preview/job_interpreter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

#include "devices/printer_types.h"

namespace qor::preview {

namespace {

constexpr double kLeftEdge = 18;            // column 1 is a quarter inch in
constexpr double kNormalLine = 12;          // six lines per inch
constexpr double kDotMatrixFontSize = 11;
constexpr double kPclFontSize = 12;
constexpr double kColumnDot = 72.0 / 60;    // column graphics: 60 columns per inch
constexpr double kNeedle = 1;               // needles are 1/72 inch apart
constexpr double kSevenNeedleRow = 7;       // what a seven-needle graphics row advances
constexpr double kWidePaperWidth = 14.875 * kPointsPerInch;
constexpr double kCarriage = 8 * kPointsPerInch;        // 80 columns at 10 per inch
constexpr double kWideCarriage = 13.6 * kPointsPerInch;  // 136 columns
constexpr double kSlack = 0.01;             // for sums of fractional pitches

// What the preview draws of values no printer takes: commands beyond these
// ranges are clamped to them, so that every character and dot stays on a
// page the PDF can hold.
constexpr double kLongestForm = 200 * kPointsPerInch;  // the largest PDF page
constexpr double kFewestCharactersPerInch = 1, kMostCharactersPerInch = 100;
constexpr double kSmallestFont = 1, kLargestFont = 144;
constexpr double kFewestLinesPerInch = 1, kMostLinesPerInch = 48;
constexpr double kLowestRasterResolution = 75, kHighestRasterResolution = 600;
constexpr int kLargestCommandValue = 1 << 20;

bool Near(double a, double b) { return a > b - kSlack && a < b + kSlack; }

class Interpreter {
 public:
  Interpreter(std::string_view job, int printer_type)
      : job_(job),
        family_(FamilyOf(printer_type)),
        wide_(printer_type == 6 || printer_type == 10),
        paper_width_(wide_ ? kWidePaperWidth : kLetterWidth),
        carriage_(wide_ ? kWideCarriage : kCarriage) {
    Reset();
    NewPage();
  }

  std::vector<Page> Run() {
    while (!AtEnd()) {
      int byte = Next();
      switch (family_) {
        case PrinterFamily::kIbmEpson: IbmEpson(byte); break;
        case PrinterFamily::kOkidata2410: Okidata2410(byte); break;
        case PrinterFamily::kDataproducts: Dataproducts(byte); break;
        case PrinterFamily::kPcl: Pcl(byte); break;
        case PrinterFamily::kNone: Common(byte); break;
      }
    }
    EndRaster();
    while (pages_.size() > 1 && pages_.back().Blank()) pages_.pop_back();
    return std::move(pages_);
  }

 private:
  // Reading the job. Past the end every read is -1, which no command takes.
  bool AtEnd() const { return position_ >= job_.size(); }
  int Next() { return AtEnd() ? -1 : static_cast<unsigned char>(job_[position_++]); }
  int Peek() const { return AtEnd() ? -1 : static_cast<unsigned char>(job_[position_]); }

  // The paper.
  Page& page() { return pages_.back(); }
  double CellWidth() const { return kPointsPerInch / pitch_ * (double_width_ ? 2 : 1); }

  void Reset() {
    pitch_ = 10;
    font_size_ = family_ == PrinterFamily::kPcl ? kPclFontSize : kDotMatrixFontSize;
    bold_ = underline_ = double_width_ = false;
    line_spacing_ = kNormalLine;
    form_length_ = kLetterLength;
  }

  void NewPage() {
    Page fresh;
    fresh.width = paper_width_;
    fresh.height = form_length_;
    pages_.push_back(std::move(fresh));
    y_ = 0;
    // Graphics never run on onto the next sheet; the marks they would
    // grow belong to the page just left.
    column_marks_.clear();
    raster_marks_.clear();
    raster_active_ = false;
  }

  void FormFeed() {
    EndRaster();
    NewPage();
  }

  // Continuous paper: a line that would not fit lands on the next form.
  void Advance(double distance) {
    y_ += distance;
    column_marks_.clear();
    if (y_ + line_spacing_ > page().height + kSlack) NewPage();
  }

  void SetFormLength(double length) {
    if (length <= 0) return;
    form_length_ = std::min(length, kLongestForm);
    if (page().Blank()) page().height = form_length_;
  }

  void Print(int byte) {
    double cell = CellWidth();
    if (x_ > 0 && x_ + cell > carriage_ + kSlack) {
      x_ = 0;
      Advance(line_spacing_);
    }
    if ((byte != ' ' && byte != 255) || underline_) {
      Glyph glyph;
      glyph.x = kLeftEdge + x_;
      glyph.y = y_;
      glyph.width = cell;
      glyph.size = font_size_;
      glyph.byte = static_cast<unsigned char>(byte);
      glyph.bold = bold_;
      glyph.underline = underline_;
      page().glyphs.push_back(glyph);
    }
    x_ += cell;
  }

  // What every family does with a byte it has no command for.
  void Common(int byte) {
    if (byte == '\r') x_ = 0;
    else if (byte == '\n') Advance(line_spacing_);
    else if (byte == '\f') FormFeed();
    else if (byte == '\b') x_ = std::max(0.0, x_ - CellWidth());
    else if (byte == '\t') x_ = (static_cast<int>(x_ / CellWidth() + kSlack) / 8 + 1) * 8 * CellWidth();
    else if (byte >= 32 && byte != 127) Print(byte);
  }

  // One dot column of bit-image graphics at the print position. Runs of
  // dots become marks, and a mark grows sideways while the next columns
  // repeat it, so a bar is one rectangle.
  void GraphicsColumn(int bits, int needles, bool top_needle_is_high_bit) {
    std::vector<std::size_t> this_column;
    int run_start = -1;
    for (int needle = 0; needle <= needles; ++needle) {
      bool dot = needle < needles &&
                 ((bits >> (top_needle_is_high_bit ? 7 - needle : needle)) & 1);
      if (dot && run_start < 0) run_start = needle;
      if (!dot && run_start >= 0) {
        this_column.push_back(AddColumnMark(run_start * kNeedle, (needle - run_start) * kNeedle));
        run_start = -1;
      }
    }
    column_marks_ = std::move(this_column);
    x_ += kColumnDot;
  }

  std::size_t AddColumnMark(double top, double height) {
    double x = kLeftEdge + x_, y = y_ + top;
    for (std::size_t index : column_marks_) {
      Mark& mark = page().marks[index];
      if (Near(mark.y, y) && Near(mark.height, height) && Near(mark.x + mark.width, x)) {
        mark.width += kColumnDot;
        return index;
      }
    }
    page().marks.push_back({x, y, kColumnDot, height});
    return page().marks.size() - 1;
  }

  // IBM and Epson dot-matrix printers.
  void IbmEpson(int byte) {
    if (byte == 15) pitch_ = 17.16;
    else if (byte == 18) pitch_ = 10;
    else if (byte == 27) IbmEpsonEscape();
    else Common(byte);
  }

  void IbmEpsonEscape() {
    int command = Next();
    int n = 0;
    switch (command) {
      case 'K': {
        int low = Next(), high = Next();
        if (high < 0) return;
        for (int column = 0; column < low + 256 * high && !AtEnd(); ++column) GraphicsColumn(Next(), 8, true);
        column_marks_.clear();
        return;
      }
      case ':': case 'M': pitch_ = 12; return;
      case 'P': pitch_ = 10; return;
      case 'W': if ((n = Next()) >= 0) double_width_ = n & 1; return;
      case '-': if ((n = Next()) >= 0) underline_ = n & 1; return;
      case 'E': case 'G': bold_ = true; return;
      case 'F': case 'H': bold_ = false; return;
      case 'C':
        if ((n = Next()) > 0) SetFormLength(n * line_spacing_);
        else if (n == 0 && (n = Next()) > 0) SetFormLength(n * kPointsPerInch);
        return;
      case '0': line_spacing_ = 9; return;
      case '1': line_spacing_ = 7; return;
      case '2': line_spacing_ = kNormalLine; return;
      case '3': if ((n = Next()) >= 0) line_spacing_ = n / 3.0; return;
      case 'A': if ((n = Next()) >= 0) line_spacing_ = n; return;
      case 'n': Next(); return;  // graphics mode of the 8012, sent before bar codes
      case '@': Reset(); return;
      default: return;
    }
  }

  // Okidata 2410 printers: graphics rows run from ESC P to {14}, and {2}
  // leaves graphics. Seven needles, the lowest bit on top.
  void Okidata2410(int byte) {
    if (in_graphics_) {
      if (byte == 14) NextGraphicsRow();
      else if (byte == 2) in_graphics_ = false;
      else GraphicsColumn(byte, 7, false);
      return;
    }
    if (byte != 27) return Common(byte);
    int n = 0;
    switch (Next()) {
      case '2': if ((n = Next()) > 0) SetFormLength(n * line_spacing_); return;
      case '6': pitch_ = 10; return;
      case 'C': double_width_ = true; return;
      case 'Z': double_width_ = false; return;
      case '7': bold_ = true; return;
      case '9': bold_ = false; return;
      case 'U': underline_ = true; return;
      case 'V': underline_ = false; return;
      case 'P': in_graphics_ = true; return;
      default: return;
    }
  }

  void NextGraphicsRow() {
    x_ = 0;
    Advance(kSevenNeedleRow);
  }

  // Dataproducts printers: ESC x,n,$ arms graphics, {3} opens a row and
  // {3} closes it; after that {14} moves to the next row and {2} leaves.
  void Dataproducts(int byte) {
    switch (dataproducts_graphics_) {
      case DataproductsGraphics::kArmed:
        if (byte == 3) {
          dataproducts_graphics_ = DataproductsGraphics::kRow;
          return;
        }
        dataproducts_graphics_ = DataproductsGraphics::kOff;
        break;
      case DataproductsGraphics::kRow:
        if (byte == 3) dataproducts_graphics_ = DataproductsGraphics::kBetweenRows;
        else GraphicsColumn(byte, 7, false);
        return;
      case DataproductsGraphics::kBetweenRows:
        if (byte == 14) NextGraphicsRow();
        else if (byte == 2) dataproducts_graphics_ = DataproductsGraphics::kOff;
        else if (byte != 3) {
          dataproducts_graphics_ = DataproductsGraphics::kRow;
          GraphicsColumn(byte, 7, false);
        }
        return;
      case DataproductsGraphics::kOff: break;
    }
    switch (byte) {
      case 1: double_width_ = true; return;
      case 2: pitch_ = 10; double_width_ = false; return;
      case 29: pitch_ = 10; return;
      case 30: pitch_ = 12; return;
      case 31: pitch_ = 16.67; return;
      case 27: return DataproductsEscape();
      default: return Common(byte);
    }
  }

  void DataproductsEscape() {
    int command = Next();
    std::vector<int> values = Peek() == ',' ? CommaValues() : std::vector<int>{};
    int first = values.empty() ? 0 : values[0];
    switch (command) {
      case 'L': SetFormLength(first * kPointsPerInch / 48); return;
      case 'f': underline_ = first != 0; return;
      case 'x': dataproducts_graphics_ = DataproductsGraphics::kArmed; return;
      case 'b': bold_ = true; return;
      case 'c': bold_ = false; return;
      default: return;
    }
  }

  // ",176,175,$": numbers up to the "$" that ends the command.
  std::vector<int> CommaValues() {
    std::vector<int> values;
    constexpr int kLongest = 40;
    for (int read = 0; read < kLongest && !AtEnd(); ++read) {
      int c = Next();
      if (c == '$') break;
      if (c == ',') values.push_back(0);
      else if (std::isdigit(c) && !values.empty())
        values.back() = std::min(values.back() * 10 + (c - '0'), kLargestCommandValue);
    }
    return values;
  }

  // Laser printers speaking PCL.
  void Pcl(int byte) {
    if (byte == 27) return PclEscape();
    if (byte == 14 || byte == 15) return;  // secondary and primary font
    if (byte == '\f') EndRaster();
    Common(byte);
  }

  void PclEscape() {
    int command = Next();
    if (command >= '!' && command <= '/') return PclParameterized(command);
    if (command == 'E') Reset();
  }

  // ESC, a parameterized character, an optional group character, then
  // value and parameter pairs; a lower-case parameter means another pair
  // follows, an upper-case one ends the command.
  void PclParameterized(int kind) {
    int group = 0;
    if (Peek() >= '`' && Peek() <= '~') group = Next();
    for (;;) {
      std::string value;
      while (!AtEnd() && (std::isdigit(Peek()) || Peek() == '+' || Peek() == '-' || Peek() == '.'))
        value += static_cast<char>(Next());
      int parameter = Next();
      bool last = parameter >= '@' && parameter <= '^';
      bool more = parameter >= '`' && parameter <= '~';
      if (!last && !more) return;
      PclCommand(kind, group, last ? parameter : parameter - 32, value);
      if (last) return;
    }
  }

  static double Number(const std::string& text) {
    double value = 0;
    const char* begin = text.c_str();
    if (!text.empty() && text[0] == '+') ++begin;
    std::from_chars(begin, text.c_str() + text.size(), value);
    return value;
  }

  void PclCommand(int kind, int group, int parameter, const std::string& text) {
    double value = Number(text);
    auto is = [&](char k, char g, char p) { return kind == k && group == g && parameter == p; };
    if (is('(', 's', 'H') && value > 0) pitch_ = std::clamp(value, kFewestCharactersPerInch, kMostCharactersPerInch);
    else if (is('(', 's', 'V') && value > 0) font_size_ = std::clamp(value, kSmallestFont, kLargestFont);
    else if (is('(', 's', 'B')) bold_ = value > 0;
    else if (is('&', 'd', 'D')) underline_ = true;
    else if (is('&', 'd', '@')) underline_ = false;
    else if (is('&', 'l', 'P')) SetFormLength(value * line_spacing_);
    else if (is('&', 'l', 'D') && value > 0) SetLinesPerInch(value);
    else if (is('&', 'l', 'C') && value > 0) SetLinesPerInch(48 / value);
    else if (is('*', 't', 'R') && value > 0)
      raster_dot_ = kPointsPerInch / std::clamp(value, kLowestRasterResolution, kHighestRasterResolution);
    else if (is('*', 'r', 'A')) StartRaster(value >= 1);
    else if (is('*', 'r', 'B') || is('*', 'r', 'C')) EndRaster();
    else if (is('*', 'b', 'W')) RasterRow(static_cast<std::size_t>(std::max(0.0, value)));
    else if (parameter == 'W' || is('&', 'p', 'X')) Skip(static_cast<std::size_t>(std::max(0.0, value)));
  }

  void SetLinesPerInch(double lines) {
    line_spacing_ = kPointsPerInch / std::clamp(lines, kFewestLinesPerInch, kMostLinesPerInch);
  }

  // Data of a command this preview does not draw.
  void Skip(std::size_t count) { position_ += std::min(count, job_.size() - position_); }

  void StartRaster(bool at_cursor) {
    if (raster_active_) return;
    raster_active_ = true;
    raster_x_ = at_cursor ? x_ : 0;
    raster_y_ = y_;
    raster_marks_.clear();
  }

  void EndRaster() {
    if (!raster_active_) return;
    raster_active_ = false;
    if (raster_y_ > y_) Advance(raster_y_ - y_);
  }

  // One row of dots, the first in the high bit of the first byte. A mark
  // grows downwards while the next rows repeat it. The margin blanks the
  // jobs send before each row move the cursor but not the raster, which
  // stays where it started until it ends.
  void RasterRow(std::size_t count) {
    StartRaster(false);
    std::string row(job_.substr(position_, std::min(count, job_.size() - position_)));
    position_ += row.size();
    std::vector<std::size_t> this_row;
    raster_scan_ = 0;
    std::size_t dots = row.size() * 8, run_start = dots;
    for (std::size_t dot = 0; dot <= dots; ++dot) {
      bool black = dot < dots && ((static_cast<unsigned char>(row[dot / 8]) >> (7 - dot % 8)) & 1);
      if (black && run_start == dots) run_start = dot;
      if (!black && run_start != dots) {
        this_row.push_back(AddRasterMark(run_start * raster_dot_, (dot - run_start) * raster_dot_));
        run_start = dots;
      }
    }
    raster_marks_ = std::move(this_row);
    raster_y_ += raster_dot_;
    x_ = raster_x_;  // back to the raster's left edge, as the cursor of a laser printer goes
  }

  // The runs of a row come left to right, as did those of the row above,
  // so the search for the run above goes on from where the last one ended:
  // a dense image costs its size, not its size squared.
  std::size_t AddRasterMark(double left, double width) {
    double x = kLeftEdge + raster_x_ + left;
    while (raster_scan_ < raster_marks_.size() && page().marks[raster_marks_[raster_scan_]].x < x - kSlack)
      ++raster_scan_;
    if (raster_scan_ < raster_marks_.size()) {
      std::size_t index = raster_marks_[raster_scan_];
      Mark& mark = page().marks[index];
      if (Near(mark.x, x) && Near(mark.width, width) && Near(mark.y + mark.height, raster_y_)) {
        mark.height += raster_dot_;
        return index;
      }
    }
    page().marks.push_back({x, raster_y_, width, raster_dot_});
    return page().marks.size() - 1;
  }

  std::string_view job_;
  std::size_t position_ = 0;
  PrinterFamily family_;
  bool wide_;  // the 132-column printers
  double paper_width_;
  double carriage_;  // how far the print head goes
  std::vector<Page> pages_;

  double x_ = 0, y_ = 0;  // print position: from column 1, and the top of the line
  double pitch_ = 10, font_size_ = kDotMatrixFontSize, line_spacing_ = kNormalLine, form_length_ = kLetterLength;
  bool bold_ = false, underline_ = false, double_width_ = false;
  std::vector<std::size_t> column_marks_;  // marks of the last graphics column

  bool in_graphics_ = false;
  enum class DataproductsGraphics { kOff, kArmed, kRow, kBetweenRows };
  DataproductsGraphics dataproducts_graphics_ = DataproductsGraphics::kOff;

  bool raster_active_ = false;
  double raster_x_ = 0, raster_y_ = 0, raster_dot_ = kPointsPerInch / 75;
  std::vector<std::size_t> raster_marks_;  // marks of the last raster row, left to right
  std::size_t raster_scan_ = 0;            // the first of them the current row may still continue
};

}  // namespace

std::vector<Page> InterpretPrintJob(std::string_view job, int printer_type) {
  return Interpreter(job, printer_type).Run();
}

}  // namespace qor::preview
