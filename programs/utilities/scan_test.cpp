// The wand test: the user picks a scanning sequence, scans bins and
// tickets with the wand's command cards and transmits; the scans received
// are listed on the screen and on paper, the faulty ones marked. Nothing is
// written to any file.

#include <optional>
#include <string>
#include <vector>

#include "base/decimal.h"
#include "base/text.h"
#include "clock/clock_texts.h"
#include "forms/boxes.h"
#include "platform/printer.h"
#include "programs/utilities/device_tests.h"
#include "screen/field_input.h"
#include "screen/print_using.h"
#include "screen/screen.h"
#include "wand/scans.h"

namespace qor {

namespace {

using wand::ScanResult;
using wand::ScanSequence;
using wand::WandUpload;

constexpr int kResultsPerScreen = 15;
constexpr int kResultsPerPage = 30;
// In both pictures a pair of backslashes marks a text field as wide as the pair and the blanks
// between it; the source doubles each backslash. Location and ticket are six wide on screen and
// paper alike. LineItems must give its values in the order of these fields.
constexpr const char* kScreenLine = "####: \\    \\    \\    \\   \\         \\    \\          \\ ";
constexpr const char* kPrintLine = "###: \\    \\   \\    \\   \\        \\   \\           \\";
constexpr int kReportWidth = 49;  // the printed line's length

// A number as the results menu shows it: one leading blank.
std::string Spaced(std::size_t number) { return " " + std::to_string(number); }

std::optional<ScanSequence> AskSequence(Context& ctx) {
  while (true) {
    ClearFrom(ctx, 2, 1);
    DrawFrame(ctx, 5, 12, 11, 68, false);
    PrintAt(ctx, 7, 25, "1  Bin, Ticket, Bin, Ticket, etc...");
    PrintAt(ctx, 9, 25, "2  Ticket, Ticket, Ticket, etc...");
    ShowMessage(ctx, " <Esc>=Cancel ");
    ShowPrompt(ctx, "Select Scanning Sequence");
    const InputResult typed = InputField(ctx, 26, 24, "PI", 1, 0, {.key_table_mask = "1"});
    if (typed.EndedBy("ESC")) return std::nullopt;
    if (typed.input_value == "1") return ScanSequence::kBinTicket;
    if (typed.input_value == "2") return ScanSequence::kTicketsOnly;
  }
}

// The one location of every ticket of sequence 2, upper case; nothing
// when the user goes back with Esc.
std::optional<std::string> AskCommonLocation(Context& ctx) {
  ShowMessage(ctx, " Common Assignment For All Tickets Scanned     <Esc>=Abort ");
  ShowPrompt(ctx, "Enter Location");
  const InputResult typed = InputField(ctx, 16, 24, "A", 6, 0, {.key_table_mask = "1"});
  if (typed.EndedBy("ESC")) return std::nullopt;
  return UpperCase(typed.input_value);
}

void ShowInstructions(Context& ctx, ScanSequence sequence) {
  ClearFrom(ctx, 2, 1);
  DrawFrame(ctx, 4, 1, 6, 80, false);
  DrawFrame(ctx, 6, 1, 16, 80, true);
  PrintAtColour(ctx, 5, 28, " COMMAND CARD INSTRUCTIONS", 1);
  PrintAtColour(ctx, 8, 18, " TO BEGIN SCANNING: Scan (Clear-All-Data) Twice", 0);
  PrintAtColour(ctx, 10, 18,
                std::string(" SCANNING SEQUENCE: ") + (sequence == ScanSequence::kBinTicket
                                                           ? "Bin, Ticket, Bin, Ticket, etc... "
                                                           : "Ticket, Ticket, Ticket, etc... "),
                2);
  PrintAtColour(ctx, 12, 18, " TO END SCANNING  : Scan (Transmit Direct) once", 0);
  PrintAt(ctx, 14, 29, "Scan 50 Tickets Maximum");
}

// <+> goes on to the wand, Esc leaves the test.
bool ReadyForWand(Context& ctx) {
  ShowMessage(ctx, "<Esc>");
  ShowPrompt(ctx, "Press <+> Wait For Wand");
  return !InputField(ctx, 26, 24, "K", 1, 0, {.key_table_mask = "12"}).EndedBy("ESC");
}

// "Dept 2" for a ticket whose seventh character is 1.
std::string Department(const ScanResult& result) {
  // The check comes first because substr(6, 1) throws on a ticket shorter than six characters; a
  // faulty scan's department column stays blank. For 1234567K the seventh character is 7, which
  // gives Dept 8.
  if (!result.Good()) return "";
  const Decimal digit = Decimal::FromText(result.ticket.substr(6, 1));
  return "Dept " + (digit + Decimal(1)).ToText();
}

// The values of one result for either picture. substr(0, 6) starts at 0 and so cannot throw on a
// short or empty ticket; the department digit is left to Department, so 1234567K comes out as
// 123456 and Dept 8.
std::vector<PrintItem> LineItems(std::size_t number, const ScanResult& result) {
  return {Decimal(static_cast<long long>(number)), result.location, result.ticket.substr(0, 6), Department(result),
          result.error};
}

// Why a transmission gave no scans at all, where the user should know it.
std::string WhyNoScans(WandUpload::Outcome outcome) {
  switch (outcome) {
    case WandUpload::Outcome::kUnusable:
      return " Not A Wand Transmission - Transmit Again ";
    case WandUpload::Outcome::kIncomplete:
      return " Transmission Incomplete - Transmit Again ";
    default:
      return "";
  }
}

void ShowResults(Context& ctx, const std::vector<ScanResult>& results, const std::string& why_none) {
  ClearFrom(ctx, 2, 1);
  PrintAtColour(ctx, 3, 5, "       Loctn    Ticket   Department     Error Scans ", 2);
  int row = 4;
  for (std::size_t i = 0; i < results.size(); ++i) {
    PrintAtColour(ctx, row, 5, PrintUsing(kScreenLine, LineItems(i + 1, results[i])), 1);
    // Rows 4 to 18 hold fifteen results; then the list waits for Esc and clears from row 4,
    // keeping the heading in row 3. With 31 results it pauses after 15 and 30. With exactly 15 it
    // pauses too, and the closing prompt then stands under an empty list.
    if ((i + 1) % kResultsPerScreen == 0) {
      WaitForEsc(ctx);
      ClearFrom(ctx, 4, 1);
      row = 4;
    } else {
      ++row;
    }
  }
  if (!why_none.empty()) ShowMessage(ctx, why_none);
  ShowPrompt(ctx, "No More Tickets...Press <Enter> ");
  ReadKey(ctx);
}

// Builds one print job from the results. It keeps references to the context and the results, so
// both must outlive it; PrintResults uses it as a temporary within one statement.
class ResultsReport {
 public:
  ResultsReport(Context& ctx, const std::vector<ScanResult>& results, std::size_t errors)
      : ctx_(ctx), results_(results), errors_(errors), job_(ctx.services.printer) {}

