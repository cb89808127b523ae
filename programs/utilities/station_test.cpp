#include "programs/utilities/station_test.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "barcode/bar_code.h"
#include "devices/device_codes.h"
#include "devices/printer_types.h"
#include "devices/serial_lines.h"
#include "forms/grid.h"
#include "frame/startup.h"
#include "programs/utilities/device_tests.h"
#include "programs/utilities/station_devices.h"
#include "programs/utilities/utilities.h"
#include "records/stations.h"
#include "screen/field_input.h"
#include "screen/screen.h"

namespace qor {

namespace {

constexpr int kTagPrinter = 12;
constexpr int kCashDrawer = 20;
constexpr int kWand = 21;
constexpr int kReservedWand = 22;  // tested as a wand
constexpr int kFirstConveyor = 23;
constexpr int kLastConveyor = 25;

constexpr int kHeadingColumn = 20;
constexpr int kCharacterSetLines = 10;
constexpr int kCharacterSetWidth = 75;
constexpr int kTagField = 25;
constexpr int kSampleTags = 3;

constexpr std::string_view kMenuMessage = "<Esc>";

// The prompt before a test: its cancel text on the message bar, its ready
// text on the prompt line and the column of the key field there.
struct ReadyPrompt {
  std::string_view cancel;
  std::string_view ready;
  int column;
};
constexpr ReadyPrompt kPrinterReady{" <Esc> ", "Ready Printer with Paper...Press <->", 40};
constexpr ReadyPrompt kTagPrinterReady{" <Esc>=Cancel ", "Ready Tag Printer...Press <->", 31};
constexpr ReadyPrompt kCashDrawerReady{" <Esc>=Cancel ", "Ready Cash Drawer...Press <->", 33};

// Whether the user starts the test (the "-" key) rather than leaving (Esc).
bool Ready(Context& ctx, const ReadyPrompt& prompt) {
  ShowMessage(ctx, prompt.cancel);
  ShowPrompt(ctx, prompt.ready);
  return !InputField(ctx, prompt.column, 24, "K", 1, 0, {.key_table_mask = "10005"}).EndedBy("ESC");
}

void Heading(platform::PrintJob& job, std::string_view text) {
  job.Column(kHeadingColumn).Text(text).EndLine();
}

void EmptyLines(platform::PrintJob& job, int count) {
  for (int line = 0; line < count; ++line) job.EndLine();
}

// The printable characters from the blank to "~", over and over, ten
// lines of them.
void CharacterSet(platform::PrintJob& job) {
  constexpr int kFirst = 32, kLast = 126;
  int code = kFirst;
  for (int line = 0; line < kCharacterSetLines; ++line) {
    std::string text;
    for (int k = 0; k < kCharacterSetWidth; ++k) {
      text += static_cast<char>(code);
      code = code == kLast ? kFirst : code + 1;
    }
    job.Text(text).EndLine();
  }
}

std::string PrinterName(const PrinterValues& printer, int code) {
  return code >= 0 && code < static_cast<int>(printer.device_names.size()) ? printer.device_names[code] : "";
}

// The sample mark-in tags: the printer's set-up once, then each tag's
// five lines.
std::vector<std::string> SampleTagLines() {
  const std::string esc = "\x1b";
  std::vector<std::string> lines{esc + "R\x1e\x10" + std::string(16, '\x12')};
  for (int tag = 0; tag < kSampleTags; ++tag) {
    lines.push_back(std::string(5, '\n') + "\x0e   " + std::to_string(kSampleTags));
    lines.push_back("\x0e 123456");
    lines.push_back(esc + "8" + "Last Name, First");
    lines.push_back("\n" + esc + "8" + "MON  99/99/99  AM");
    lines.push_back("\x10" + esc + "Z");
  }
  return lines;
}

// One run of the test: this station's ports as read when it started, and
// the port tested last, where the menu's bar comes back to.
class StationTest {
 public:
  explicit StationTest(Context& ctx) : ctx_(ctx), station_(ThisStation(ctx.system)) {
    devices_ = PeripheralFile(ctx.services.files, platform::Access::kRead).ReadDevices(station_);
    // The bar code reads the printer type from here.
    ctx.system.text[8] = StationDeviceCodes(devices_);
    FillDeviceNames(ctx);
  }

  void Run() {
    while (true) {
      BuildPortList(ctx_, station_, devices_, last_port_);
      ShowMessage(ctx_, menu_message_);
      menu_message_ = kMenuMessage;
      ShowPrompt(ctx_, "Select Device To Test");
      const GridResult end = RunGrid(ctx_, {.mode = GridMode::kSelect, .key_table_mask = "1"});
      if (end.Escaped()) return;
      last_port_ = end.grid_row;
      TestPort(last_port_);
    }
  }

 private:
  // A device that fails (a port that cannot be opened, a printer that
  // takes nothing) is shown, and the menu comes back.
  void TestPort(int port) {
    try {
      if (port == 1) {
        TestPrinter();
        return;
      }
      TestSerialDevice(platform::SerialPortNumber(port - 1), DeviceCodeValue(devices_.item[port - 1]));
    } catch (const Error& error) {
      ShowFileError(ctx_, error);
    }
  }

