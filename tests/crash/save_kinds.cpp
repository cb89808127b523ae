/*
 * Builds the table of saves that a crash test can replay, one row for each way a program writes to
 * the installation. A row's steps are meant for RunOnPty, which waits for a step's text before it
 * types the keys, so their order follows the order of the screens. The save step is an index into
 * those steps and marks the moment from which a kill is timed. The QUTIL rows also carry a menu
 * and option pair, the two numbers that HandOverRecord packs into the record a menu would leave.
 */
#include "tests/crash/save_kinds.h"

namespace qor::crash {

namespace {

// Joins copies of a key sequence into one string: Repeat(kDown, 4) gives 12 bytes, four times the
// three bytes of the arrow key. A count of zero or less gives an empty string.
std::string Repeat(const std::string& keys, int times) {
  std::string all;
  for (int n = 0; n < times; ++n) all += keys;
  return all;
}

}  // namespace

// Each number becomes one byte followed by a zero byte, so (6, 3) starts 06 00 03 00. One byte is
// kept of each number, so both must fit in it.
std::string HandOverRecord(int menu, int option) {
  // The braces build the string from single characters, so the zero bytes stay in it; a C string
  // literal would end at the first of them.
  std::string record = {static_cast<char>(menu), 0, static_cast<char>(option), 0};
  // Fills the other 124 bytes with zeros, to the fixed length of the record.
  record.resize(128, '\0');
  return record;
}

// Save steps count from 0: in the department row, 3 is the "Y" typed at "Changes?", and the Esc
// steps after it leave the program. A step added before the save step moves that index. Designated
// initializers must stand in the order in which SaveKind declares its fields.
std::vector<SaveKind> SaveKinds() {
  // A std::string rather than the bare constant, so that a literal such as "towels" can be joined
  // to it with +, which two character pointers do not allow.
  const std::string enter = kEnter;
  return {
      {.name = "company form",
       .program = "QCOMPANY",
       .steps = {{"Edit Company Information", Repeat(kDown, 4) + "SUNRISE VALET" + enter + kEsc}}},
      {.name = "department",
       .program = "QPRICE",
       .steps = {{"Select Option", "1"},
                 {"Department to Edit", "0"},
                 {"Department 10",
                  "towels" + enter + "YYY12" + enter + "7000" + enter + "4" + enter + "30" + enter + kEsc},
                 {"Changes?", "Y"},
                 {"Department to Edit", kEsc},
                 {"Option", kEsc}},
       .save_step = 3},
      {.name = "category and change record",
       .program = "QPRICE",
       .steps = {{"Select Option", "2"},
                 {"Department/Category", std::string(kLeft) + "0" + "0"},
                 {"Category 10", "Rugs" + enter + "Runner" + enter + kUp + kRight + "2" + enter + kUp + kRight +
                                     "15.5" + enter + kEsc},
                 {"Changes?", "Y"},
                 {"Department/Category", kEsc},
                 {"Option", kEsc}},
       .save_step = 3},
      {.name = "month-end update",
       .program = "QMONTH",
       .steps = {{"Select Option", "2"}, {"Press <+> To Update Departments", "+"}, {"Option", kEsc}},
       .save_step = 1,
       .all_or_nothing = true,
       .finished_by_its_program = true,
       .checker_first = true,
       .keeps_the_month = true},
      {.name = "passwords",
       .program = "QUTIL",
       .hand_over = std::pair{6, 3},
       .steps = {{"Set Password Levels", "1"},
                 {"Edit Passwords", "secret" + enter + kDown + "  boss" + enter + kEsc},
                 {"Option", kEsc}},
       .save_step = 1},
      {.name = "password levels",
       .program = "QUTIL",
       .hand_over = std::pair{6, 3},
       .steps = {{"Set Password Levels", "2"},
                 {"Menu # (1-6)", "5"},
                 {"New Password Level Number", std::string("1230") + kEsc},
                 {"Option", kEsc}},
       .save_step = 2},
      {.name = "operators",
       .program = "QUTIL",
       .hand_over = std::pair{6, 2},
       .steps = {{"Edit Operators", "XYZ" + enter + "Pat Kill" + enter + "42" + enter + kEsc}}},
      {.name = "station devices",
       .program = "QUTIL",
       .hand_over = std::pair{6, 1},
       .steps = {{"Select Option", "1"},
                 {"Assign", "B"},
                 {"Port", "3"},
                 {"Devices", "C"},
                 {"Port", kEsc},
                 {"Assign", kEsc},
                 {"Option", kEsc}},
       .save_step = 3},
      {.name = "file table",
       .program = "QFILES",
       .steps = {{"Enter Option", "2"},
                 {"Select File Option", std::string("12") + kTab},
                 {"Retail Control", "12"},
                 {"Drive Letter", "c"},
                 {"Record Limit", "100" + enter},
                 {"Option", kEsc},
                 {"Changes (Y,N)", "Y"},
                 {"Option", kEsc}},
       .save_step = 6},
      {.name = "data-drive assignment",
       .program = "QFILES",
       .steps = {{"Enter Option", "4"}, {"Will Reside", "d"}, {"Option", kEsc}},
       .save_step = 1},
      // A restore of an archive of other data over the installation: it
      // types nothing, it is killed while it writes.
      {.name = "restore, checked after",
       .program = "qor-backup",
       .steps = {{"", ""}},
       .save_step = 0,
       .all_or_nothing = true,
       .finished_by_its_program = false,
       .arguments = {"--restore", kRestoreArchive, "."}},
      {.name = "restore, started after",
       .program = "qor-backup",
       .steps = {{"", ""}},
       .save_step = 0,
       .all_or_nothing = true,
       .finished_by_its_program = false,
       .arguments = {"--restore", kRestoreArchive, "."},
       .checker_first = false},
  };
}

}  // namespace qor::crash
