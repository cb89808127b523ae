#include <string>

#include "forms/boxes.h"
#include "forms/grid.h"
#include "network/shared_files.h"
#include "programs/pricelist/screens.h"
#include "screen/screen.h"
#include "screen/text_format.h"

namespace qor {

namespace {

// The mark of a cell the grid editor does not let the user change.
constexpr char kProtected = '\x01';

enum CategoryColumn { kNameColumn = 1, kPiecesColumn, kAmountColumn };

std::string Trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A number as a number prints: a blank where a minus sign would go.
std::string NumberText(int number) { return " " + std::to_string(number); }

// Column 2 of the category pick list: the categories of one department, by
// the names the change file has for them. A change record that cannot be
// read lists its category without a name, and the reason is shown, so
// that the other categories can still be edited.
void FillCategoryColumn(Context& ctx, int department) {
  GridValues& grid = ctx.grid;
  PriceChangeFile changes(ctx.services.files, ctx.file_table, platform::Access::kRead);
  grid.Cell(0, 2) = JustifyLeft(kJustifyText, 23, 0, grid.Cell(department, 1).substr(3));
  std::string fault;
  for (int category = 1; category <= kCategories; ++category) {
    std::string name;
    try {
      name = changes.Read(category, department).category_name;
    } catch (const platform::Error& damaged) {
      if (fault.empty()) fault = damaged.what();
    }
    grid.Cell(category, 2) = NumberDigit(category) + "  " + JustifyLeft(kJustifyText, 20, 0, name);
  }
  ClearSharedFile(ctx, changes.Name());
  if (!fault.empty()) ShowFileError(ctx, std::runtime_error(fault));
}

void SetUpCategoryPickList(Context& ctx) {
  GridValues& grid = ctx.grid;
  grid.ShowWhole(kCategories, 2);
  grid.layout = 2;
  grid.spacing = 1;
  grid.style = 1;
  grid.format_by = 1;
  grid.top = 4;
  grid.left = 2;
  grid.exit_on_find = true;
  grid.column = 2;
}

void FillCategoryForm(GridValues& grid, int category, const PriceRecord& record) {
  grid.ClearCells();
  grid.Cell(0, 0) = "     ";
  grid.Cell(0, kNameColumn) = JustifyLeft(kJustifyText, 20, 0, "Category" + NumberText(category));
  grid.Cell(0, kPiecesColumn) = "Pieces ";
  grid.Cell(0, kAmountColumn) = "Amount ";
  grid.Format(kNameColumn) = {"A", 20, 0, "L"};
  grid.Format(kPiecesColumn) = {"I", 2, 0, "R"};
  grid.Format(kAmountColumn) = {"F", 3, 2, "R"};
  for (int item = 0; item <= kPriceItems; ++item) {
    const int row = item + 1;
    const std::string name = JustifyLeft(kJustifyText, 20, 0, record.name[item]);
    grid.Cell(row, 0) = item == 0 ? "Name:" : JustifyRight(kJustifyNumber, 4, item, "") + ":";
    grid.Cell(row, kNameColumn) = name;
    if (item == 0) {
      grid.Cell(row, kPiecesColumn) = std::string(3, kProtected);
      grid.Cell(row, kAmountColumn) = std::string(7, kProtected);
    } else if (Trimmed(name).empty()) {
      grid.Cell(row, kPiecesColumn) = std::string(3, ' ');
      grid.Cell(row, kAmountColumn) = std::string(7, ' ');
    } else {
      grid.Cell(row, kPiecesColumn) = JustifyRight(kJustifyNumber, 3, record.pieces[item], "");
      grid.Cell(row, kAmountColumn) = FormatDecimal(4, 2, record.amount[item]).text;
    }
  }
}

void SetUpCategoryForm(Context& ctx) {
  GridValues& grid = ctx.grid;
  grid.ShowWhole(kPriceItems + 1, 3);
  grid.layout = 4;
  grid.spacing = 1;
  grid.style = 5;
  grid.format_by = 2;
  grid.top = 6;
  grid.left = 40;
  grid.row = grid.column = 1;
  grid.exit_on_find = false;
  ctx.input.key_table_mask = "103400";
}

// The record as the form leaves it; what the form does not show is kept.
PriceRecord CategoryAsLeft(const GridValues& grid, PriceRecord record) {
  for (int item = 0; item <= kPriceItems; ++item) {
    const int row = item + 1;
    record.name[item] = Trimmed(grid.Cell(row, kNameColumn));
    if (item == 0) continue;
    record.pieces[item] = static_cast<std::int16_t>(Decimal::FromText(grid.Cell(row, kPiecesColumn)).ToInteger16());
    record.amount[item] = Decimal::FromText(grid.Cell(row, kAmountColumn));
  }
  return record;
}

}  // namespace

void EditPriceList(Context& ctx, const DepartmentNames& names) {
  PriceFile file = OpenPriceFile(ctx);
  int department = 1;
  int category = 1;
  ClearRect(ctx, 2, 1, 25, 80);
  try {
    while (true) {
      ClearRect(ctx, 17, 1, 21, 80);
      ClearRect(ctx, 4, 30, 21, 80);
      if (!PickCategory(ctx, names, department, category)) break;
      try {
        EditCategory(ctx, file, category, department);
      } catch (const platform::Error& error) {
        ShowFileError(ctx, error);
      }
    }
  } catch (...) {
    ClosePriceFile(ctx, file);
    throw;
  }
  ClosePriceFile(ctx, file);
}

bool PickCategory(Context& ctx, const DepartmentNames& names, int& department, int& category) {
  GridValues& grid = ctx.grid;
  grid.ClearCells();
  grid.Cell(0, 1) = JustifyLeft(kJustifyText, 18, 0, "Edit Departments");
  for (int number = 1; number <= kDepartments; ++number)
    grid.Cell(number, 1) = NumberDigit(number) + "  " + JustifyLeft(kJustifyText, 15, 0, names[number]);
  grid.row = category < 2 ? 1 : category;
  FillCategoryColumn(ctx, department);
  while (true) {
    SetUpCategoryPickList(ctx);
    ShowMessage(ctx, "<Esc>");
    ShowPrompt(ctx, "Select Department/Category");
    ctx.input.key_table_mask = "123";
    RunGrid(ctx, 0);
    if (grid.row == 0) {
      grid.column = 1;
      return false;
    }
    if (ctx.input.value == "0") grid.row = 10;
    if (grid.column == 2) {
      category = grid.row;
      return true;
    }
    department = grid.row;  // a department was chosen: show its categories
    grid.row = 1;
    FillCategoryColumn(ctx, department);
  }
}

void EditCategory(Context& ctx, PriceFile& file, int category, int department) {
  const PriceRecord record = ReadPriceRecord(file, category, department);
  FillCategoryForm(ctx.grid, category, record);
  SetUpCategoryForm(ctx);
  ShowMessage(ctx, "<Esc>");
  ShowPrompt(ctx, "Edit Category Items, then press <Tab>");
  ShowNotice(ctx, std::string(1, kProtected) + " fields cannot be edited     ");
  RunGrid(ctx, grid_mode::kEdit);
  ShowMessage(ctx, "");
  if (ctx.grid.row == 0 && PromptBox(ctx, " Save Changes? (Y,N)", 18, 3, "L", 1, 0) == "N") return;

  const PriceRecord saved = CategoryAsLeft(ctx.grid, record);
  PriceChangeFile changes(ctx.services.files, ctx.file_table, platform::Access::kReadWrite);
  const PriceChangeRecord mark{kPriceChangeMark, JustifyLeft(kJustifyText, 20, 0, saved.name[0]), 0, Decimal()};
  // The new prices and their change mark go together or not at all.
  WriteAllOrNone({file.PlanWrite(category, department, saved), changes.PlanWrite(category, department, mark)});
  ClearSharedFile(ctx, changes.Name());
}

}  // namespace qor
