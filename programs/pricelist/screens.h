#pragma once
// The screens of the price list program: its menu, the department pick
// list and form, and the category pick list and form.

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "base/record.h"
#include "context/context.h"
#include "forms/grid.h"
#include "programs/pricelist/department_form.h"
#include "records/price_changes.h"
#include "records/price_list.h"
#include "screen/screen.h"

namespace qor {

// The program's work between start-up and the common ending: the
// department names, then the menu until Esc.
void PriceListMaintenance(Context& ctx);

// Item 2 of department records 1 to 10. A record that cannot be read
// leaves its name blank; the reason is shown and the program goes on.
DepartmentNames LoadDepartmentNames(Context& ctx);

// A department pick list: its title, the screen row and column of the
// list, and the department the bar starts on.
struct DepartmentList {
  std::string_view title = "";
  int top = 0;
  int left = 0;
  int department = 1;
};
// The ten departments as a pick list. The chosen department, or nothing
// on Esc.
std::optional<int> PickDepartment(Context& ctx, const DepartmentNames& names, const DepartmentList& list);
// The department or category a pick list ended on: the digit 0, which
// number 10 shows as, picks the tenth.
int PickedNumber(const GridResult& end);

// "Edit Departments": pick a department, edit it, pick again until Esc.
void EditDepartments(Context& ctx, DepartmentNames& names);
// The form of one department, saved on Tab or after Esc on any answer but
// "N" to the save question.
void EditDepartment(Context& ctx, DepartmentNames& names, DepartmentFile& file, int department);

// "Edit Price List": pick a department and category, edit it, until Esc.
void EditPriceList(Context& ctx, const DepartmentNames& names);
// Departments on the left, the categories of one of them on the right.
// False on Esc; the category is then as it came in, and so is the
// department unless one was chosen on the way.
bool PickCategory(Context& ctx, const DepartmentNames& names, CategoryKey& key);
// The category's name and ten items; the save writes the price record and
// marks the category in the change file.
void EditCategory(Context& ctx, PriceFile& file, CategoryKey key);

// The category form: row 1 the category's name, rows 2 to 11 items 1 to
// 10, each with its name, pieces and amount.
enum CategoryColumn { kNameColumn = 1, kPiecesColumn, kAmountColumn };
void FillCategoryForm(GridValues& grid, int category, const PriceRecord& record);

// Saves the category form: the cells in which `left` (the form as the
// user left it) differs from `shown` (as it was shown), put over the
// price record as the file holds it now, read again under the record's
// lock (waiting while another station saves it); then the record and the
// category's change mark, both or neither. Error naming the file
// when the save fails; nothing is written then.
void SaveCategoryChanges(Context& ctx, PriceFile& file, CategoryKey key, const GridValues& shown,
                         const GridValues& left);

// The jobs on the price list keep the file open from OpenPriceFile to
// ClosePriceFile and release it from the station's hold at both ends.
PriceFile OpenPriceFile(Context& ctx, platform::Access access = platform::Access::kReadWrite);
void ClosePriceFile(Context& ctx, PriceFile& file);
PriceRecord ReadPriceRecord(PriceFile& file, CategoryKey key);

// A record that cannot be decoded is read around, so that the shop can
// repair it here: the damage is named first, then the form shows the
// record blank, and saving writes a whole new record over it.
template <class Read>
auto ReadOrBlank(Context& ctx, Read read) -> decltype(read()) {
  try {
    return read();
  } catch (const DamagedRecord& damaged) {
    ShowFileError(ctx, Error(std::string(damaged.what()) + ": it shows blank, and saving writes it anew"));
    return {};
  }
}

}  // namespace qor
