#include "tests/crash/save_kinds.h"

namespace qor::crash {

namespace {

std::string Repeat(const std::string& keys, int times) {
  std::string all;
  for (int n = 0; n < times; ++n) all += keys;
  return all;
}

}  // namespace

std::string HandOverRecord(int menu, int option) {
  std::string record = {static_cast<char>(menu), 0, static_cast<char>(option), 0};
  record.resize(128, '\0');
  return record;
}

std::vector<SaveKind> SaveKinds() {
  const std::string enter = kEnter;
  return {
      {"company form", "QCOMPANY", std::nullopt,
       {{"Edit Company Information", Repeat(kDown, 4) + "SUNRISE VALET" + enter + kEsc}}},
      {"department", "QPRICE", std::nullopt,
       {{"Select Option", "1"},
        {"Department to Edit", "0"},
        {"Department 10", "towels" + enter + "YYY12" + enter + "7000" + enter + "4" + enter + "30" + enter + kEsc},
        {"Changes?", "Y"},
        {"Department to Edit", kEsc},
        {"Option", kEsc}},
       3},
      {"category and change record", "QPRICE", std::nullopt,
       {{"Select Option", "2"},
        {"Department/Category", std::string(kLeft) + "0" + "0"},
        {"Category 10", "Rugs" + enter + "Runner" + enter + kUp + kRight + "2" + enter + kUp + kRight + "15.5" +
                            enter + kEsc},
        {"Changes?", "Y"},
        {"Department/Category", kEsc},
        {"Option", kEsc}},
       3},
      {"month-end update", "QMONTH", std::nullopt,
       {{"Select Option", "2"}, {"Press <+> To Update Departments", "+"}, {"Option", kEsc}},
       1, true, true, {}, true, true},
      {"passwords", "QUTIL", std::pair{6, 3},
       {{"Set Password Levels", "1"},
        {"Edit Passwords", "secret" + enter + kDown + "  boss" + enter + kEsc},
        {"Option", kEsc}},
       1},
      {"password levels", "QUTIL", std::pair{6, 3},
       {{"Set Password Levels", "2"},
        {"Menu # (1-6)", "5"},
        {"New Password Level Number", std::string("1230") + kEsc},
        {"Option", kEsc}},
       2},
      {"operators", "QUTIL", std::pair{6, 2},
       {{"Edit Operators", "XYZ" + enter + "Pat Kill" + enter + "42" + enter + kEsc}}},
      {"station devices", "QUTIL", std::pair{6, 1},
       {{"Select Option", "1"},
        {"Assign", "B"},
        {"Port", "3"},
        {"Devices", "C"},
        {"Port", kEsc},
        {"Assign", kEsc},
        {"Option", kEsc}},
       3},
      {"file table", "QFILES", std::nullopt,
       {{"Enter Option", "2"},
        {"Select File Option", std::string("12") + kTab},
        {"Retail Control", "12"},
        {"Drive Letter", "c"},
        {"Record Limit", "100" + enter},
        {"Option", kEsc},
        {"Changes (Y,N)", "Y"},
        {"Option", kEsc}},
       6},
      {"data-drive assignment", "QFILES", std::nullopt,
       {{"Enter Option", "4"}, {"Will Reside", "d"}, {"Option", kEsc}},
       1},
      // A restore of an archive of other data over the installation: it
      // types nothing, it is killed while it writes.
      {"restore, checked after", "qor-backup", std::nullopt, {{"", ""}}, 0, true, false,
       {"--restore", kRestoreArchive, "."}},
      {"restore, started after", "qor-backup", std::nullopt, {{"", ""}}, 0, true, false,
       {"--restore", kRestoreArchive, "."}, false},
  };
}

}  // namespace qor::crash
