#pragma once
// The programs' menus: a framed column of choices under a heading, each
// beginning with its digit, which picks its row at once. A menu runs the
// job of the row chosen and comes back, until Esc.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "context/context.h"

namespace qor {

// Where a menu stands: its number of choices, the frame line above the
// first one and its column, its colour scheme and the row the bar starts on.
struct MenuPlace {
  int rows = 1;
  int top = 4;
  int left = 2;
  GridStyle style = GridStyle::kDouble;
  int row = 1;
};

// The window of a menu: one column of choices two screen rows apart under
// its framed heading, a typed first character picking its row at once.
GridWindow MenuWindow(const MenuPlace& place);

// One row of a program's menu: its text as shown, and the job it runs. A
// row without a job ends the menu.
struct MenuJob {
  std::string_view text = "";
  std::function<void()> run = nullptr;
};

// A program's menu. The title goes on the title bar, with the company name
// and the date, each time the menu shows; without one the bar stays as it is.
struct JobMenu {
  std::string_view title = "";
  std::string_view heading = "";
  std::vector<MenuJob> jobs = {};
  int top = 4;   // the frame line above the first row
  int left = 2;  // the rows' first column
};

// Shows the menu with "Select Option" and runs the job of the row chosen,
// then shows the menu again, the bar on the first row, until Esc or a row
// without a job: that row, or nothing on Esc. The screen below the title
// bar is cleared each time the menu shows.
std::optional<int> RunMenu(Context& ctx, const JobMenu& menu);

// Runs one job of a menu. A failure the job can survive (Error,
// naming the file, record or device) is shown until Esc, and the menu goes on.
void RunMenuJob(Context& ctx, const std::function<void()>& job);

}  // namespace qor