  platform::Delivery Print() {
    // These controls go in front of the first heading with no line end between, and pica follows
    // the totals so that the elite pitch does not outlast the job.
    job_.Control(ctx_.printer.form_length22).Control(ctx_.printer.elite);
    Heading();
    for (std::size_t i = 0; i < results_.size(); ++i) {
      job_.Text(PrintUsing(kPrintLine, LineItems(i + 1, results_[i]))).EndLine();
      // Thirty results fill a page. The next heading follows at once, so exactly 30 results still
      // give a second page, with just the heading and the totals.
      if ((i + 1) % kResultsPerPage == 0) {
        job_.FormFeed();
        Heading();
      }
    }
    job_.Text(std::string(kReportWidth, '=')).EndLine();
    job_.Text("TOTAL SCANS         " + std::to_string(results_.size())).EndLine();
    job_.Text("ERROR SCANS IGNORED " + std::to_string(errors_)).EndLine();
    job_.Control(ctx_.printer.pica).FormFeed();
    return job_.Finish();
  }

 private:
  void Heading() {
    // Refreshed for each page, so a later page carries the time at which its own heading was
    // written.
    UpdateClock(ctx_);
    // "SCAN RESULTS" at w / 2 - 6, 18.5 rounded half up as every heading is.
    job_.Text(ctx_.clock.clock_text).Column((kReportWidth - 12 + 1) / 2).Text("SCAN RESULTS");
    // Columns count from 1: 49 - 8 = 41, so an eight-character date such as 01/15/26 fills columns
    // 41 to 48.
    job_.Column(kReportWidth - 8).Text(ctx_.system.start_date).EndLine();
    job_.Text("      Loctn   Ticket   Department   Error Scans").EndLine();
    job_.Text(std::string(kReportWidth, '=')).EndLine();
  }

