#include "tools/print_preview/job_interpreter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <istream>
#include <optional>
#include <streambuf>
#include <string>
#include <unordered_map>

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
// A printer without control texts gets plain text, whose lines a
// wide-carriage printer prints whole: lines wrap only past 1000 columns.
constexpr double kPlainTextCarriage = 100 * kPointsPerInch;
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
constexpr std::size_t kTallestImage = 8192;  // rows; a taller raster is drawn in strips
// No page holds more character cells than this (a page of pica at six
// lines per inch has 5,280); characters on further cells are dropped.
constexpr std::size_t kMostCellsPerPage = 1 << 18;
// What a cell keeps of overstrikes: this many different characters,
// each once. More make a blot that looks no different.
constexpr std::size_t kMostStrikesPerCell = 4;

bool Near(double a, double b) { return a > b - kSlack && a < b + kSlack; }

bool SameStrike(const Glyph& a, const Glyph& b) {
  return a.byte == b.byte && a.bold == b.bold && a.underline == b.underline && Near(a.width, b.width) &&
         Near(a.height, b.height) && Near(a.size, b.size);
}

// The characters struck on each cell of a page, by the cell's place: a
// character struck on a cell again adds nothing, so a page costs memory
// for its cells and never for how often they are struck.
class CellStrikes {
 public:
  void Clear() { cells_.clear(); }

  // Adds the glyph to the page unless its cell holds it already or is full.
  void Strike(Page& page, const Glyph& glyph) {
    auto [cell, made] = cells_.try_emplace(Place{Hundredths(glyph.x), Hundredths(glyph.y)});
    if (made && cells_.size() > kMostCellsPerPage) {
      cells_.erase(cell);
      return;
    }
    Strikes& strikes = cell->second;
    for (std::size_t i = 0; i < strikes.count; ++i)
      if (SameStrike(page.glyphs[strikes.glyph[i]], glyph)) return;
    if (strikes.count == kMostStrikesPerCell) return;
    strikes.glyph[strikes.count++] = static_cast<std::uint32_t>(page.glyphs.size());
    page.glyphs.push_back(glyph);
  }

 private:
  struct Place {
    long long x, y;  // hundredths of a point
    bool operator==(const Place&) const = default;
  };
  struct PlaceHash {
    std::size_t operator()(const Place& place) const {
      return std::hash<long long>()(place.x * 1000003 ^ place.y);
    }
  };
  struct Strikes {
    std::uint32_t glyph[kMostStrikesPerCell] = {};  // in the page's glyphs
    std::size_t count = 0;
  };
  static long long Hundredths(double points) { return static_cast<long long>(points * 100 + 0.5); }

  std::unordered_map<Place, Strikes, PlaceHash> cells_;
};

class Interpreter {
 public:
  Interpreter(std::streambuf& job, const JobOptions& options, const PageSink& finished)
      : job_(job),
        finished_(finished),
        sheet_(options.sheet),
        family_(FamilyOf(options.printer_type)),
        wide_(WideCarriage(options.printer_type)),
        plain_text_(family_ == PrinterFamily::kNone),
        paper_width_(wide_ ? kWidePaperWidth : kLetterWidth),
        carriage_(plain_text_ ? kPlainTextCarriage : wide_ ? kWideCarriage : kCarriage) {
    Reset();
    StartPage();
  }

  void Run() {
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
    FinishPage();
    if (!handed_over_any_) finished_(BlankPage(held_blanks_.front().size));
  }

