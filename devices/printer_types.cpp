/*
 * Keeps the tables of printers and serial devices and fills the Context's printer values from
 * them. A device code is looked up in the printer table; its family writes a full set of control
 * texts, and the type's own differences then change a few. The same entry answers for carriage
 * width and bar code form. The place of an entry in its table, not its code, gives the letter it
 * has in the device lists.
 */
#include "devices/printer_types.h"

#include "devices/device_codes.h"

#include <iterator>
#include <string_view>

namespace qor {

namespace {

// The escape stands in a literal of its own because a hex escape takes in every hex digit after
// it: "\x1bC" would not be ESC and "C".
std::string Esc(std::string_view rest) { return "\x1b" + std::string(rest); }
std::string Byte(int value) { return std::string(1, static_cast<char>(value)); }

// The Okidata 2410 printers frame their graphics rows with a prefix that
// the installation has never needed to be anything but empty.
const std::string kOkidata2410GraphicsPrefix;

// Like the other family setters, this one writes every control text, so nothing stays from a
// printer set up before. The spacing command in graphics_row_end comes before the line feed, so
// that the feed already uses it.
void SetIbmEpson(PrinterValues& p) {
  p.form_length22 = Esc("C") + Byte(22);
  p.form_length66 = Esc("C") + Byte(66);
  p.pica = Byte(18);
  p.condensed = Byte(15);
  p.elite = Esc(":");
  p.elite_end = Byte(18);
  p.elongated_on = Esc("W1");
  p.elongated_off = Esc("W0");
  p.bold_on = Esc("E");
  p.bold_off = Esc("F");
  p.underline_on = Esc("-1");
  p.underline_off = Esc("-0");
  p.graphics_start = Esc("K");
  p.graphics_row_end = Esc("1") + Byte(13) + Byte(10);
  p.graphics_end = Esc("2");
}

void SetOkidata2410(PrinterValues& p) {
  p.form_length22 = Esc("2") + Byte(22);
  p.form_length66 = Esc("2") + Byte(66);
  p.pica = Esc("6");
  // Empty means that nothing is sent, so condensed and elite text prints in the pitch in force.
  p.condensed = "";
  p.elite = "";
  p.elite_end = Esc("6");
  p.elongated_on = Esc("C");
  p.elongated_off = Esc("Z");
  p.bold_on = Esc("7");
  p.bold_off = Esc("9");
  p.underline_on = Esc("U");
  p.underline_off = Esc("V");
  p.graphics_start = Esc("P") + kOkidata2410GraphicsPrefix;
  p.graphics_row_end = kOkidata2410GraphicsPrefix + Byte(14);
  p.graphics_end = kOkidata2410GraphicsPrefix + Byte(2);
}

void SetDataproducts(PrinterValues& p) {
  // The first number is 8 for each line (22 * 8 = 176, 66 * 8 = 528), the second one less.
  p.form_length22 = Esc("L,176,175,$");
  p.form_length66 = Esc("L,528,527,$");
  p.pica = Byte(2);
  p.condensed = Byte(31);
  p.elite = Byte(30);
  p.elite_end = Byte(29);
  p.elongated_on = Byte(1);
  p.elongated_off = Byte(2);
  p.bold_on = Esc("b");
  p.bold_off = Esc("c");
  p.underline_on = Esc("f,1,$");
  p.underline_off = Esc("f,0,$");
  p.graphics_start = Esc("x,0,$") + Byte(3);
  p.graphics_row_end = Byte(3) + Byte(14);
  p.graphics_end = Byte(3) + Byte(2);
}

void SetPcl(PrinterValues& p) {
  p.form_length22 = Esc("&l22P");
  p.form_length66 = Esc("&l66P");
  // In PCL a lowercase letter ends one value and keeps the sequence open, and an uppercase one
  // closes it. This asks for fixed spacing, 10 characters to the inch and 12 point.
  p.pica = Esc("(8U") + Esc("(s0p10h12v0s0b3T");
  p.condensed = Esc("(8U") + Esc("(s0p16.66h8.5v0s0b0T");
  p.elite = Esc("(8U") + Esc("(s0p12h10v0s0b8T");
  // Leaving elite means choosing pica again, so pica must be set first.
  p.elite_end = p.pica;
  p.elongated_on = "";
  p.elongated_off = "";
  p.bold_on = Esc("(s1B");
  p.bold_off = Esc("(s0B");
  p.underline_on = Esc("&dD");
  p.underline_off = Esc("&d") + Byte(64);
  // The closing "*b" is left open: each row's byte count and data have to follow it.
  p.graphics_start = Esc("*t75R") + Esc("*r1A") + Esc("*b");
  p.graphics_row_end = "";
  p.graphics_end = Esc("*rB");
}

// A new family needs a case here, or its printers get no control texts.
void SetFamily(PrinterValues& p, PrinterFamily family) {
  switch (family) {
    case PrinterFamily::kIbmEpson: SetIbmEpson(p); break;
    case PrinterFamily::kOkidata2410: SetOkidata2410(p); break;
    case PrinterFamily::kDataproducts: SetDataproducts(p); break;
    case PrinterFamily::kPcl: SetPcl(p); break;
    case PrinterFamily::kNone: break;
  }
}

// Moving an entry changes the letters in the device list. Codes must differ, as the lookup takes
// the first match, and stay within 0 to 24, the places of device_names.
constexpr PrinterType kPrinterTypes[] = {
    {.code = 9,
     .name = "IBM Printer/80",
     .family = PrinterFamily::kIbmEpson,
     .bar_code = {.strike = BarCodeStrike::kTwice, .counted_columns = true}},
    {.code = 10,
     .name = "IBM Printer/132",
     .family = PrinterFamily::kIbmEpson,
     .wide_carriage = true,
     .differences = [](PrinterValues& p) { p.condensed = p.elite; },
     .bar_code = {.strike = BarCodeStrike::kTwice, .counted_columns = true}},
    {.code = 1,
     .name = "Epson FX80/100",
     .family = PrinterFamily::kIbmEpson,
     .differences =
         [](PrinterValues& p) {
           p.elite = Esc("M");
           p.elite_end = Esc("P");
         },
     .bar_code = {.strike = BarCodeStrike::kTwice, .counted_columns = true}},
    {.code = 8,
     .name = "Dataproducts 8012",
     .family = PrinterFamily::kIbmEpson,
     .bar_code = {.module_width = 2, .counted_columns = true, .setup = "\x1bn1"}},
    {.code = 4,
     .name = "Dataproducts 8010",
     .family = PrinterFamily::kDataproducts,
     .bar_code = {.module_width = 2}},
    {.code = 5,
     .name = "Dataproducts 8020",
     .family = PrinterFamily::kDataproducts,
     .differences = [](PrinterValues& p) { p.condensed = p.elite; }},
    {.code = 2,
     .name = "Okidata Microline",
     .family = PrinterFamily::kIbmEpson,
     .differences =
         [](PrinterValues& p) {
           // Byte 15 is also the family's condensed code, so both pitches print alike here.
           p.elite = Byte(15);
           p.elite_end = Esc("P");
           p.graphics_start = Esc("A") + Byte(8) + Esc("2") + Esc("K");
         },
     .bar_code = {.counted_columns = true}},
    {.code = 3, .name = "Okidata 2410/80", .family = PrinterFamily::kOkidata2410},
    {.code = 6, .name = "Okidata 2410/132", .family = PrinterFamily::kOkidata2410, .wide_carriage = true},
    {.code = 7,
     .name = "Okidata Laserline",
     .family = PrinterFamily::kPcl,
     .bar_code = {.strike = BarCodeStrike::kRaster, .module_width = 2}},
    {.code = 11,
     .name = "HP LaserJet +",
     .family = PrinterFamily::kPcl,
     .differences = [](PrinterValues& p) { p.elite = p.condensed; },
     .bar_code = {.strike = BarCodeStrike::kRaster, .module_width = 2}},
    {.code = 13, .name = "Standard Printer", .family = PrinterFamily::kNone},
    // No printer of its own: an external one is sent the counted form.
    {.code = 0, .name = "None or External", .family = PrinterFamily::kNone, .bar_code = {.counted_columns = true}},
};

// The codes share one numbering with the printers; only 0 stands in both tables.
constexpr SerialDevice kSerialDevices[] = {
    {0, "None or External"}, {20, "Cash Drawer"}, {21, "MSI Datawand"}, {12, "Tag Printer"},
    {22, "Reserved"},        {23, "Saratoga"},    {24, "Speed Check"},
};

const PrinterType* PrinterTypeOf(int code) {
  for (const PrinterType& type : kPrinterTypes)
    if (type.code == code) return &type;
  return nullptr;
}

constexpr std::size_t kDeviceNameWidth = 17;  // after the letter and two blanks

}  // namespace

std::span<const PrinterType> PrinterTypes() { return kPrinterTypes; }

std::span<const SerialDevice> SerialDevices() { return kSerialDevices; }

char DeviceListLetter(std::size_t place) { return static_cast<char>('A' + place); }

// The text is 20 characters long whatever the name: "A  IBM Printer/80" gets three blanks, and a
// name over 17 characters would be cut.
std::string DeviceListText(std::size_t place, std::string_view name) {
  std::string text = std::string(1, DeviceListLetter(place)) + "  " + std::string(name);
  text.resize(3 + kDeviceNameWidth, ' ');
  return text;
}

PrinterFamily FamilyOf(int printer_type) {
  const PrinterType* type = PrinterTypeOf(printer_type);
  return type ? type->family : PrinterFamily::kNone;
}

bool WideCarriage(int printer_type) {
  const PrinterType* type = PrinterTypeOf(printer_type);
  return type && type->wide_carriage;
}

// An unknown code gets the plain default form, not the entry of code 0 with its counted columns.
BarCodeForm BarCodeFormOf(int printer_type) {
  const PrinterType* type = PrinterTypeOf(printer_type);
  return type ? type->bar_code : BarCodeForm{};
}

void FillDeviceNames(Context& ctx) {
  auto& names = ctx.printer.device_names;
  // Codes without a device, such as 14 to 19, keep an empty name.
  names = {};
  for (std::size_t place = 0; place < std::size(kPrinterTypes); ++place)
    names[kPrinterTypes[place].code] = DeviceListText(place, kPrinterTypes[place].name);
  // Last, so that code 0 keeps the serial list's text.
  for (std::size_t place = 0; place < std::size(kSerialDevices); ++place)
    names[kSerialDevices[place].code] = DeviceListText(place, kSerialDevices[place].name);
}

// An unknown code or a type without a family leaves p as it was. The differences must run after
// the family, since some copy its texts: type 10 takes the family's elite as its condensed.
void SetUpPrinter(PrinterValues& p, int printer_type) {
  const PrinterType* type = PrinterTypeOf(printer_type);
  if (!type || type->family == PrinterFamily::kNone) return;
  SetFamily(p, type->family);
  if (type->differences) type->differences(p);
}

void SetUpPrinter(Context& ctx, int printer_type) { SetUpPrinter(ctx.printer, printer_type); }

// The six codes stand two digits each with the printer first, so "0700..." gives 7 and an empty
// text 0.
int StationPrinterType(const Context& ctx) {
  return DeviceCodeValue(std::string_view(ctx.system.text[8]).substr(0, 2));
}

}  // namespace qor
