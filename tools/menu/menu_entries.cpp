/*
 * Builds the menu table once from fixed labels and the program list, then serves what is needed
 * before an entry starts its program. Levels and passwords are read anew on each call, and
 * PasswordsFor turns them into the passwords to ask for. PasswordMatches checks an answer, and
 * WriteHandOver records the choice for this station.
 */
#include "tools/menu/menu_entries.h"

#include <stdexcept>

#include "base/text.h"
#include "frame/startup.h"
#include "network/shared_files.h"
#include "records/stations.h"

namespace qor {

namespace {

// The menus with the entries of this installation's programs, where their
// rows place them; every other entry is of the point-of-sale side.
std::array<Menu, kMenus> WithThePrograms(std::array<Menu, kMenus> menus) {
  for (const ProgramIdentity& program : kPrograms)
    for (const MenuEntryPlace& place : program.menu_entries) {
      // Menu 0 marks an unused place; without the skip, the index 0 - 1 would make at() throw.
      if (place.menu == 0) continue;
      MenuEntry& entry = menus.at(place.menu - 1).entries.at(place.entry - 1);
      // Two programs claiming one entry stop the first Menus() call, instead of the later one
      // silently winning.
      if (entry.program) throw std::logic_error(std::string(entry.label) + " starts two programs");
      entry.job = place.job;
      entry.program = program.name;
    }
  return menus;
}

}  // namespace

const std::array<Menu, kMenus>& Menus() {
  static const std::array<Menu, kMenus> menus = WithThePrograms({{
      {"Daily", {{"Dtrn"}, {"Rtrn"}, {"EOD"}}},
      {"File", {{"Cust"}, {"Price"}, {"RCntl"}, {"Messg"}, {"SlsTax"}, {"DptSls"}}},
      {"Report", {{"CustS"}, {"CustI"}, {"OvrDu"}, {"Loctn"}, {"Aging"}, {"PhyIn"}}},
      {"A/R", {{"Post"}, {"Bill"}, {"ACntl"}, {"CredL"}, {"Terms"}}},
      {"Period", {{"TClk"}, {"EOW"}, {"EOM"}, {"EOY"}}},
      {"Utilities", {{"StDev"}, {"Oper"}, {"Pass"}, {"CInf"}, {"Recv"}, {"Inst"}}},
  }});
  return menus;
}

PasswordLevels ReadPasswordLevels(Context& ctx) {
  // The file object is a temporary, so it is gone before ClearSharedFile runs.
  const PasswordLevels levels = PasswordLevelFile(ctx.services.files, platform::Access::kRead).Read();
  ClearSharedFile(ctx, kPasswordLevelFileName);
  return levels;
}

Passwords ReadPasswords(Context& ctx) {
  const StationCountRecord record = PeripheralFile(ctx.services.files, platform::Access::kRead).ReadCount();
  ClearSharedFile(ctx, kStationFileName);
  return {record.manager_password, record.comptroller_password};
}

PasswordsAsked PasswordsFor(int level, std::string_view manager, std::string_view comptroller) {
  // Level 3 sets both bits tested below. Level 2 has only the second, so it asks for the
  // comptroller alone, while 258 becomes 3 and asks for both.
  if (level < 0 || level > 3) level = 3;
  return {(level & 1) != 0 && !Trimmed(manager).empty(), (level & 2) != 0 && !Trimmed(comptroller).empty()};
}

bool PasswordMatches(std::string_view typed, std::string_view stored) {
  return UpperCase(Trimmed(typed)) == UpperCase(Trimmed(stored));
}

std::string HandOverFileName(const Context& ctx) { return HandOverFileName(ThisStation(ctx.system)); }

void WriteHandOver(Context& ctx, int menu, int option) {
  WriteHandOverFile(ctx.services.files, HandOverFileName(ctx), {menu, option});
}

}  // namespace qor
