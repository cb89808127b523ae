#include "devices/printer_types.h"

#include "devices/device_codes.h"

#include <string_view>

namespace qor {

namespace {

std::string Esc(std::string_view rest) { return "\x1b" + std::string(rest); }
std::string Byte(int value) { return std::string(1, static_cast<char>(value)); }

// The Okidata 2410 printers frame their graphics rows with a prefix that
// the installation has never needed to be anything but empty.
const std::string kOkidata2410GraphicsPrefix;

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
  p.pica = Esc("(8U") + Esc("(s0p10h12v0s0b3T");
  p.condensed = Esc("(8U") + Esc("(s0p16.66h8.5v0s0b0T");
  p.elite = Esc("(8U") + Esc("(s0p12h10v0s0b8T");
  p.elite_end = p.pica;
  p.elongated_on = "";
  p.elongated_off = "";
  p.bold_on = Esc("(s1B");
  p.bold_off = Esc("(s0B");
  p.underline_on = Esc("&dD");
  p.underline_off = Esc("&d") + Byte(64);
  p.graphics_start = Esc("*t75R") + Esc("*r1A") + Esc("*b");
  p.graphics_row_end = "";
  p.graphics_end = Esc("*rB");
}

}  // namespace

PrinterFamily FamilyOf(int printer_type) {
  switch (printer_type) {
    case 1: case 2: case 8: case 9: case 10: return PrinterFamily::kIbmEpson;
    case 3: case 6: return PrinterFamily::kOkidata2410;
    case 4: case 5: return PrinterFamily::kDataproducts;
    case 7: case 11: return PrinterFamily::kPcl;
    default: return PrinterFamily::kNone;
  }
}

void FillDeviceNames(Context& ctx) {
  auto& names = ctx.printer.device_names;
  names = {};
  names[0] = "A  None or External ";
  names[1] = "C  Epson FX80/100   ";
  names[2] = "G  Okidata Microline";
  names[3] = "H  Okidata 2410/80  ";
  names[4] = "E  Dataproducts 8010";
  names[5] = "F  Dataproducts 8020";
  names[6] = "I  Okidata 2410/132 ";
  names[7] = "J  Okidata Laserline";
  names[8] = "D  Dataproducts 8012";
  names[9] = "A  IBM Printer/80   ";
  names[10] = "B  IBM Printer/132  ";
  names[11] = "K  HP LaserJet +    ";
  names[12] = "D  Tag Printer      ";
  names[13] = "L  Standard Printer ";
  names[20] = "B  Cash Drawer      ";
  names[21] = "C  MSI Datawand     ";
  names[22] = "E  Reserved         ";
  names[23] = "F  Saratoga         ";
  names[24] = "G  Speed Check      ";
}

void SetUpPrinter(PrinterValues& p, int printer_type) {
  switch (FamilyOf(printer_type)) {
    case PrinterFamily::kIbmEpson: SetIbmEpson(p); break;
    case PrinterFamily::kOkidata2410: SetOkidata2410(p); break;
    case PrinterFamily::kDataproducts: SetDataproducts(p); break;
    case PrinterFamily::kPcl: SetPcl(p); break;
    case PrinterFamily::kNone: return;
  }
  switch (printer_type) {
    case 1:
      p.elite = Esc("M");
      p.elite_end = Esc("P");
      break;
    case 2:
      p.elite = Byte(15);
      p.elite_end = Esc("P");
      p.graphics_start = Esc("A") + Byte(8) + Esc("2") + Esc("K");
      break;
    case 5: p.condensed = p.elite; break;
    case 10: p.condensed = p.elite; break;
    case 11: p.elite = p.condensed; break;
    default: break;
  }
}

void SetUpPrinter(Context& ctx, int printer_type) { SetUpPrinter(ctx.printer, printer_type); }

int StationPrinterType(const Context& ctx) {
  return DeviceCodeValue(std::string_view(ctx.system.text[8]).substr(0, 2));
}

}  // namespace qor
