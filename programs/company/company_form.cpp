#include "programs/company/company_form.h"

#include <string_view>
#include <vector>

#include "forms/grid.h"
#include "frame/lock_waits.h"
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
  const char* alignment;
  int field;  // the company file field the row shows, in its width (kCompanyFormWidths)
};

constexpr FormRow kFormRows[] = {
    {"Branch Number:", "PI", "R", 1},
    {"Sales Manager:", "A", "L", 9},
    {"A/R Manager:", "A", "L", 10},
    {"Phone:", "A", "L", 8},
    {"Company Name:                              ", "A", "L", 2},
    {"Address 1:", "A", "L", 3},
    {"Address 2:", "A", "L", 4},
    {"City:", "A", "L", 5},
    {"State:", "A", "L", 6},
    {"Zip:", "A", "L", 7},
    {"High # Conveyor 1:", "PI", "L", 13},
    {"High # Conveyor 2:", "PI", "L", 14},
    {"High # Conveyor 3:", "PI", "L", 15},
};
constexpr int kFormRowCount = static_cast<int>(std::size(kFormRows));
constexpr int kCompanyNameRow = 5;

void DescribeGrid(GridValues& grid) {
  grid.Show({.rows = kFormRowCount,
             .layout = GridLayout::kLabelledTable,
             .spacing = 1,
             .style = GridStyle::kSingleReverse,
             .format_by = FormatBy::kRow,
             .top = 5,
             .left = 30,
             .row = 1,
             .column = 1,
             .exit_on_find = false});
}

int Width(const FormRow& form) { return kCompanyFormWidths[form.field - 1]; }

std::string FormValue(const FormRow& form, const CompanyFields& fields) {
  return JustifyLeft(kJustifyText, Width(form), 0, fields.field[form.field]);
}

// "3", "3 and 5", "3, 5 and 14 to 21": runs of three or more as a range.
std::string FieldList(const std::vector<int>& fields) {
  std::vector<std::string> parts;
  for (std::size_t first = 0; first < fields.size();) {
    std::size_t last = first;
    while (last + 1 < fields.size() && fields[last + 1] == fields[last] + 1) ++last;
    if (last - first >= 2) {
      parts.push_back(std::to_string(fields[first]) + " to " + std::to_string(fields[last]));
    } else {
      for (std::size_t n = first; n <= last; ++n) parts.push_back(std::to_string(fields[n]));
    }
    first = last + 1;
  }
  std::string list;
  for (std::size_t n = 0; n < parts.size(); ++n) {
    if (n > 0) list += n + 1 == parts.size() ? " and " : ", ";
    list += parts[n];
  }
  return list;
}

// The labels of the form rows that show these fields, without their colons.
std::string LabelList(const std::vector<int>& fields) {
  std::string list;
  for (int field : fields) {
    for (const FormRow& form : kFormRows) {
      if (form.field != field) continue;
      const std::string_view label(form.label);
      if (!list.empty()) list += ", ";
      list += label.substr(0, label.find(':'));
    }
  }
  return list;
}

// Says which fields the form shows other than the file holds them, and
// that leaving unchanged keeps the file: a save is the user's choice.
std::string DamageMessage(const CompanyFileDamage& damage) {
  const std::string head = std::string(kCompanyFileName) + ": ";
  const std::string tail = " could not be read cleanly; leave with Esc unchanged to keep the file as it is";
  std::string fields;
  std::string labels;
  if (!damage.fields.empty()) {
    fields = (damage.fields.size() == 1 ? "field " : "fields ") + FieldList(damage.fields);
    if (const std::string shown = LabelList(damage.fields); !shown.empty()) labels = " (" + shown + ")";
  }
  std::string extra;
  if (damage.extra_items > 0) {
    extra = std::to_string(damage.extra_items) + (damage.extra_items == 1 ? " item" : " items") + " after field " +
            std::to_string(kCompanyFieldCount);
    if (!fields.empty()) extra = " and " + extra;
  }
  // The labels only where the message still fits the message and notice bars.
  std::string message = head + fields + labels + extra + tail;
  if (message.size() > 2 * platform::kColumns) message = head + fields + extra + tail;
  return message;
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
    grid.Format(row) = CellFormat{form.type, Width(form), 0, form.alignment};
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
  RewriteUnderFileLock(ctx, kCompanyFileName, [&] {
    CompanyFields now = ReadCompanyFile(ctx.services.files);
    for (const auto& [field, value] : changes) now.field[field] = value;
    WriteCompanyFile(ctx.services.files, now);
  });
}

void EditCompanyInformation(Context& ctx) {
  const CheckedCompanyFile read = ReadCheckedCompanyFile(ctx.services.files);
  const CompanyFields& fields = read.fields;
  ClearSharedFile(ctx, kCompanyFileName);
  ShowTitle(ctx, "Company Information", ctx.system.text[1], ctx.system.start_date);
  ClearRect(ctx, 2, 1, 25, 80);
  if (read.damage.Any()) ShowFileError(ctx, Error(DamageMessage(read.damage)));
  BuildCompanyForm(ctx.grid, fields);
  ShowMessage(ctx, "");
  ShowPrompt(ctx, "Edit Company Information, then press <Esc>");
  // Every key that ends the form but Esc goes back into it.
  while (!RunGrid(ctx, {.mode = GridMode::kEdit, .key_table_mask = "10045070"}).Escaped()) {
  }
  ctx.system.text[1] = ctx.grid.Cell(kCompanyNameRow, 1);
  try {
    SaveCompanyChanges(ctx, ChangedCompanyFields(ctx.grid, fields));
  } catch (const Error& unsaved) {
    // The file is as it was; say why nothing was saved before the menu
    // program takes over.
    ShowFileError(ctx, unsaved);
  }
}

}  // namespace qor