  // The printer port is tested whatever its code says.
  void TestPrinter() {
    if (!Ready(ctx_, kPrinterReady)) return;
    SetUpPrinter(ctx_, StationPrinterType(ctx_));
    ShowMessage(ctx_, " Printing... ");
    ctx_.services.terminal.Present(ctx_.screen);
    platform::DiscardKeysStruckMeanwhile discard(ctx_.services.keyboard);
    platform::PrintJob job(ctx_.services.printer);
    PrintTestPage(ctx_, job);
    const std::string note = platform::DeliveryNote(job.Finish());
    if (!note.empty()) menu_message_ = note + "   <Esc>";
  }

  void TestSerialDevice(platform::SerialPortNumber port, int code) {
    if (code == 0) {
      ShowMessage(ctx_, " * No Device Assigned * ");
      WaitForEsc(ctx_);
    } else if (code == kTagPrinter) {
      TestTagPrinter(port);
    } else if (code == kCashDrawer) {
      TestCashDrawer(port);
    } else if (code == kWand || code == kReservedWand) {
      ScanTest(ctx_, port);
      // Its screens covered the menus; the port list is drawn on a clear area.
      ClearRect(ctx_, 2, 1, 21, 80);
    } else if (code >= kFirstConveyor && code <= kLastConveyor) {
      ConveyorTest(ctx_, port, code);
    }
  }

  void TestTagPrinter(platform::SerialPortNumber port) {
    if (!Ready(ctx_, kTagPrinterReady)) return;
    ShowMessage(ctx_, " Printing Mark-In Tags ... ");
    ctx_.services.terminal.Present(ctx_.screen);
    platform::DiscardKeysStruckMeanwhile discard(ctx_.services.keyboard);
    const std::unique_ptr<platform::SerialPort> open =
        ctx_.services.serial.Open(port, platform::LineSettingsFor(9600, "N", 8, 1));
    for (const std::string& line : SampleTagLines()) WriteSerialLine(*open, kTagField, line);
  }

  // The drawer needs no line settings; the port opens with the usual ones.
  void TestCashDrawer(platform::SerialPortNumber port) {
    if (!Ready(ctx_, kCashDrawerReady)) return;
    const std::unique_ptr<platform::SerialPort> open = ctx_.services.serial.Open(port, platform::LineSettings{});
    OpenCashDrawer(*open);
  }

  Context& ctx_;
  StationNumber station_;
  StationDevicesRecord devices_;
  int last_port_ = 0;
  std::string menu_message_{kMenuMessage};
};

}  // namespace

void PrintTestPage(Context& ctx, platform::PrintJob& job) {
  const PrinterValues& p = ctx.printer;
  job.EndLine();
  job.Control(p.pica).EndLine();
  Heading(job, "PRINTER: " + PrinterName(p, StationPrinterType(ctx)));
  job.EndLine();
  job.Control(p.bold_on).Text("BBBBBBBBBBBB Bold Print").Control(p.bold_off).EndLine();
  job.Control(p.underline_on).Text("UUUUUUUUUUUU Underlined Print").Control(p.underline_off).EndLine();
  job.EndLine();
  Heading(job, "CHARACTER PITCH");
  job.EndLine();
  job.Control(p.pica).Text("PPPPPPPPPPPP Pica Mode").EndLine();
  job.Control(p.elite).Text("EEEEEEEEEEEE Elite Mode").Control(p.elite_end).EndLine();
  job.Control(p.condensed).Text("CCCCCCCCCCCC Condensed Mode").Control(p.pica).EndLine();
  job.EndLine();
  Heading(job, "ELONGATED CHARACTER PITCH");
  job.EndLine();
  job.Control(p.pica).Control(p.elongated_on).Text("1234567890123456 Pica Mode").EndLine();
  job.Control(p.elite).Control(p.elongated_on).Text("1234567890123456 Elite Mode").Control(p.elite_end).EndLine();
  job.Control(p.condensed)
      .Control(p.elongated_on)
      .Text("1234567890123456 Condensed Mode")
      .Control(p.pica)
      .EndLine();
  job.Control(p.elongated_off).EndLine();
  EmptyLines(job, 2);
  CharacterSet(job);
  EmptyLines(job, 2);
  Heading(job, "3 of 9 BAR CODE TEST");
  EmptyLines(job, 2);
  PrintBarCode(ctx, job, "9999991A", kHeadingColumn, 4);
  EmptyLines(job, 3);
  Heading(job, "END OF TEST");
  job.FormFeed();
}

// The port list of this station until Esc, under the peripheral file's
// lock all along, so that no station assigns devices meanwhile. Nothing is
// written.
void TestStation(Context& ctx) {
  PeripheralFileLock lock(ctx);
  if (!lock.held()) {
    ShowPause(ctx, kPeripheralFileLocked);
    return;
  }
  try {
    StationTest(ctx).Run();
    lock.Release();
  } catch (const Error& error) {
    ShowFileError(ctx, error);
  }
}

}  // namespace qor
