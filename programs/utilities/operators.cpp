#include <map>
#include <optional>
#include <string>
#include <vector>

#include "filetable/file_table.h"
#include "forms/grid.h"
#include "frame/lock_waits.h"
#include "network/shared_files.h"
#include "programs/utilities/utilities.h"
#include "records/operators.h"
#include "screen/screen.h"
#include "screen/text_format.h"

namespace qor {

namespace {

constexpr int kInitialsColumn = 1, kNameColumn = 2, kIdColumn = 3;
constexpr int kShownInitials = 3;  // of the four stored; edited initials store a blank fourth
constexpr int kNameLength = 16;

struct FormCells {
  std::string initials, name, id;
};

FormCells CellsOf(const OperatorSlot& slot) {
  return {JustifyLeft(kJustifyText, kShownInitials, 0, OperatorInitials(slot)),
          JustifyLeft(kJustifyText, kNameLength, 0, OperatorName(slot)),
          JustifyRight(kJustifyNumber, 3, slot.id, "")};
}

FormCells CellsOf(const GridValues& grid, int row) {
  return {grid.Cell(row, kInitialsColumn), grid.Cell(row, kNameColumn), grid.Cell(row, kIdColumn)};
}

// A blank id is 0; the cell takes only digits.
int IdOf(const std::string& cell) {
  int id = 0;
  for (char c : cell) {
    if (c >= '0' && c <= '9' && id <= kOperatorHighestId) id = id * 10 + (c - '0');
  }
  return id > kOperatorHighestId ? 0 : id;
}

void BuildForm(GridValues& grid, const OperatorList& slots) {
  grid.ClearCells();
  grid.Cell(0, 0) = "   ";
  grid.Cell(0, kInitialsColumn) = "Initials  ";
  grid.Cell(0, kNameColumn) = "Operator Name     ";
  grid.Cell(0, kIdColumn) = "Id Number";
  grid.Format(kInitialsColumn) = CellFormat{"A", kShownInitials, 0, "L"};
  grid.Format(kNameColumn) = CellFormat{"A", kNameLength, 0, "L"};
  grid.Format(kIdColumn) = CellFormat{"PI", 3, 0, "R"};
  for (int row = 1; row <= kOperatorSlots; ++row) {
    const FormCells cells = CellsOf(slots[row - 1]);
    grid.Cell(row, 0) = JustifyRight(kJustifyNumber, 2, row, "") + ":";
    grid.Cell(row, kInitialsColumn) = cells.initials;
    grid.Cell(row, kNameColumn) = cells.name;
    grid.Cell(row, kIdColumn) = cells.id;
  }
  grid.Show({.rows = kOperatorSlots,
             .columns = 3,
             .top_row = 1,
             .bottom_row = 15,
             .scroll = true,
             .layout = GridLayout::kLabelledTable,
             .spacing = 1,
             .style = GridStyle::kDoubleReverseCells,
             .format_by = FormatBy::kColumn,
             .top = 4,
             .left = 22,
             .row = 1,
             .column = 1,
             .exit_on_find = false});
}

// A missing file is a list of empty slots, as a short one is.
CheckedOperatorFile ReadOperators(platform::FileSystem& files, const std::string& name) {
  if (!files.Exists(name)) return {};
  return ParseOperatorFile(files.ReadText(name, kLargestOperatorFile));
}

std::string UnreadMessage(const std::string& name, const std::vector<int>& lines) {
  std::string list;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    if (n > 0) list += n + 1 == lines.size() ? " and " : ", ";
    list += std::to_string(lines[n]);
  }
  std::string message = name + ": " + (lines.size() == 1 ? "line " : "lines ") + list +
                        " could not be read and " + (lines.size() == 1 ? "shows" : "show") +
                        " as empty; a slot left unchanged keeps its line";
  if (message.size() > 2 * platform::kColumns) {
    message = name + ": " + std::to_string(lines.size()) +
              " lines could not be read and show as empty; a slot left unchanged keeps its line";
  }
  return message;
}

// Loads the list under the file's lock, not waiting for it. False when
// another station holds it or the file cannot be read; the user was told.
bool LoadOperators(Context& ctx, const std::string& name, CheckedOperatorFile& read) {
  LogRecordLock(ctx, name, 1);
  if (LockLoggedRecords(ctx, 0) != 0) {
    ClearRecordLocks(ctx);
    ClearSharedFile(ctx, name);
    ShowPause(ctx, " * Operator File Locked * ");
    return false;
  }
  try {
    read = ReadOperators(ctx.services.files, name);
  } catch (const Error& unread) {
    ClearRecordLocks(ctx);
    ShowFileError(ctx, unread);
    return false;
  }
  ClearRecordLocks(ctx);
  ClearSharedFile(ctx, name);
  return true;
}

// The cells the user changed in one slot; the others are not this
// station's to write.
struct SlotChanges {
  std::optional<std::string> initials, name, id;
};

// The slots with cells the user changed, by slot number.
std::map<int, SlotChanges> ChangedSlots(const GridValues& grid, const OperatorList& loaded) {
  std::map<int, SlotChanges> changed;
  for (int row = 1; row <= kOperatorSlots; ++row) {
    const FormCells now = CellsOf(grid, row);
    const FormCells was = CellsOf(loaded[row - 1]);
    SlotChanges slot;
    if (now.initials != was.initials) slot.initials = now.initials;
    if (now.name != was.name) slot.name = now.name;
    if (now.id != was.id) slot.id = now.id;
    if (slot.initials || slot.name || slot.id) changed[row] = slot;
  }
  return changed;
}

// The slot as the file holds it with the changed cells over it; a line
// that could not be read counts as an empty slot.
OperatorSlot Changed(OperatorSlot slot, const SlotChanges& changes) {
  if (!slot.unread_line.empty()) slot = OperatorSlot{};
  const std::string initials = changes.initials ? *changes.initials : OperatorInitials(slot);
  const std::string name = changes.name ? *changes.name : OperatorName(slot);
  slot.text = JustifyLeft(kJustifyText, 4, 0, initials) + JustifyLeft(kJustifyText, kNameLength, 0, name);
  if (changes.id) slot.id = IdOf(*changes.id);
  return slot;
}

// Writes the 40 slots as the file holds them now with the cells this
// station changed over them, under the file's lock, so that what another station
// saved meanwhile in other slots is kept; the new file replaces the old in
// one step.
void SaveOperators(Context& ctx, const std::string& name, const std::map<int, SlotChanges>& changed) {
  RewriteUnderFileLock(ctx, name, [&] {
    OperatorList now = ReadOperators(ctx.services.files, name).slots;
    for (const auto& [slot, changes] : changed) now[slot - 1] = Changed(now[slot - 1], changes);
    ctx.services.files.ReplaceText(name, FormatOperatorFile(now));
  });
}

}  // namespace

void EditOperators(Context& ctx) {
  std::string name;
  try {
    name = FileParameters(ctx.file_table, file_row::kOperators).data;
  } catch (const Error& bad_row) {
    ShowFileError(ctx, bad_row);
    return;
  }
  CheckedOperatorFile read;
  if (!LoadOperators(ctx, name, read)) return;

  ClearRect(ctx, 2, 1, 25, 80);
  if (!read.unread_lines.empty()) ShowFileError(ctx, Error(UnreadMessage(name, read.unread_lines)));
  BuildForm(ctx.grid, read.slots);
  ShowMessage(ctx, "<PgDn>    <PgUp>");
  ShowPrompt(ctx, "Edit Operators, then press <Esc>");
  // Every key that ends the form but Esc goes back into it.
  while (!RunGrid(ctx, {.mode = GridMode::kEdit, .key_table_mask = "10045078"}).Escaped()) {
  }
  try {
    SaveOperators(ctx, name, ChangedSlots(ctx.grid, read.slots));
  } catch (const Error& unsaved) {
    ShowFileError(ctx, unsaved);
  }
}

}  // namespace qor
