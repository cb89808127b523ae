/*
 * Checks the printer and serial device lists, the control texts and the station's printer type
 * against tables spelled out in full. The expected control texts are written in a readable
 * notation that Parse turns into bytes through DeviceBytes, and TextsOf brings a station's printer
 * values into the same order, so the two arrays compare index by index. The printer list has a
 * table of its own, and one test ties it to the control texts: a listed printer has a row of texts
 * exactly when its family is not kNone. Tests that set up a station build a FakeStation of their
 * own.
 */
#include "devices/printer_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <span>

#include "context/fake_station.h"
#include "devices/device_bytes_for_tests.h"

namespace qor {
namespace {


using Texts = std::array<std::string, 15>;

// The order here must match the order in which the rows of kControlTexts are written, since the
// arrays are compared by index. A failure reports that index from 0: "text 12" is graphics_start.
Texts TextsOf(const PrinterValues& p) {
  return {p.form_length22, p.form_length66, p.pica,           p.condensed,     p.elite,
          p.elite_end,     p.elongated_on,  p.elongated_off,  p.bold_on,       p.bold_off,
          p.underline_on,  p.underline_off, p.graphics_start, p.graphics_row_end, p.graphics_end};
}

Texts Parse(const std::array<const char*, 15>& parts) {
  Texts texts;
  for (std::size_t i = 0; i < parts.size(); ++i) texts[i] = DeviceBytes(parts[i]);
  return texts;
}

// FormLength22, FormLength66, Pica, Condensed, Elite, EliteEnd, ElongatedOn,
// ElongatedOff, BoldOn, BoldOff, UnderlineOn, UnderlineOff, GraphicsStart,
// GraphicsRowEnd, GraphicsEnd.
const char* const kPclPica = "ESC (8U ESC (s0p10h12v0s0b3T";
const char* const kPclCondensed = "ESC (8U ESC (s0p16.66h8.5v0s0b0T";
// Used by type 7 alone: type 11 has the condensed text in its elite place too. Both go back to the
// pica text when elite ends.
const char* const kPclElite = "ESC (8U ESC (s0p12h10v0s0b8T";

// The fifteen texts of each printer type with control texts.
struct ControlTexts {
  int type;
  std::array<const char*, 15> texts;
};
// Rows are spelled out even where types agree, so a change to one type's differences shows up.
// Types 3 and 6 are equal, as are 8 and 9; 4 and 5 differ only in the condensed text, and 10
// differs from 9 only there. An empty string means the printer has no such text, as for elongated
// print of types 7 and 11.
const ControlTexts kControlTexts[] = {
    {1, {"ESC C {22}", "ESC C {66}", "{18}", "{15}", "ESC M", "ESC P", "ESC W1", "ESC W0", "ESC E", "ESC F",
         "ESC -1", "ESC -0", "ESC K", "ESC 1 {13} {10}", "ESC 2"}},
    {2, {"ESC C {22}", "ESC C {66}", "{18}", "{15}", "{15}", "ESC P", "ESC W1", "ESC W0", "ESC E", "ESC F",
         "ESC -1", "ESC -0", "ESC A {8} ESC 2 ESC K", "ESC 1 {13} {10}", "ESC 2"}},
    {3, {"ESC 2 {22}", "ESC 2 {66}", "ESC 6", "", "", "ESC 6", "ESC C", "ESC Z", "ESC 7", "ESC 9", "ESC U",
         "ESC V", "ESC P", "{14}", "{2}"}},
    {4, {"ESC L,176,175,$", "ESC L,528,527,$", "{2}", "{31}", "{30}", "{29}", "{1}", "{2}", "ESC b", "ESC c",
         "ESC f,1,$", "ESC f,0,$", "ESC x,0,$ {3}", "{3} {14}", "{3} {2}"}},
    {5, {"ESC L,176,175,$", "ESC L,528,527,$", "{2}", "{30}", "{30}", "{29}", "{1}", "{2}", "ESC b", "ESC c",
         "ESC f,1,$", "ESC f,0,$", "ESC x,0,$ {3}", "{3} {14}", "{3} {2}"}},
    {6, {"ESC 2 {22}", "ESC 2 {66}", "ESC 6", "", "", "ESC 6", "ESC C", "ESC Z", "ESC 7", "ESC 9", "ESC U",
         "ESC V", "ESC P", "{14}", "{2}"}},
    {7, {"ESC &l22P", "ESC &l66P", kPclPica, kPclCondensed, kPclElite, kPclPica, "", "", "ESC (s1B", "ESC (s0B",
         "ESC &dD", "ESC &d {64}", "ESC *t75R ESC *r1A ESC *b", "", "ESC *rB"}},
    {8, {"ESC C {22}", "ESC C {66}", "{18}", "{15}", "ESC :", "{18}", "ESC W1", "ESC W0", "ESC E", "ESC F",
         "ESC -1", "ESC -0", "ESC K", "ESC 1 {13} {10}", "ESC 2"}},
    {9, {"ESC C {22}", "ESC C {66}", "{18}", "{15}", "ESC :", "{18}", "ESC W1", "ESC W0", "ESC E", "ESC F",
         "ESC -1", "ESC -0", "ESC K", "ESC 1 {13} {10}", "ESC 2"}},
    {10, {"ESC C {22}", "ESC C {66}", "{18}", "ESC :", "ESC :", "{18}", "ESC W1", "ESC W0", "ESC E", "ESC F",
          "ESC -1", "ESC -0", "ESC K", "ESC 1 {13} {10}", "ESC 2"}},
    {11, {"ESC &l22P", "ESC &l66P", kPclPica, kPclCondensed, kPclCondensed, kPclPica, "", "", "ESC (s1B",
          "ESC (s0B", "ESC &dD", "ESC &d {64}", "ESC *t75R ESC *r1A ESC *b", "", "ESC *rB"}},
};

TEST(SetUpPrinter, FillsTheFifteenTextsOfEveryPrinterType) {
  for (const ControlTexts& c : kControlTexts) {
    SCOPED_TRACE("printer type " + std::to_string(c.type));
    FakeStation station;
    // Whatever a former set-up left behind is replaced, empty entries too.
    SetUpPrinter(station.context, 1);
    // Type 1 fills all fifteen texts, so if this call skipped an empty entry, as types 3, 6, 7 and
    // 11 have, type 1's text would still stand there. On a new station the entry would be empty
    // anyway and the omission would go unnoticed.
    SetUpPrinter(station.context, c.type);
    Texts got = TextsOf(station.context.printer), want = Parse(c.texts);
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "text " << i;
  }
}

TEST(SetUpPrinter, LeavesTheTextsAsTheyAreForTypesWithoutControlTexts) {
  // Covers "none" (0), the tag printer of the serial list (12), the one listed printer without a
  // family (13), codes without a device (14, 15), the first and last of the codes from 20 up, and
  // a negative code.
  for (int type : {0, 12, 13, 14, 15, 20, 24, -1}) {
    SCOPED_TRACE("printer type " + std::to_string(type));
    FakeStation station;
    SetUpPrinter(station.context, type);
    EXPECT_EQ(TextsOf(station.context.printer), Texts{}) << "a station without a known printer prints plain text";
    // The second half starts from filled texts: a type without control texts must not clear them
    // either, so the station still has to match one that was set up for type 9 alone.
    SetUpPrinter(station.context, 9);
    SetUpPrinter(station.context, type);
    FakeStation ibm;
    SetUpPrinter(ibm.context, 9);
    EXPECT_EQ(TextsOf(station.context.printer), TextsOf(ibm.context.printer));
  }
}

TEST(DeviceNames, GiveEachCodeItsTwentyCharacterText) {
  FakeStation station;
  FillDeviceNames(station.context);
  // The index is the device code, while the letter is the place in the code's own list, so letters
  // repeat: code 8 is fourth among the printers and code 12 fourth among the serial devices, and
  // both get D. Codes 14 to 19 have no device and stay empty.
  const std::array<const char*, 25> want = {
      "A  None or External ", "C  Epson FX80/100   ", "G  Okidata Microline", "H  Okidata 2410/80  ",
      "E  Dataproducts 8010", "F  Dataproducts 8020", "I  Okidata 2410/132 ", "J  Okidata Laserline",
      "D  Dataproducts 8012", "A  IBM Printer/80   ", "B  IBM Printer/132  ", "K  HP LaserJet +    ",
      "D  Tag Printer      ", "L  Standard Printer ", "", "", "", "", "", "",
      "B  Cash Drawer      ", "C  MSI Datawand     ", "E  Reserved         ", "F  Saratoga         ",
      "G  Speed Check      "};
  for (int code = 0; code < 25; ++code) {
    SCOPED_TRACE("device code " + std::to_string(code));
    EXPECT_EQ(station.context.printer.device_names[code], want[code]);
  }
}

// The printer list of a station's parallel port, in its order: each
// printer's code, its text in the list, its family and whether its
// carriage takes 132 columns.
struct ListedPrinter {
  int code;
  const char* text;
  PrinterFamily family;
  bool wide_carriage;
};
// The letter follows from the place, not from the code: code 9 at place 0 gets A, code 0 at place
// 12 gets M. The same code 0 reads "A" in the device names, which take its text from the serial
// list.
const ListedPrinter kPrinterList[] = {
    {9, "A  IBM Printer/80   ", PrinterFamily::kIbmEpson, false},
    {10, "B  IBM Printer/132  ", PrinterFamily::kIbmEpson, true},
    {1, "C  Epson FX80/100   ", PrinterFamily::kIbmEpson, false},
    {8, "D  Dataproducts 8012", PrinterFamily::kIbmEpson, false},
    {4, "E  Dataproducts 8010", PrinterFamily::kDataproducts, false},
    {5, "F  Dataproducts 8020", PrinterFamily::kDataproducts, false},
    {2, "G  Okidata Microline", PrinterFamily::kIbmEpson, false},
    {3, "H  Okidata 2410/80  ", PrinterFamily::kOkidata2410, false},
    {6, "I  Okidata 2410/132 ", PrinterFamily::kOkidata2410, true},
    {7, "J  Okidata Laserline", PrinterFamily::kPcl, false},
    {11, "K  HP LaserJet +    ", PrinterFamily::kPcl, false},
    {13, "L  Standard Printer ", PrinterFamily::kNone, false},
    {0, "M  None or External ", PrinterFamily::kNone, false},
};

TEST(PrinterTypes, AreThePrinterListInItsOrderEachWithItsFamily) {
  const std::span<const PrinterType> types = PrinterTypes();
  // Stops the test on a wrong size, because the loop runs over the real list and would otherwise
  // read past the end of kPrinterList if that list were longer.
  ASSERT_EQ(types.size(), std::size(kPrinterList));
  for (std::size_t place = 0; place < types.size(); ++place) {
    const ListedPrinter& want = kPrinterList[place];
    SCOPED_TRACE(want.text);
    EXPECT_EQ(types[place].code, want.code);
    EXPECT_EQ(DeviceListText(place, types[place].name), want.text);
    // FamilyOf and WideCarriage are asked by code, so this also tests the lookup, not just the
    // order of the rows.
    EXPECT_EQ(FamilyOf(want.code), want.family);
    EXPECT_EQ(WideCarriage(want.code), want.wide_carriage);
  }
  // Codes outside the printer list, the tag printer and serial devices among them, must fall back
  // to no family and a narrow carriage.
  for (int code : {12, 14, 15, 20, 21, 24, -1}) {
    EXPECT_EQ(FamilyOf(code), PrinterFamily::kNone) << code;
    EXPECT_FALSE(WideCarriage(code)) << code;
  }
}

TEST(PrinterTypes, EachWithAFamilyHasItsControlTextsSpelledHere) {
  for (const PrinterType& type : PrinterTypes()) {
    // Works in both directions: a listed printer given a family fails until its fifteen texts are
    // added above, and one without a family fails if it has a row there.
    const bool spelled = std::any_of(std::begin(kControlTexts), std::end(kControlTexts),
                                     [&](const ControlTexts& c) { return c.type == type.code; });
    EXPECT_EQ(spelled, type.family != PrinterFamily::kNone) << type.name;
  }
}

TEST(SerialDevices, AreTheSerialListInItsOrder) {
  const char* const want[] = {"A  None or External ", "B  Cash Drawer      ", "C  MSI Datawand     ",
                              "D  Tag Printer      ", "E  Reserved         ", "F  Saratoga         ",
                              "G  Speed Check      "};
  // The codes don't rise with the places: the tag printer, code 12, stands fourth between 21 and
  // 22 and so gets the letter D.
  const int codes[] = {0, 20, 21, 12, 22, 23, 24};
  const std::span<const SerialDevice> devices = SerialDevices();
  ASSERT_EQ(devices.size(), std::size(want));
  for (std::size_t place = 0; place < devices.size(); ++place) {
    EXPECT_EQ(devices[place].code, codes[place]) << want[place];
    EXPECT_EQ(DeviceListText(place, devices[place].name), want[place]);
  }
}

TEST(StationPrinterType, IsTheValueOfTheFirstDeviceCode) {
  struct Case {
    const char* codes;
    // Only the first two characters count: "0912..." gives 9, and "AB12" gives 0 although digits
    // follow. A single digit or a leading blank still gives its value, and an empty text gives 0.
    int type;
  } cases[] = {{"091200000000", 9}, {"110000000000", 11}, {"00", 0}, {"", 0}, {"7", 7}, {" 3", 3}, {"AB12", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes);
    FakeStation station;
    station.context.system.text[8] = c.codes;
    EXPECT_EQ(StationPrinterType(station.context), c.type);
  }
}

}  // namespace
}  // namespace qor