 private:
  // Reading the job, byte by byte as it comes. Past the end every read is
  // -1, which no command takes.
  using Traits = std::streambuf::traits_type;
  bool AtEnd() { return Peek() < 0; }
  int Next() {
    Traits::int_type byte = job_.sbumpc();
    return Traits::eq_int_type(byte, Traits::eof()) ? -1 : Traits::to_int_type(Traits::to_char_type(byte));
  }
  int Peek() {
    Traits::int_type byte = job_.sgetc();
    return Traits::eq_int_type(byte, Traits::eof()) ? -1 : Traits::to_int_type(Traits::to_char_type(byte));
  }
  // Up to count bytes, fewer where the job ends.
  std::string Read(std::size_t count) {
    std::string bytes(count, '\0');
    std::streamsize got = job_.sgetn(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, got)));
    return bytes;
  }

  // The paper.
  Page& page() { return page_; }
  double CellWidth() const { return kPointsPerInch / pitch_ * (double_width_ ? 2 : 1); }

  void Reset() {
    pitch_ = 10;
    font_size_ = family_ == PrinterFamily::kPcl ? kPclFontSize : kDotMatrixFontSize;
    bold_ = underline_ = double_width_ = false;
    line_spacing_ = kNormalLine;
    form_length_ = kLetterLength;
  }

  void StartPage() {
    page_ = Page();
    page_.width = paper_width_;
    page_.height = form_length_;
    strikes_.Clear();
    widest_line_ = 0;
    y_ = 0;
    // Graphics never run on onto the next sheet.
    band_.reset();
    raster_image_.reset();
    raster_active_ = false;
  }

  // A finished page goes out at once, but blank pages wait for a page with
  // something on it: the blank pages at the end of the job are dropped.
  // They wait as runs of one size, so that no job of form feeds fills the
  // memory.
  void FinishPage() {
    const Page out = Finished();
    if (out.Blank()) {
      const PageSize size{out.width, out.height};
      if (held_blanks_.empty() || !(held_blanks_.back().size == size)) held_blanks_.push_back({size, 0});
      ++held_blanks_.back().count;
      return;
    }
    for (const BlankRun& run : held_blanks_)
      for (std::size_t i = 0; i < run.count; ++i) finished_(BlankPage(run.size));
    held_blanks_.clear();
    finished_(out);
    handed_over_any_ = true;
  }

  // The page as it goes out: on the station printer's own paper, as wide
  // as a plain text's lines need, or laid on the office printer's sheet.
  Page Finished() {
    const double carriage = plain_text_ ? std::max(kCarriage, widest_line_) : carriage_;
    if (sheet_) return PlacedOnSheet(page_, Frame{kLeftEdge, carriage}, *sheet_);
    if (plain_text_) page_.width = std::max(page_.width, carriage + 2 * kLeftEdge);
    return std::move(page_);
  }

  struct PageSize {
    double width = 0, height = 0;
    bool operator==(const PageSize&) const = default;
  };
  struct BlankRun {
    PageSize size;
    std::size_t count = 0;
  };
  static Page BlankPage(PageSize size) {
    Page blank;
    blank.width = size.width;
    blank.height = size.height;
    return blank;
  }

  void NewPage() {
    FinishPage();
    StartPage();
  }

  void FormFeed() {
    EndRaster();
    NewPage();
  }

  // Continuous paper: a line that would not fit lands on the next form.
  void Advance(double distance) {
    y_ += distance;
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
      glyph.height = line_spacing_;
      glyph.size = font_size_;
      glyph.byte = static_cast<unsigned char>(byte);
      glyph.bold = bold_;
      glyph.underline = underline_;
      strikes_.Strike(page(), glyph);
      widest_line_ = std::max(widest_line_, x_ + cell);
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

  // One dot column of bit-image graphics at the print position, added to
  // the band of columns it continues. The head prints nothing past the end
  // of the carriage.
  void GraphicsColumn(int bits, int needles, bool top_needle_is_high_bit) {
    if (x_ + kColumnDot > carriage_ + kSlack) {
      x_ += kColumnDot;
      return;
    }
    Bitmap& band = Band(needles);
    const std::size_t column = band.width;
    for (int needle = 0; needle < needles; ++needle)
      if (bits >= 0 && ((bits >> (top_needle_is_high_bit ? 7 - needle : needle)) & 1))
        band.Set(static_cast<std::size_t>(needle), column);
    band.width = column + 1;
    x_ += kColumnDot;
  }

  Bitmap& Band(int needles) {
    const double x = kLeftEdge + x_;
    if (band_) {
      Bitmap& band = page().images[*band_];
      if (Near(band.Right(), x) && Near(band.y, y_) && band.rows.size() == static_cast<std::size_t>(needles))
        return band;
    }
    Bitmap band;
    band.x = x;
    band.y = y_;
    band.dot_width = kColumnDot;
    band.dot_height = kNeedle;
    band.rows.resize(static_cast<std::size_t>(needles));
    page().images.push_back(std::move(band));
    band_ = page().images.size() - 1;
    return page().images.back();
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
    else if (is('*', 'b', 'W')) RasterRow(Count(value));
    else if (parameter == 'W' || is('&', 'p', 'X')) Skip(Count(value));
  }

  void SetLinesPerInch(double lines) {
    line_spacing_ = kPointsPerInch / std::clamp(lines, kFewestLinesPerInch, kMostLinesPerInch);
  }

  // A byte count as a command gives it; none is longer than a job can be.
  static std::size_t Count(double value) { return static_cast<std::size_t>(std::clamp(value, 0.0, 1e15)); }

  // Data of a command this preview does not draw.
  void Skip(std::size_t count) {
    char buffer[4096];
    while (count > 0) {
      std::streamsize got = job_.sgetn(buffer, static_cast<std::streamsize>(std::min(count, sizeof buffer)));
      if (got <= 0) return;
      count -= static_cast<std::size_t>(got);
    }
  }

  void StartRaster(bool at_cursor) {
    if (raster_active_) return;
    raster_active_ = true;
    raster_x_ = at_cursor ? x_ : 0;
    raster_y_ = y_;
    raster_image_.reset();
  }

  void EndRaster() {
    if (!raster_active_) return;
    raster_active_ = false;
    if (raster_y_ > y_) Advance(raster_y_ - y_);
  }

  // One row of dots, the first in the high bit of the first byte, added
  // to the raster's image; what lies beyond the paper is lost. The margin
  // blanks the jobs send before each row move the cursor but not the
  // raster, which stays where it started until it ends.
  void RasterRow(std::size_t count) {
    StartRaster(false);
    const double x = kLeftEdge + raster_x_;
    const bool on_paper = raster_y_ + raster_dot_ <= page().height + kSlack;
    const auto room = static_cast<std::size_t>(on_paper ? std::max(0.0, (page().width - x) / raster_dot_ + kSlack) : 0);
    const std::size_t kept = std::min(count, (room + 7) / 8);
    std::string row = Read(kept);
    Skip(count - kept);  // beyond the paper
    if (on_paper) RasterImage(x).AppendRow(row, std::min(row.size() * 8, room));
    raster_y_ += raster_dot_;
    x_ = raster_x_;  // back to the raster's left edge, as the cursor of a laser printer goes
  }

  Bitmap& RasterImage(double x) {
    if (raster_image_) {
      Bitmap& image = page().images[*raster_image_];
      if (Near(image.x, x) && Near(image.Bottom(), raster_y_) && image.dot_height == raster_dot_ &&
          image.rows.size() < kTallestImage)
        return image;
    }
    Bitmap image;
    image.x = x;
    image.y = raster_y_;
    image.dot_width = image.dot_height = raster_dot_;
    page().images.push_back(std::move(image));
    raster_image_ = page().images.size() - 1;
    return page().images.back();
  }

  std::streambuf& job_;
  const PageSink& finished_;
  std::optional<Sheet> sheet_;
  PrinterFamily family_;
  bool wide_;  // the 132-column printers
  bool plain_text_;  // a printer without control texts
  double paper_width_;
  double carriage_;  // how far the print head goes
  Page page_;
  CellStrikes strikes_;
  double widest_line_ = 0;  // from column 1 to the right of the page's rightmost character
  std::vector<BlankRun> held_blanks_;
  bool handed_over_any_ = false;

  double x_ = 0, y_ = 0;  // print position: from column 1, and the top of the line
  double pitch_ = 10, font_size_ = kDotMatrixFontSize, line_spacing_ = kNormalLine, form_length_ = kLetterLength;
  bool bold_ = false, underline_ = false, double_width_ = false;
  std::optional<std::size_t> band_;  // the image of the last graphics column

  bool in_graphics_ = false;
  enum class DataproductsGraphics { kOff, kArmed, kRow, kBetweenRows };
  DataproductsGraphics dataproducts_graphics_ = DataproductsGraphics::kOff;

  bool raster_active_ = false;
  double raster_x_ = 0, raster_y_ = 0, raster_dot_ = kPointsPerInch / 75;
  std::optional<std::size_t> raster_image_;  // the image the raster's next row continues
};

}  // namespace

void InterpretPrintJob(std::istream& job, const JobOptions& options, const PageSink& finished) {
  if (std::streambuf* bytes = job.rdbuf()) Interpreter(*bytes, options, finished).Run();
}

void InterpretPrintJob(std::istream& job, int printer_type, const PageSink& finished) {
  InterpretPrintJob(job, JobOptions{printer_type, std::nullopt}, finished);
}

std::vector<Page> InterpretPrintJob(std::string_view job, int printer_type) {
  return InterpretPrintJob(job, JobOptions{printer_type, std::nullopt});
}

std::vector<Page> InterpretPrintJob(std::string_view job, const JobOptions& options) {
  // Read in place: the buffer only ever reads, never writes.
  struct ViewBuffer : std::streambuf {
    explicit ViewBuffer(std::string_view bytes) {
      char* begin = const_cast<char*>(bytes.data());
      setg(begin, begin, begin + bytes.size());
    }
  } buffer(job);
  std::istream in(&buffer);
  std::vector<Page> pages;
  InterpretPrintJob(in, options, [&pages](const Page& page) { pages.push_back(page); });
  return pages;
}

}  // namespace qor::preview
