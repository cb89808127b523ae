#pragma once
// What the password jobs store, apart from their screens.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "records/hand_over.h"
#include "records/password_levels.h"
#include "records/stations.h"

namespace qor {

// The option of the utilities job that the menu program handed over:
// menu 6 with option 1, 2 or 3. Any other pair names no job.
std::optional<int> UtilitiesOption(const HandOver& hand_over);

// A password cell as stored: without blanks at either end, upper case.
std::string StoredPassword(std::string_view cell);

// The two password cells of the form, each with the value it was built
// with; only a cell the user changed reaches the file.
struct PasswordCells {
  std::string manager_before, manager_now;
  std::string comptroller_before, comptroller_now;
};
// Record 1 as it is now, with the changed passwords put in.
StationCountRecord WithChangedPasswords(StationCountRecord now, const PasswordCells& cells);

// The levels this station typed, entry by entry; the others stay as the
// file holds them at the moment of the save.
struct LevelChanges {
  std::array<std::array<bool, kEntriesPerMenu>, kMenus> changed{};
  PasswordLevels typed;
  void Set(int menu, int entry, int level) {
    changed[menu - 1][entry - 1] = true;
    typed.level[menu - 1][entry - 1] = level;
  }
};
PasswordLevels WithChangedLevels(PasswordLevels now, const LevelChanges& changes);

}  // namespace qor
