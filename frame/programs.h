#pragma once
// Every program that runs in the frame (RunProgram), one row each: the five
// programs of the installation and its menu and pick-up journal
// stand-ins. A row is all the installation knows of a program outside its
// folder: what the start-up does for it, what it answers to --help, and
// the entries of the installation's menu that start it. Its manual page
// goes by its name: the page of docs/man whose NAME line names it, which
// the build links under that name.

#include <array>
#include <string_view>

#include "command_line/standard_options.h"

namespace qor {

// An entry of the installation's menu that starts a program: the menu (1
// to 6), the entry's place in it (from 1) and the job the menu shows.
struct MenuEntryPlace {
  int menu = 0;  // 0: no entry
  int entry = 0;
  const char* job = "";
};

// QUTIL's three entries are the most any program has.
inline constexpr std::size_t kMostMenuEntriesOfAProgram = 3;

struct ProgramIdentity {
  const char* name;             // "QPRICE", as it is started
  const char* executable_file;  // the program file released at start
  int company_fields;           // how many company fields the start-up reads
  bool prints;                  // sets up the station's printer
  bool common_start_up = true;  // the file set-up program has its own
  bool hands_back = true;       // ends by starting the menu program
  // What Esc on the first screen starts: the menu program, or nothing for
  // the menu program itself, which then ends.
  const char* leaves_to = "QMENU";
  // What --help says the program does, whole lines each ending "\n". The
  // programs take no arguments.
  std::string_view help = {};
  std::array<MenuEntryPlace, kMostMenuEntriesOfAProgram> menu_entries = {};
};

inline constexpr ProgramIdentity kPrograms[] = {
    {.name = "QUTIL",
     .executable_file = "QUTIL.EXE",
     .company_fields = 15,
     .prints = true,
     .help = "The utilities: passwords and password levels, operators, station devices\n"
             "and the station test. It runs the job chosen on the Utilities menu of QMENU,\n"
             "which starts it, and then hands back to QMENU.\n"
             "Full-screen in a terminal of at least 80 x 25, in the installation directory,\n"
             "with the programs on PATH.\n",
     .menu_entries = {{{6, 1, "Station Devices"}, {6, 2, "Operators"}, {6, 3, "Passwords"}}}},
    // The menu decides which program follows, so the program starts it itself.
    {.name = "QMONTH",
     .executable_file = "QMONTH.Exe",
     .company_fields = 8,
     .prints = true,
     .hands_back = false,
     .help = "The end-of-month jobs: department and category sales reports, the month-end\n"
             "update that sets the monthly sales to zero, the pick-up journal (QPICKUP).\n"
             "Full-screen in a terminal of at least 80 x 25, in the installation directory,\n"
             "with the programs on PATH.\n",
     .menu_entries = {{{5, 3, "End of Month"}}}},
    {.name = "QPRICE",
     .executable_file = "QPRICE.EXE",
     .company_fields = 8,
     .prints = true,
     .help = "Price list maintenance: the ten departments, the price list of their\n"
             "categories and the printed price list.\n"
             "Full-screen in a terminal of at least 80 x 25, in the installation directory,\n"
             "with the programs on PATH.\n",
     .menu_entries = {{{2, 2, "Price List"}}}},
    {.name = "QFILES",
     .executable_file = "QFILES.Exe",
     .company_fields = 0,
     .prints = false,
     .common_start_up = false,
     .help = "Set-up of the installation's data files: drive, record limit and size of\n"
             "each data file, and the drive where the data files reside.\n"
             "Full-screen in a terminal of at least 80 x 25, in the installation directory,\n"
             "with the programs on PATH.\n",
     .menu_entries = {{{6, 6, "File Set-Up"}}}},
    {.name = "QCOMPANY",
     .executable_file = "QCOMPANY.Exe",
     .company_fields = 15,
     .prints = false,
     .help = "The company information: branch, managers, name, address, telephone and\n"
             "the highest slot of each garment conveyor.\n"
             "Full-screen in a terminal of at least 80 x 25, in the installation directory,\n"
             "with the programs on PATH.\n",
     .menu_entries = {{{6, 4, "Company Information"}}}},
    // The menu does not hand back to a menu: Esc on its main menu ends the
    // session, and an entry's program replaces it.
    {.name = "QMENU",
     .executable_file = "QMENU.EXE",
     .company_fields = 8,
     .prints = false,
     .hands_back = false,
     .leaves_to = nullptr,
     .help = "The installation's menu: six menus whose entries start the programs of this\n"
             "installation (QUTIL, QCOMPANY, QFILES, QPRICE, QMONTH), each after the\n"
             "passwords its level in Qd4.Mas asks for. Entries of the point-of-sale side\n"
             "say that they are not part of this installation. Esc on the main menu ends it.\n"
             "Full-screen in a terminal of at least 80 x 25, in the installation directory,\n"
             "with the programs on PATH.\n"},
    {.name = "QPICKUP",
     .executable_file = "QPICKUP.EXE",
     .company_fields = 8,
     .prints = false,
     .help = "Stands in for the pick-up journal, which is not part of this installation:\n"
             "says so, waits for Esc and starts QMENU. QMONTH starts it from its menu.\n"
             "Full-screen in a terminal of at least 80 x 25.\n"},
};

// The row of the program of that name. A name without a row does not
// compile.
consteval const ProgramIdentity& ProgramNamed(std::string_view name) {
  for (const ProgramIdentity& program : kPrograms)
    if (name == program.name) return program;
  throw "no program of that name in kPrograms";
}

// The programs that code names.
inline constexpr const ProgramIdentity& kUtilitiesProgram = ProgramNamed("QUTIL");
inline constexpr const ProgramIdentity& kMonthEndProgram = ProgramNamed("QMONTH");
inline constexpr const ProgramIdentity& kPriceListProgram = ProgramNamed("QPRICE");
inline constexpr const ProgramIdentity& kFileSetupProgram = ProgramNamed("QFILES");
inline constexpr const ProgramIdentity& kCompanyProgram = ProgramNamed("QCOMPANY");
inline constexpr const ProgramIdentity& kMenuProgram = ProgramNamed("QMENU");
inline constexpr const ProgramIdentity& kPickUpProgram = ProgramNamed("QPICKUP");

// What the program answers to --help and --version: it takes no
// arguments, and its manual page goes by its name.
constexpr CommandUse UseOf(const ProgramIdentity& program) {
  return {program.name, "", program.help, program.name};
}

}  // namespace qor
