#include "tools/menu/menu_entries.h"

#include <cctype>

#include "base/text.h"
#include "frame/startup.h"
#include "network/shared_files.h"
#include "records/stations.h"

namespace qor {

namespace {

std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

const std::array<Menu, kMenus>& Menus() {
  static const std::array<Menu, kMenus> menus = {{
      {"Daily", {{"Dtrn", "", nullptr}, {"Rtrn", "", nullptr}, {"EOD", "", nullptr}}},
      {"File",
       {{"Cust", "", nullptr},
        {"Price", "Price List", "QPRICE"},
        {"RCntl", "", nullptr},
        {"Messg", "", nullptr},
        {"SlsTax", "", nullptr},
        {"DptSls", "", nullptr}}},
      {"Report",
       {{"CustS", "", nullptr},
        {"CustI", "", nullptr},
        {"OvrDu", "", nullptr},
        {"Loctn", "", nullptr},
        {"Aging", "", nullptr},
        {"PhyIn", "", nullptr}}},
      {"A/R",
       {{"Post", "", nullptr},
        {"Bill", "", nullptr},
        {"ACntl", "", nullptr},
        {"CredL", "", nullptr},
        {"Terms", "", nullptr}}},
      {"Period",
       {{"TClk", "", nullptr}, {"EOW", "", nullptr}, {"EOM", "End of Month", "QMONTH"}, {"EOY", "", nullptr}}},
      {"Utilities",
       {{"StDev", "Station Devices", "QUTIL"},
        {"Oper", "Operators", "QUTIL"},
        {"Pass", "Passwords", "QUTIL"},
        {"CInf", "Company Information", "QCOMPANY"},
        {"Recv", "", nullptr},
        {"Inst", "File Set-Up", "QFILES"}}},
  }};
  return menus;
}

PasswordLevels ReadPasswordLevels(Context& ctx) {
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
