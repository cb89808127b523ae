#include <string>

#include "forms/boxes.h"
#include "forms/grid.h"
#include "frame/lock_waits.h"
#include "network/record_journal.h"
#include "network/shared_files.h"
#include "platform/save_guard.h"
#include "programs/pricelist/screens.h"
#include "screen/screen.h"
#include "screen/text_format.h"

namespace qor {

namespace {

// The rows of the department form.
enum FormRow {
  kNameRow = 1,
  kTicketPrintingRow,
  kTagPrintingRow,
  kTicketSequencingRow,
  kDepartmentSequenceRow,
  kMasterSequenceRow,
  kTaxCodeRow,
  kMaxPiecesRow,
};

std::string YesNo(bool on) { return on ? "Y" : "N"; }

void SetUpDepartmentPickList(GridValues& grid, const DepartmentNames& names, const DepartmentList& list) {
  grid.ClearCells();
  grid.Cell(0, 1) = JustifyLeft(kJustifyText, 22, 0, list.title);
  for (int department = 1; department <= kDepartments; ++department)
    grid.Cell(department, 1) = NumberDigit(department) + "  " + JustifyLeft(kJustifyText, 14, 0, names[department]);
  grid.Show({.rows = kDepartments,
             .layout = GridLayout::kHeadedList,
             .spacing = 1,
             .style = GridStyle::kSingle,
             .format_by = FormatBy::kRow,
             .top = list.top,
             .left = list.left,
             .row = list.department,
             .column = 1,
             .exit_on_find = true});
}

void FillDepartmentForm(GridValues& grid, int department, const DepartmentRecord& record,
                        const std::string& master_sequence) {
  struct Row {
    const char* label;
    CellFormat format;
    std::string value;
  };
  const Row rows[] = {
      {},
      {"Department Name:", {"A", 14, 0, "L"}, JustifyLeft(kJustifyText, 14, 0, record.name)},
      {"Enable Ticket Printing (Y,N):", {"L", 1, 0, "L"}, YesNo(record.TicketPrintingOn())},
      {"Enable Tag Printing (Y,N):", {"L", 1, 0, "L"}, YesNo(record.TagPrintingOn())},
      {"Enable Ticket Sequencing (Y,N):", {"L", 1, 0, "L"}, YesNo(record.TicketSequencingOn())},
      {"Department Sequence (0-990000):", {"PI", 6, 0, "R"}, JustifyRight(kJustifyZeroAsNumber, 6, 0, record.sequence)},
      {"Master Sequence (0-990000):", {"PI", 6, 0, "R"}, JustifyRight(kJustifyZeroAsNumber, 6, 0, master_sequence)},
      {"Sales Tax Table Code (0-10):", {"PI", 2, 0, "R"}, FormatDecimal(2, 0, record.tax_code).text},
      {"Max Pieces Per Ticket (0-9999):", {"PI", 4, 0, "R"}, JustifyRight(kJustifyNumber, 4, record.max_pieces, "")},
  };
  grid.ClearCells();
  grid.Cell(0, 0) = "Department " + std::to_string(department) + std::string(23, ' ');
  grid.Cell(0, 1) = std::string(14, ' ');
  for (int row = kNameRow; row <= kMaxPiecesRow; ++row) {
    grid.Cell(row, 0) = rows[row].label;
    grid.Format(row) = rows[row].format;
    grid.Cell(row, 1) = rows[row].value;
  }
}

void SetUpDepartmentForm(GridValues& grid) {
  grid.Show({.rows = kMaxPiecesRow,
             .layout = GridLayout::kLabelledTable,
             .spacing = 1,
             .style = GridStyle::kSingleReverse,
             .format_by = FormatBy::kRow,
             .top = 6,
             .left = 65,
             .row = 1,
             .column = 1,
             .exit_on_find = false});
}

DepartmentForm FormAsLeft(const GridValues& grid) {
  return DepartmentForm{grid.Cell(kNameRow, 1),           grid.Cell(kTicketPrintingRow, 1),
                        grid.Cell(kTagPrintingRow, 1),     grid.Cell(kTicketSequencingRow, 1),
                        grid.Cell(kDepartmentSequenceRow, 1), grid.Cell(kMasterSequenceRow, 1),
                        grid.Cell(kTaxCodeRow, 1),         grid.Cell(kMaxPiecesRow, 1)};
}

// A department record as the file holds it now; a damaged record reads
// as blank and is written anew.
DepartmentRecord ReadNow(DepartmentFile& file, long number) {
  try {
    return file.Read(number);
  } catch (const DamagedRecord&) {
    return {};
  }
}

// Record d and record 20 go together or not at all, through the station's
// journal, under the lock of record 20, which every department's save
// writes: saves take turns, and each puts only the rows its user changed
// (where the form as left differs from the form as shown) over the
// records as the file holds them at that moment. Item 1 is not ours and
// goes back as the file holds it, so a change the point-of-sale side made
// meanwhile stays. The record built, for the pick list's name.
BuiltDepartment SaveDepartment(Context& ctx, DepartmentFile& file, int department, const GridValues& shown,
                               const GridValues& left) {
  LogRecordLock(ctx, file.Name(), kMasterSequenceRecord);
  LockLoggedRecordsSaying(ctx, file.Name(), kMasterSequenceRecord);
  platform::SaveGuard hold_hang_up;
  try {
    const DepartmentRecord now = ReadNow(file, department);
    const DepartmentRecord master_now = ReadNow(file, kMasterSequenceRecord);
    GridValues merged = shown;
    FillDepartmentForm(merged, department, now, master_now.sequence);
    for (int row = kNameRow; row <= kMaxPiecesRow; ++row)
      if (left.Cell(row, 1) != shown.Cell(row, 1)) merged.Cell(row, 1) = left.Cell(row, 1);
    // The user's own rows passed the tax code check; a code above 10 that
    // the file holds now is the user's form's to replace.
    std::optional<BuiltDepartment> built = BuildDepartmentRecord(now, FormAsLeft(merged));
    if (!built) built = BuildDepartmentRecord(now, FormAsLeft(left));
    MultiRecordSave save(ctx);
    save.HoldsLock(file.Name(), kMasterSequenceRecord);
    for (EncodedRecord& record : file.EncodeDepartmentSave(department, *built, master_now)) save.Record(std::move(record));
    save.Commit();
    ClearRecordLocks(ctx);
    return *built;
  } catch (...) {
    ClearRecordLocks(ctx);
    throw;
  }
}

}  // namespace

DepartmentNames LoadDepartmentNames(Context& ctx) {
  DepartmentNamesRead read;
  try {
    DepartmentFile file(ctx.services.files, ctx.file_table, platform::Access::kRead);
    read = ReadDepartmentNames(file);
    ClearSharedFile(ctx, file.Name());
  } catch (const Error& unreadable) {
    read.fault = unreadable.what();
  }
  if (!read.fault.empty()) ShowFileError(ctx, std::runtime_error(read.fault));
  return read.names;
}

std::optional<int> PickDepartment(Context& ctx, const DepartmentNames& names, const DepartmentList& list) {
  SetUpDepartmentPickList(ctx.grid, names, list);
  const GridResult end = RunGrid(ctx);
  if (end.Escaped()) return std::nullopt;
  return PickedNumber(end);
}

int PickedNumber(const GridResult& end) { return end.input_value == "0" ? 10 : end.grid_row; }

void EditDepartments(Context& ctx, DepartmentNames& names) {
  int bar = 1;
  while (true) {
    ShowMessage(ctx, "<Esc>");
    ClearRect(ctx, 2, 1, 21, 80);
    ShowPrompt(ctx, "Select Department to Edit");
    std::optional<int> department =
        PickDepartment(ctx, names, {.title = "Edit Departments", .top = 6, .left = 2, .department = bar});
    if (!department) return;
    try {
      DepartmentFile file(ctx.services.files, ctx.file_table, platform::Access::kReadWrite);
      EditDepartment(ctx, names, file, *department);
      ClearSharedFile(ctx, file.Name());
    } catch (const Error& error) {
      ShowFileError(ctx, error);
    }
    bar = *department;
  }
}

void EditDepartment(Context& ctx, DepartmentNames& names, DepartmentFile& file, int department) {
  const std::string master_sequence = ReadOrBlank(ctx, [&] { return file.Read(kMasterSequenceRecord); }).sequence;
  const DepartmentRecord record = ReadOrBlank(ctx, [&] { return file.Read(department); });
  FillDepartmentForm(ctx.grid, department, record, master_sequence);
  const GridValues shown = ctx.grid;
  while (true) {
    SetUpDepartmentForm(ctx.grid);
    ShowMessage(ctx, "<Esc>");
    ShowNotice(ctx, "Set Sequence=0 to disable.  Master Sequence can be edited from any department.");
    ShowPrompt(ctx, "Edit Department Parameters, then press <Tab>");
    const GridResult end = RunGrid(ctx, {.mode = GridMode::kEdit, .key_table_mask = "103400"});
    ShowMessage(ctx, "");
    // Esc asks whether to save; only "N" leaves without saving.
    if (end.Escaped() && PromptBox(ctx, "   Save Changes? (Y,N)", 18, 35, "L", 1, 0) == "N") return;
    std::optional<BuiltDepartment> built = BuildDepartmentRecord(record, FormAsLeft(ctx.grid));
    if (!built) {
      // Tax code above 10: back into the form as the user left it, without
      // the save question's box.
      ClearRect(ctx, 17, 26, 21, 80);
      continue;
    }
    names[department] = SaveDepartment(ctx, file, department, shown, ctx.grid).record.name;
    return;
  }
}

}  // namespace qor