  Context& ctx_;
  const std::vector<ScanResult>& results_;
  std::size_t errors_;
  platform::PrintJob job_;
};

// Prints the results once the printer is ready; a message for the results
// menu when the job went somewhere the user should be told of.
std::optional<std::string> PrintResults(Context& ctx, const std::vector<ScanResult>& results, std::size_t errors) {
  ShowMessage(ctx, " <Esc>=Cancel");
  ShowPrompt(ctx, "Ready Printer With Paper...Press <->");
  if (InputField(ctx, 40, 24, "K", 1, 0, {.key_table_mask = "10005"}).EndedBy("ESC")) return std::nullopt;
  try {
    platform::DiscardKeysStruckMeanwhile discard(ctx.services.keyboard);
    ShowMessage(ctx, " Printing... ");
    ctx.services.terminal.Present(ctx.screen);
    const std::string note = platform::DeliveryNote(ResultsReport(ctx, results, errors).Print());
    if (!note.empty()) return note + "   <Esc>=Retransmit/Abort";
  } catch (const Error& error) {
    ShowFileError(ctx, error);
  }
  return std::nullopt;
}

// Until Esc, which asks for a new transmission.
void ResultsMenu(Context& ctx, const std::vector<ScanResult>& results, std::size_t errors) {
  std::string message = " <Esc>=Retransmit/Abort ";
  while (true) {
    ClearFrom(ctx, 2, 1);
    DrawFrame(ctx, 3, 22, 5, 55, false);
    DrawFrame(ctx, 5, 22, 11, 55, true);
    PrintAtColour(ctx, 4, 25, "     Scan Results Menu     ", 2);
    PrintAtColour(ctx, 7, 25, "1  Display Scan Results", 0);
    PrintAt(ctx, 9, 25, "2  Print Scan Results");
    PrintAtColour(ctx, 17, 19,
                  "Total Scans= " + Spaced(results.size()) + "          " + "Error Scans= " + Spaced(errors), 1);
    ShowMessage(ctx, message);
    message = " <Esc>=Retransmit/Abort ";
    ShowPrompt(ctx, "Select Option");
    InputResult typed;
    do {
      typed = InputField(ctx, 16, 24, "PI", 1, 0, {.key_table_mask = "1"});
    } while (!typed.EndedBy("ESC") && typed.input_value != "1" && typed.input_value != "2");
    if (typed.EndedBy("ESC")) return;
    if (typed.input_value == "1") ShowResults(ctx, results, "");
    else if (std::optional<std::string> note = PrintResults(ctx, results, errors)) message = *note;
  }
}

// One transmission from the wand, the screen saying that it waits for it;
// nothing when the port cannot be opened, which the message bar then says.
std::optional<WandUpload> ReceiveScans(Context& ctx, platform::SerialPortNumber port, ScanSequence sequence) {
  ShowMessage(ctx, " Insert Wand ...   If using a Datawand I, Press Scan Trigger ");
  ShowPrompt(ctx, "Waiting For The Wand...Press <Esc> To Give Up");
  // The wait reads no key through the screen: it goes to the terminal first.
  ctx.services.terminal.Present(ctx.screen);
  WandUpload upload;
  try {
    upload = wand::ReadWandScans(ctx.services.serial, port, ctx.services.keyboard, sequence);
  } catch (const Error& error) {
    ShowFileError(ctx, error);
    return std::nullopt;
  }
  if (upload.records > 0) ShowMessage(ctx, wand::TotalScansText(upload));
  return upload;
}

}  // namespace

void ScanTest(Context& ctx, platform::SerialPortNumber port) {
  while (std::optional<ScanSequence> sequence = AskSequence(ctx)) {
    std::string location;
    if (*sequence == ScanSequence::kTicketsOnly) {
      std::optional<std::string> common = AskCommonLocation(ctx);
      if (!common) continue;
      location = *common;
    }
    while (true) {
      ShowInstructions(ctx, *sequence);
      if (!ReadyForWand(ctx)) return;
      std::optional<WandUpload> received = ReceiveScans(ctx, port, *sequence);
      if (!received) return;
      WandUpload& upload = *received;
      if (upload.outcome == WandUpload::Outcome::kAbandoned) continue;
      std::size_t errors = 0;
      for (ScanResult& result : upload.results) {
        if (*sequence == ScanSequence::kTicketsOnly) result.location = location;
        if (!result.Good()) ++errors;
      }
      ShowResults(ctx, upload.results, WhyNoScans(upload.outcome));
      if (errors == upload.results.size()) continue;
      ResultsMenu(ctx, upload.results, errors);
    }
  }
}

}  // namespace qor
