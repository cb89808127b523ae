#pragma once
// What the installation's menu knows: its six menus and their entries, the
// password level of every entry, the passwords a level asks for, and the
// hand-over record it leaves for the program it starts.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "context/context.h"
#include "records/hand_over.h"
#include "records/password_levels.h"

namespace qor {

struct MenuEntry {
  const char* label;              // as the password level screen names it: "EOM"
  const char* job = "";           // what the entry does here, empty on the point-of-sale side
  const char* program = nullptr;  // the program it starts; nullptr: not part of this installation
};

struct Menu {
  const char* heading;
  std::vector<MenuEntry> entries;
};

// Menu m (1 to 6) at index m - 1.
const std::array<Menu, kMenus>& Menus();

// The levels of "Qd4.Mas" as they are now. A missing file has every level 0.
PasswordLevels ReadPasswordLevels(Context& ctx);

// The manager and comptroller passwords of "Qd2.Mas" record 1 as they are
// now: another station may have changed them since this menu started.
struct Passwords {
  std::string manager;
  std::string comptroller;
};
Passwords ReadPasswords(Context& ctx);

// Level 1 asks for the manager password, 2 for the comptroller password,
// 3 for both. A level outside 0 to 3 asks for both: a damaged level never
// opens an entry. A password that is not set is not asked for.
struct PasswordsAsked {
  bool manager = false;
  bool comptroller = false;
  bool operator==(const PasswordsAsked&) const = default;
};
PasswordsAsked PasswordsFor(int level, std::string_view manager, std::string_view comptroller);

// Passwords are kept in upper case without blanks at either end, and may
// be typed in either case.
bool PasswordMatches(std::string_view typed, std::string_view stored);

// "TCALL." and this station's number: TCALL.3 for station 3.
std::string HandOverFileName(const Context& ctx);
// The hand-over record: menu and option, two 16-bit integers, rewritten
// as a whole so that a program starting meanwhile reads old or new.
void WriteHandOver(Context& ctx, int menu, int option);

}  // namespace qor
