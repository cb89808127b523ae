/*
 * Edits two shared files: the passwords in record 1 of the station file, and the table of password
 * levels by menu and entry. Both jobs read the file, let the user edit for as long as needed, then
 * read it again under a lock and lay the user's changes over it. WithChangedPasswords and
 * WithChangedLevels do that merging, so what another station saved in between stays unless this
 * user changed the same item.
 */
#include "programs/utilities/passwords.h"

#include <cstdlib>

#include "base/text.h"
#include "forms/boxes.h"
#include "forms/grid.h"
#include "frame/lock_waits.h"
#include "network/shared_files.h"
#include "programs/utilities/utilities.h"
#include "records/stations.h"
#include "screen/field_input.h"
#include "screen/screen.h"
#include "screen/text_format.h"

namespace qor {

namespace {

// Entries per menu, 30 in all, in step with the filled columns of kEntryLabels: menu 1 has Dtrn,
// Rtrn and EOD, so 3. A larger count would ask for levels beside blank labels.
constexpr int kMenuEntries[kMenus] = {3, 6, 6, 5, 4, 6};

}  // namespace

std::optional<int> UtilitiesOption(const HandOver& hand_over) {
  if (hand_over.menu != 6 || hand_over.option < 1 || hand_over.option > 3) return std::nullopt;
  return hand_over.option;
}

// Outer blanks go and letters become capitals, so " Blue " is stored as "BLUE".
std::string StoredPassword(std::string_view cell) {
  return UpperCase(Trimmed(cell));
}

// The cells are compared as they stood in the form, before StoredPassword, and not with the file:
// a password this user left alone keeps the value in now, even if another station has just
// replaced it.
StationCountRecord WithChangedPasswords(StationCountRecord now, const PasswordCells& cells) {
  if (cells.manager_now != cells.manager_before) now.manager_password = StoredPassword(cells.manager_now);
  if (cells.comptroller_now != cells.comptroller_before)
    now.comptroller_password = StoredPassword(cells.comptroller_now);
  return now;
}

// A flag marks an entry to write, not a difference in value, so a typed 0 goes in like any other
// level. Indexes count from 0: menu 6, entry 1 is level[5][0].
PasswordLevels WithChangedLevels(PasswordLevels now, const LevelChanges& changes) {
  for (int menu = 0; menu < kMenus; ++menu)
    for (int entry = 0; entry < kEntriesPerMenu; ++entry)
      if (changes.changed[menu][entry]) now.level[menu][entry] = changes.typed.level[menu][entry];
  return now;
}

namespace {

// ---- passwords

void BuildPasswordForm(GridValues& grid, const StationCountRecord& read) {
  grid.ClearCells();
  grid.Cell(0, 0) = "Set Passwords          ";
  grid.Cell(0, 1) = std::string(10, ' ');
  grid.Cell(1, 0) = "      Manager Password:";
  grid.Cell(2, 0) = "  Comptroller Password:";
  grid.Cell(1, 1) = JustifyLeft(kJustifyText, kPasswordLength, 0, read.manager_password);
  grid.Cell(2, 1) = JustifyLeft(kJustifyText, kPasswordLength, 0, read.comptroller_password);
  for (int row = 1; row <= 2; ++row) grid.Format(row) = CellFormat{"A", kPasswordLength, 0, "L", true};
  grid.Show({.rows = 2,
             .layout = GridLayout::kLabelledList,
             .spacing = 2,
             .style = GridStyle::kDoubleSides,
             .format_by = FormatBy::kRow,
             .top = 9,
             .left = 50,
             .row = 1,
             .column = 1,
             .exit_on_find = false});
}

// Record 1 read again under its save lock, so that the station count or
// a password another station saved meanwhile is kept; only the changed
// cells go in. A device job at another station holds record 1 itself for
// as long as its user stays in it, and writes only the station records:
// the save does not wait for it.
StationCountRecord SavePasswords(Context& ctx, const PasswordCells& cells) {
  StationCountRecord saved;
  SaveRecordOneUnderItsSaveLock(ctx, kStationFileName, [&] {
    PeripheralFile file(ctx.services.files, platform::Access::kReadWrite);
    saved = WithChangedPasswords(file.ReadCount(), cells);
    file.WriteCount(saved);
  });
  return saved;
}

// ---- levels

const char* const kLevelTexts[] = {
    " 0 = No Password Required          ",
    " 1 = Manager Password Required     ",
    " 2 = Comptroller Password Required ",
    " 3 = Both 1 & 2 Required           ",
};

const char* const kEntryLabels[] = {
    "   Dtrn:      Cust:     CustS:      Post:      TClk:     StDev:",
    "   Rtrn:     Price:     CustI:      Bill:       EOW:      Oper:",
    "    EOD:     RCntl:     OvrDu:     ACntl:       EOM:      Pass:",
    "             Messg:     Loctn:     CredL:       EOY:      CInf:",
    "            SlsTax:     Aging:     Terms:                 Recv:",
    "            DptSls:     PhyIn:                            Inst:",
};

// These two place a level just after its label's colon. The label lines start at column 8, so the
// colon of Dtrn falls in column 15 and the level of menu 1 in 11 * 1 + 5 = 16; entry 1 is on row
// 12.
int LevelRow(int entry) { return 11 + entry; }
int LevelColumn(int menu) { return 11 * menu + 5; }

void DrawLevels(Context& ctx, const PasswordLevels& levels) {
  DrawFrame(ctx, 2, 1, 9, 80, false);
  DrawFrame(ctx, 9, 1, 19, 80, true);
  PrintAtColour(ctx, 3, 25, "     PASSWORD LEVEL NUMBERS        ", 2);
  for (int level = 0; level < 4; ++level) PrintAt(ctx, 5 + level, 25, kLevelTexts[level]);
  PrintAtColour(ctx, 10, 2,
                "MENU #        1          2          3          4          5          6      ", 0);
  PrintAtColour(ctx, 11, 8, "      Daily       File      Report      A/R       Period    Utilities ", 2);
  for (int line = 0; line < 6; ++line) PrintAtColour(ctx, 12 + line, 8, kEntryLabels[line], 0);
  // The levels are printed after the labels, whose blanks would overwrite them.
  for (int menu = 1; menu <= kMenus; ++menu)
    for (int entry = 1; entry <= kMenuEntries[menu - 1]; ++entry)
      PrintAtColour(ctx, LevelRow(entry), LevelColumn(menu), std::to_string(levels.Of(menu, entry)), 1);
  ShowMessage(ctx, "<Esc>");
}

// The menu number 1 to 6, or nothing on Esc.
std::optional<int> AskMenu(Context& ctx) {
  while (true) {
    ShowPrompt(ctx, "Select Menu # (1-6)");
    const InputResult typed = InputField(ctx, 21, 25, "PI", 1, 0, {.key_table_mask = "1"});
    if (typed.EndedBy("ESC")) return std::nullopt;
    // atoi gives 0 for text without digits, so that is asked again, as 7 to 9 are.
    const int menu = std::atoi(typed.input_value.c_str());
    if (menu >= 1 && menu <= kMenus) return menu;
  }
}

int AskLevel(Context& ctx, int menu, int entry) {
  while (true) {
    // Digits 4 to 9 ask again in the same cell; text without digits becomes 0, which is a valid
    // level here, unlike in AskMenu.
    const int level = std::atoi(InputField(ctx, LevelColumn(menu), LevelRow(entry), "PI", 1, 0).input_value.c_str());
    if (level >= 0 && level <= 3) return level;
  }
}

// The typed levels over the file as it is now, under the lock of record 1;
// a missing file is created here, and left to the other stations too.
void SaveLevels(Context& ctx, const LevelChanges& changes) {
  RewriteUnderFileLock(ctx, kPasswordLevelFileName, [&] {
    PasswordLevelFile file(ctx.services.files, platform::Access::kReadWrite);
    file.Write(WithChangedLevels(file.Read(), changes));
  });
}

}  // namespace

void SetPasswords(Context& ctx) {
  const StationCountRecord read = PeripheralFile(ctx.services.files, platform::Access::kRead).ReadCount();
  ClearSharedFile(ctx, kStationFileName);
  BuildPasswordForm(ctx.grid, read);
  // The before values come from the grid and not from the record, so that padding added for the
  // form does not count as a change.
  PasswordCells cells{ctx.grid.Cell(1, 1), "", ctx.grid.Cell(2, 1), ""};
  ClearRect(ctx, 14, 1, 21, 80);
  ShowMessage(ctx, "<Esc>");
  ShowPrompt(ctx, "Edit Passwords, then press <Esc>");
  // Every key that ends the form but Esc goes back into it.
  while (!RunGrid(ctx, {.mode = GridMode::kEdit, .key_table_mask = "1204507"}).Escaped()) {
  }
  cells.manager_now = ctx.grid.Cell(1, 1);
  cells.comptroller_now = ctx.grid.Cell(2, 1);
  const StationCountRecord saved = SavePasswords(ctx, cells);
  // The record as written is taken over, not the cells, so the system texts also get a password
  // another station had changed meanwhile.
  ctx.system.text[10] = saved.manager_password;
  ctx.system.text[11] = saved.comptroller_password;
}

void SetPasswordLevels(Context& ctx) {
  PasswordLevels levels = PasswordLevelFile(ctx.services.files, platform::Access::kRead).Read();
  ClearSharedFile(ctx, kPasswordLevelFileName);
  LevelChanges changes;
  while (true) {
    DrawLevels(ctx, levels);
    const std::optional<int> menu = AskMenu(ctx);
    if (!menu) break;
    ShowMessage(ctx, "(0-3) New Password Level Number for this Sub-Menu");
    for (int entry = 1; entry <= kMenuEntries[*menu - 1]; ++entry) {
      const int level = AskLevel(ctx, *menu, entry);
      // levels feeds the next redraw of the table; changes is what goes to the file.
      levels.level[*menu - 1][entry - 1] = level;
      changes.Set(*menu, entry, level);
    }
  }
  SaveLevels(ctx, changes);
}

}  // namespace qor
