// The file parameters shown ten rows a page, changed row by row, and
// printed.

#include <cstdlib>
#include <optional>
#include <string>

#include "base/text.h"
#include "forms/boxes.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "programs/filesetup/file_setup.h"
#include "screen/field_input.h"
#include "screen/print_using.h"
#include "screen/screen.h"
#include "screen/text_format.h"

namespace qor {

namespace {

using namespace file_column;

constexpr const char* kSetTitle = " QOR System Files ";
constexpr const char* kHeadings[] = {
    "File                Data Index Record  KByte      Records  KByte",
    "Description        Drive Drive  Limit  Limit       Used    Used ",
};
// The edit columns below follow from this mask. The description takes 19 columns and the first
// drive letter stands 22 characters in, so a line starting at column 6 has it at column 28; the
// index drive falls at 33 and the first digit of the record limit at 38. Since _K prints one K,
// the whole line is 66 columns wide. Move a field here and those constants must move with it.
constexpr const char* kRowMask = "\\                 \\  |!|  |!|  |#####| #####_K     ######  #####_K  ";
// The first three totals have more digits than the row fields above them, but each ends in the
// same column, so units stay under units.
constexpr const char* kTotalsMask = "File Totals                   ####### ######_K    #######  #####_K";
constexpr int kFirstLine = 6;    // screen line of a page's first row
constexpr int kTotalsLine = 17;
constexpr int kTableColumn = 6;  // where headings, rows and totals start
constexpr int kDataDriveColumn = 28;
constexpr int kIndexDriveColumn = 33;
constexpr int kRecordLimitColumn = 38;
constexpr int kLeastRecords = 10;
constexpr int kMostRecords = 36000;

// A drive is shown and printed as stored; a control byte from a damaged
// table never reaches the printer as a command.
std::string Printable(std::string text) {
  // The cast matters where char is signed: a byte above 127 would be negative there, count as less
  // than 32 and be replaced too.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return text;
}

// Page 1 starts at row 1 and page 2 at row 11, so FirstRowOf(page + 1) serves as the end of a
// page, itself excluded.
int FirstRowOf(int page) { return (page - 1) * kRowsPerPage + 1; }

// The screen line a row is edited on: page rows 1 to 10 on lines 6 to 15.
int LineOf(int row) { return kFirstLine - 1 + (row - 1) % kRowsPerPage + 1; }

void ShowPage(Context& ctx, const FileSetupState& state, int page) {
  ClearFrom(ctx, 2, 1);
  ShowTitle(ctx, kSetupTitle, kSetTitle, ctx.system.start_date);
  DrawFrame(ctx, 2, 1, 5, 80, false);
  DrawFrame(ctx, 5, 1, 16, 80, true);
  DrawFrame(ctx, 16, 1, 21, 80, true);
  PrintAt(ctx, 3, kTableColumn, kHeadings[0]);
  PrintAt(ctx, 4, kTableColumn, kHeadings[1]);
  int line = kFirstLine;
  for (int row = FirstRowOf(page); row < FirstRowOf(page + 1); ++row) {
    if (!HasRecords(state.table, row)) continue;
    PrintAtColour(ctx, line, 3, JustifyRight(kJustifyNumber, 2, row, ""), 2);
    PrintAtColour(ctx, line, kTableColumn, FileRowLine(state.table, row, state.used[row]), 1);
    ++line;
  }
  // The totals cover the whole table and not just the page, so they read the same on both pages.
  PrintAt(ctx, kTotalsLine, kTableColumn, FileTotalsLine(ComputeTotals(state.table, state.used)));
}

// A letter A to Z replaces the drive; anything else keeps it. The drive
// is shown again as it now stands, a typed letter upper-cased.
void AskDrive(Context& ctx, int line, int column, std::string& drive) {
  ShowNotice(ctx, "Drive Letter A-Z");
  if (const std::optional<char> letter = DriveLetterOf(InputField(ctx, column, line, "A", 1, 0).input_value))
    drive = std::string(1, *letter);
  PrintAtColour(ctx, line, column, Printable(drive.empty() ? " " : drive.substr(0, 1)), 1);
}

// The digits as typed, leading zeros included: every reader of the table
// takes the limit by its numeric value.
std::string AskRecordLimit(Context& ctx, int line) {
  while (true) {
    ShowNotice(ctx, "Record Limit (10 Thru 36000) Records");
    std::string typed = InputField(ctx, kRecordLimitColumn, line, "PI", 5, 0).input_value;
    const long limit = std::atol(typed.c_str());
    if (limit >= kLeastRecords && limit <= kMostRecords) return typed;
  }
}

void EditRow(Context& ctx, FileSetupState& state, int row) {
  auto& fields = state.table.fields[row];
  const int line = LineOf(row);
  // The Tab and Esc hints belong to the row question, so they are blanked while the fields are
  // asked for.
  ShowMessage(ctx, "");
  AskDrive(ctx, line, kDataDriveColumn, fields[kDataDrive]);
  // Only a row with a key length of at least 1 has an index, so the others go straight from the
  // data drive to the record limit.
  if (Decimal::FromText(fields[kKeyLength]) >= 1) AskDrive(ctx, line, kIndexDriveColumn, fields[kIndexDrive]);
  fields[kRecordLimit] = AskRecordLimit(ctx, line);
  // Measuring comes after the drives are stored, so the count is for the files on the new drive.
  state.used[row] = SizeRow(state.table, row, ctx.services.files);
}

// The row typed, when it is one of the page shown and names a file.
std::optional<int> ChosenRow(const FileSetupState& state, int page, const std::string& answer) {
  const int row = std::atoi(answer.c_str());
  // The page range is tested before HasRecords, so a typed 0 or 99 never reaches the table as a
  // row number.
  if (row < FirstRowOf(page) || row >= FirstRowOf(page + 1) || !HasRecords(state.table, row)) return std::nullopt;
  return row;
}

bool AskSave(Context& ctx) {
  std::string answer;
  while (answer != "Y" && answer != "N") {
    ShowPrompt(ctx, "Save All Changes (Y,N)");
    answer = InputField(ctx, 24, 24, "L", 1, 0).input_value;
  }
  return answer == "Y";
}

bool PrinterReady(Context& ctx) {
  ShowMessage(ctx, " <Esc> ");
  ShowPrompt(ctx, "Ready Printer - Press <Enter> ");
  return !InputField(ctx, 34, 24, "A", 1, 0, {.key_table_mask = "1"}).EndedBy("ESC");
}

platform::Delivery PrintTable(Context& ctx, const FileSetupState& state) {
  const std::string rule(80, '=');
  platform::PrintJob job(ctx.services.printer);
  job.Column(35).Text(UpperCase(kSetTitle)).EndLine();
  job.Text(rule).EndLine();
  for (const char* heading : kHeadings) job.Text(std::string("    ") + heading).EndLine();
  job.Text(rule).EndLine();
  // Paper has no pages of ten: the rows of both screens follow each other in one list.
  for (int row = 1; row <= kFileTableRows; ++row) {
    if (!HasRecords(state.table, row)) continue;
    // The number and its blank fill three columns, and Column(5) puts the row under the headings,
    // which are indented by four spaces.
    job.Text(PrintUsing("## ", {Decimal(row)})).Column(5).Text(FileRowLine(state.table, row, state.used[row]));
    job.EndLine();
  }
  job.Text(rule).EndLine();
  job.Column(5).Text(FileTotalsLine(ComputeTotals(state.table, state.used))).EndLine();
  job.FormFeed();
  return job.Finish();
}

}  // namespace

std::optional<char> DriveLetterOf(std::string_view answer) {
  const char letter = answer.size() == 1 ? UpperCase(answer[0]) : '\0';
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  return letter;
}

std::string FileRowLine(const FileTable& table, int row, const Decimal& records_used) {
  const auto& fields = table.fields[row];
  return PrintUsing(kRowMask, {fields[kDescription], Printable(fields[kDataDrive]), Printable(fields[kIndexDrive]),
                               Decimal::FromText(fields[kRecordLimit]), KByteLimit(table, row), records_used,
                               KByteUsed(table, row, records_used)});
}

std::string FileTotalsLine(const FileTotals& totals) {
  return PrintUsing(kTotalsMask, {totals.record_limits, totals.kbyte_limits, totals.records_used, totals.kbyte_used});
}

void DisplayFileParameters(Context& ctx, FileSetupState& state) {
  for (int page = 1; page <= kPages; ++page) {
    ShowPage(ctx, state, page);
    ShowPrompt(ctx, "Press <Enter> ");
    ReadKey(ctx);
  }
}

void ChangeFileParameters(Context& ctx, FileSetupState& state) {
  int page = 1;
  ShowPage(ctx, state, page);
  while (true) {
    ShowMessage(ctx, " <Tab>=Next Screen     <Esc> ");
    ShowPrompt(ctx, "Select File Option");
    const InputResult typed = InputField(ctx, 21, 24, "PI", 2, 0, {.key_table_mask = "103"});
    if (typed.EndedBy("ESC")) break;
    if (typed.EndedBy("TAB")) {
      page = page % kPages + 1;
      ShowPage(ctx, state, page);
      continue;
    }
    const std::optional<int> row = ChosenRow(state, page, typed.input_value);
    if (!row) continue;
    EditRow(ctx, state, *row);
    ShowPage(ctx, state, page);
  }
  if (AskSave(ctx)) SaveChangedTable(ctx, state);
}

void PrintFileParameters(Context& ctx, FileSetupState& state) {
  if (!PrinterReady(ctx)) return;
  ShowMessage(ctx, " Printing... ");
  // No key is awaited until the job is delivered: the message must be on
  // the screen meanwhile.
  ctx.services.terminal.Present(ctx.screen);
  try {
    platform::DiscardKeysStruckMeanwhile discard(ctx.services.keyboard);
    const std::string note = platform::DeliveryNote(PrintTable(ctx, state));
    if (!note.empty()) state.menu_message = " " + note + "   <Esc> ";
  } catch (const Error& refused) {
    ShowFileError(ctx, refused);
  }
}

}  // namespace qor
