#include "programs/company/company_form.h"

#include "forms/grid.h"
#include "frame/startup.h"
#include "network/shared_files.h"
#include "platform/save_guard.h"
#include "screen/screen.h"
#include "screen/text_format.h"

namespace qor {

namespace {

struct FormRow {
  const char* label;
  const char* type;
  int length;
  const char* alignment;
  int field;  // the company file field the row shows
};

constexpr FormRow kFormRows[] = {
    {"Branch Number:", "PI", 2, "R", 1},
    {"Sales Manager:", "A", 30, "L", 9},
    {"A/R Manager:", "A", 30, "L", 10},
    {"Phone:", "A", 12, "L", 8},
    {"Company Name:                              ", "A", 24, "L", 2},
    {"Address 1:", "A", 30, "L", 3},
    {"Address 2:", "A", 30, "L", 4},
    {"City:", "A", 15, "L", 5},
    {"State:", "A", 2, "L", 6},
    {"Zip:", "A", 10, "L", 7},
    {"High # Conveyor 1:", "PI", 4, "L", 13},
    {"High # Conveyor 2:", "PI", 4, "L", 14},
    {"High # Conveyor 3:", "PI", 4, "L", 15},
};
constexpr int kFormRowCount = static_cast<int>(std::size(kFormRows));
constexpr int kCompanyNameRow = 5;

void DescribeGrid(GridValues& grid) {
  grid.Show({.rows = kFormRowCount,
             .layout = 4,
             .spacing = 1,
             .style = 5,
             .format_by = 1,
             .top = 5,
             .left = 30,
             .row = 1,
             .column = 1,
             .exit_on_find = false});
}

std::string FormValue(const FormRow& form, const CompanyFields& fields) {
  return JustifyLeft(kJustifyText, form.length, 0, fields.field[form.field]);
}

}  // namespace

void BuildCompanyForm(GridValues& grid, const CompanyFields& fields) {
  grid.ClearCells();
  grid.Cell(0, 0) = "COMPANY INFORMATION";
  grid.Cell(0, 1) = std::string(30, ' ');
  for (int row = 1; row <= kFormRowCount; ++row) {
    const FormRow& form = kFormRows[row - 1];
    grid.Cell(row, 0) = form.label;
    grid.Cell(row, 1) = FormValue(form, fields);
    grid.Format(row) = CellFormat{form.type, form.length, 0, form.alignment};
  }
  DescribeGrid(grid);
}

void TakeCompanyForm(const GridValues& grid, CompanyFields& fields) {
  for (int row = 1; row <= kFormRowCount; ++row) fields.field[kFormRows[row - 1].field] = grid.Cell(row, 1);
}

CompanyChanges ChangedCompanyFields(const GridValues& grid, const CompanyFields& read) {
  CompanyChanges changes;
  for (int row = 1; row <= kFormRowCount; ++row) {
    const FormRow& form = kFormRows[row - 1];
    if (grid.Cell(row, 1) != FormValue(form, read)) changes[form.field] = grid.Cell(row, 1);
  }
  return changes;
}

void SaveCompanyChanges(Context& ctx, const CompanyChanges& changes) {
  if (changes.empty()) return;
  // The lock is taken before the file is read again, so that what another
  // station saved meanwhile is kept, and the new line replaces the old one
  // in one step, so that neither a second writer nor a reader ever meets an
  // emptied file.
  LogRecordLock(ctx, kCompanyFileName, 1);
  LockLoggedRecords(ctx, 1);
  platform::SaveGuard hold_hang_up;
  try {
    CompanyFields now = ReadCompanyFile(ctx.services.files);
    for (const auto& [field, value] : changes) now.field[field] = value;
    WriteCompanyFile(ctx.services.files, now);
  } catch (...) {
    ClearRecordLocks(ctx);
    throw;
  }
  ClearRecordLocks(ctx);
  ClearSharedFile(ctx, kCompanyFileName);
}

void EditCompanyInformation(Context& ctx) {
  CompanyFields fields = ReadCompanyFile(ctx.services.files);
  ClearSharedFile(ctx, kCompanyFileName);
  ShowTitle(ctx, "Company Information", ctx.system.text[1], ctx.system.start_date);
  ClearRect(ctx, 2, 1, 25, 80);
  BuildCompanyForm(ctx.grid, fields);
  ShowMessage(ctx, "");
  ShowPrompt(ctx, "Edit Company Information, then press <Esc>");
  do {
    ctx.input.key_table_mask = "10045070";
    RunGrid(ctx, grid_mode::kEdit);
  } while (ctx.input.value != "ESC");
  ctx.system.text[1] = ctx.grid.Cell(kCompanyNameRow, 1);
  try {
    SaveCompanyChanges(ctx, ChangedCompanyFields(ctx.grid, fields));
  } catch (const platform::Error& unsaved) {
    // The file is as it was; say why nothing was saved before the menu
    // program takes over.
    ShowFileError(ctx, unsaved);
  }
}

}  // namespace qor
