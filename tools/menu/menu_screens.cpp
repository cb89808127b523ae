#include "tools/menu/menu_screens.h"

#include <optional>
#include <string>

#include "forms/grid.h"
#include "forms/menu.h"
#include "records/stations.h"
#include "screen/field_input.h"
#include "screen/screen.h"
#include "screen/text_format.h"
#include "tools/menu/menu_entries.h"

namespace qor {

namespace {

constexpr int kMenuWidth = 34;
constexpr int kLabelWidth = 7;

void ShowMenuTitle(Context& ctx) {
  ShowTitle(ctx, "Main Menu", ctx.system.text[1], ctx.system.start_date);
  ClearRect(ctx, 2, 1, 25, 80);
}

// A one-column menu of rows that begin with their digit, centred.
void SetUpMenuGrid(GridValues& g, const std::string& heading, const std::vector<std::string>& rows, int row) {
  g.ClearCells();
  g.Cell(0, 1) = JustifyLeft(kJustifyText, kMenuWidth, 0, heading);
  for (int r = 1; r <= static_cast<int>(rows.size()); ++r)
    g.Cell(r, 1) = JustifyLeft(kJustifyText, kMenuWidth, 0, rows[r - 1]);
  g.Show(MenuWindow({.rows = static_cast<int>(rows.size()), .top = 5, .left = CentreColumn(kMenuWidth), .row = row}));
}

// The row chosen (from 1), or nothing on Esc.
std::optional<int> PickRow(Context& ctx, const char* prompt) {
  ShowMessage(ctx, "<Esc>");
  ShowPrompt(ctx, prompt);
  const GridResult end = RunGrid(ctx, {.mode = GridMode::kSelect, .key_table_mask = "1"});
  if (end.Escaped()) return std::nullopt;
  return end.grid_row;
}

std::string MenuRow(int number, const char* text) { return std::to_string(number) + "  " + text; }

// Asks for one password, typed hidden. True when it is the stored one;
// false after the user's Esc or a wrong password, which is said.
bool PasswordGiven(Context& ctx, const char* which, const std::string& stored) {
  const std::string prompt = std::string(which) + " Password:";
  ShowMessage(ctx, " <Esc>=Cancel ");
  ShowPrompt(ctx, prompt);
  const InputResult typed = InputField(ctx, static_cast<int>(prompt.size()) + 2, 25, "A", kPasswordLength, 0,
                                       {.key_table_mask = "1", .masked_echo = true, .auto_exit_when_full = false});
  if (typed.EndedBy("ESC")) return false;  // a password may read "ESC"
  if (PasswordMatches(typed.input_value, stored)) return true;
  ShowMessage(ctx, "");
  ShowPause(ctx, "Wrong " + std::string(which) + " Password");
  return false;
}

// The level and the passwords are read when the entry is chosen, so that
// a change made at another station holds at once. A file that cannot be
// read opens nothing: the reason is shown and the entry refused.
bool PasswordsGiven(Context& ctx, int menu, int entry) {
  Passwords passwords;
  int level = 0;
  try {
    level = ReadPasswordLevels(ctx).Of(menu, entry);
    passwords = ReadPasswords(ctx);
  } catch (const Error& unreadable) {
    ShowFileError(ctx, unreadable);
    return false;
  }
  const PasswordsAsked asked = PasswordsFor(level, passwords.manager, passwords.comptroller);
  if (asked.manager && !PasswordGiven(ctx, "Manager", passwords.manager)) return false;
  if (asked.comptroller && !PasswordGiven(ctx, "Comptroller", passwords.comptroller)) return false;
  return true;
}

// One menu's entries until Esc; true when an entry's program was started.
bool RunEntries(Context& ctx, int number) {
  const Menu& menu = Menus()[number - 1];
  std::vector<std::string> rows;
  for (std::size_t e = 0; e < menu.entries.size(); ++e) {
    const MenuEntry& entry = menu.entries[e];
    rows.push_back(MenuRow(static_cast<int>(e) + 1, JustifyLeft(kJustifyText, kLabelWidth, 0, entry.label).c_str()) +
                   (entry.program ? entry.job : "(point of sale)"));
  }
  int row = 1;
  while (true) {
    ShowMenuTitle(ctx);
    SetUpMenuGrid(ctx.grid, std::string(menu.heading) + " Menu", rows, row);
    const std::optional<int> picked = PickRow(ctx, "Select Option");
    if (!picked) return false;
    row = *picked;
    const MenuEntry& entry = menu.entries[row - 1];
    if (!entry.program) {
      ShowMessage(ctx, "");
      ShowPause(ctx, std::string(entry.label) + " is not part of this installation");
      continue;
    }
    if (!PasswordsGiven(ctx, number, row)) continue;
    WriteHandOver(ctx, number, row);
    CommonEnding(ctx, entry.program);
    return true;
  }
}

}  // namespace

void RunMenu(Context& ctx) {
  std::vector<std::string> rows;
  for (int m = 1; m <= kMenus; ++m) rows.push_back(MenuRow(m, Menus()[m - 1].heading));
  int row = 1;
  while (true) {
    ShowMenuTitle(ctx);
    SetUpMenuGrid(ctx.grid, "Main Menu", rows, row);
    const std::optional<int> picked = PickRow(ctx, "Select Menu");
    if (!picked) return;
    row = *picked;
    if (RunEntries(ctx, row)) return;
  }
}

void RunPickUp(Context& ctx) {
  ShowTitle(ctx, "Pick-Up Journal", ctx.system.text[1], ctx.system.start_date);
  ClearRect(ctx, 2, 1, 25, 80);
  ShowMessage(ctx, "");
  ShowPause(ctx, "The Pick-Up Journal is not part of this installation");
}

}  // namespace qor
