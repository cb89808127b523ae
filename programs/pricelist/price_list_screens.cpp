#include <string>

#include "base/text.h"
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

// The mark of a cell the grid editor does not let the user change.
constexpr char kProtected = '\x01';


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
      name = changes.Read({.department = department, .category = category}).category_name;
    } catch (const Error& damaged) {
      if (fault.empty()) fault = damaged.what();
    }
    grid.Cell(category, 2) = NumberDigit(category) + "  " + JustifyLeft(kJustifyText, 20, 0, name);
  }
  ClearSharedFile(ctx, changes.Name());
  if (!fault.empty()) ShowFileError(ctx, std::runtime_error(fault));
}

// The bar starts in column 2, on the row given.
void SetUpCategoryPickList(GridValues& grid, int row) {
  grid.Show({.rows = kCategories,
             .columns = 2,
             .layout = GridLayout::kHeadedTable,
             .spacing = 1,
             .style = GridStyle::kSingle,
             .format_by = FormatBy::kRow,
             .top = 4,
             .left = 2,
             .row = row,
             .column = 2,
             .exit_on_find = true});
}

}  // namespace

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

namespace {

void SetUpCategoryForm(GridValues& grid) {
  grid.Show({.rows = kPriceItems + 1,
             .columns = 3,
             .layout = GridLayout::kLabelledTable,
             .spacing = 1,
             .style = GridStyle::kSingleReverse,
             .format_by = FormatBy::kColumn,
             .top = 6,
             .left = 40,
             .row = 1,
             .column = 1,
             .exit_on_find = false});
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

// The form of the record as the file holds it now, with the cells the
// user changed (those in which the form as left differs from the form as
// shown) put over it.
GridValues ChangedCellsOver(const PriceRecord& now, int category, const GridValues& shown, const GridValues& left) {
  GridValues merged = shown;
  FillCategoryForm(merged, category, now);
  for (int row = 1; row <= kPriceItems + 1; ++row)
    for (int column : {kNameColumn, kPiecesColumn, kAmountColumn})
      if (left.Cell(row, column) != shown.Cell(row, column)) merged.Cell(row, column) = left.Cell(row, column);
  return merged;
}

// The category's change record as the file holds it, so that what the
// save does not set stays as stored; a damaged one is written anew.
PriceChangeRecord ChangeRecordNow(Context& ctx, CategoryKey key) {
  try {
    return PriceChangeFile(ctx.services.files, ctx.file_table, platform::Access::kRead).Read(key);
  } catch (const DamagedRecord&) {
    return {};
  }
}

}  // namespace

// The price record and its change mark go together or not at all,
// through the station's journal, under the price record's lock so that
// two stations saving the category take turns and neither undoes what the
// other changed.
void SaveCategoryChanges(Context& ctx, PriceFile& file, CategoryKey key, const GridValues& shown,
                         const GridValues& left) {
  LogRecordLock(ctx, file.Name(), key.Record());
  LockLoggedRecordsSaying(ctx, file.Name(), key.Record());
  platform::SaveGuard hold_hang_up;
  try {
    PriceRecord now;
    try {
      now = file.Read(key);
    } catch (const DamagedRecord&) {
      // a damaged record is written anew, from the cells as they were shown
    }
    const PriceRecord saved = CategoryAsLeft(ChangedCellsOver(now, key.category, shown, left), now);
    PriceChangeRecord mark = ChangeRecordNow(ctx, key);
    mark.mark = kPriceChangeMark;
    mark.category_name = JustifyLeft(kJustifyText, 20, 0, saved.name[0]);
    mark.item3 = 0;
    mark.item4 = Decimal();
    MultiRecordSave save(ctx);
    save.HoldsLock(file.Name(), key.Record());
    save.Record(file.Encode(key, saved)).Record(EncodePriceChange(ctx.file_table, key, mark));
    save.Commit();
  } catch (...) {
    ClearRecordLocks(ctx);
    throw;
  }
  ClearRecordLocks(ctx);
  ClearSharedFile(ctx, PriceChangeFileName(ctx.file_table));
}

PriceFile OpenPriceFile(Context& ctx, platform::Access access) {
  PriceFile file(ctx.services.files, ctx.file_table, access);
  ClearSharedFile(ctx, file.Name());
  return file;
}

void ClosePriceFile(Context& ctx, PriceFile& file) {
  file.Close();
  ClearSharedFile(ctx, file.Name());
}

PriceRecord ReadPriceRecord(PriceFile& file, CategoryKey key) { return file.Read(key); }

void EditPriceList(Context& ctx, const DepartmentNames& names) {
  PriceFile file = OpenPriceFile(ctx);
  CategoryKey key;
  ClearRect(ctx, 2, 1, 25, 80);
  try {
    while (true) {
      ClearRect(ctx, 17, 1, 21, 80);
      ClearRect(ctx, 4, 30, 21, 80);
      if (!PickCategory(ctx, names, key)) break;
      try {
        EditCategory(ctx, file, key);
      } catch (const Error& error) {
        ShowFileError(ctx, error);
      }
    }
  } catch (...) {
    ClosePriceFile(ctx, file);
    throw;
  }
  ClosePriceFile(ctx, file);
}

bool PickCategory(Context& ctx, const DepartmentNames& names, CategoryKey& key) {
  GridValues& grid = ctx.grid;
  grid.ClearCells();
  grid.Cell(0, 1) = JustifyLeft(kJustifyText, 18, 0, "Edit Departments");
  for (int number = 1; number <= kDepartments; ++number)
    grid.Cell(number, 1) = NumberDigit(number) + "  " + JustifyLeft(kJustifyText, 15, 0, names[number]);
  int bar = key.category < 2 ? 1 : key.category;
  FillCategoryColumn(ctx, key.department);
  while (true) {
    SetUpCategoryPickList(grid, bar);
    ShowMessage(ctx, "<Esc>");
    ShowPrompt(ctx, "Select Department/Category");
    const GridResult end = RunGrid(ctx, {.mode = GridMode::kSelect, .key_table_mask = "123"});
    if (end.Escaped()) return false;
    const int picked = PickedNumber(end);
    if (end.grid_column == 2) {
      key.category = picked;
      return true;
    }
    key.department = picked;  // a department was chosen: show its categories
    bar = 1;
    FillCategoryColumn(ctx, key.department);
  }
}

void EditCategory(Context& ctx, PriceFile& file, CategoryKey key) {
  const PriceRecord record = ReadOrBlank(ctx, [&] { return ReadPriceRecord(file, key); });
  FillCategoryForm(ctx.grid, key.category, record);
  SetUpCategoryForm(ctx.grid);
  ShowMessage(ctx, "<Esc>");
  ShowPrompt(ctx, "Edit Category Items, then press <Tab>");
  ShowNotice(ctx, std::string(1, kProtected) + " fields cannot be edited     ");
  const GridValues shown = ctx.grid;
  const GridResult end = RunGrid(ctx, {.mode = GridMode::kEdit, .key_table_mask = "103400"});
  ShowMessage(ctx, "");
  if (end.Escaped() && PromptBox(ctx, " Save Changes? (Y,N)", 18, 3, "L", 1, 0) == "N") return;

  SaveCategoryChanges(ctx, file, key, shown, ctx.grid);
}

}  // namespace qor
