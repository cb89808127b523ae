/*
 * Holds only compile-time constants: one help record per program, with the program's name as both
 * its first and last string. No code here computes or checks the text, so it must be edited by
 * hand when a program's jobs change. The closing lines on terminal size, directory and PATH are
 * repeated in all five records and have to be changed together.
 */
#pragma once
// What each of the five programs says to --help (command_line/standard_options.h).
// They take no arguments: an installation is the directory they run in and
// the QOR_ settings of the environment.

#include "command_line/standard_options.h"

namespace qor {

// Adjacent literals join into one string, so a comma belongs only after the last piece; an earlier
// one would start a new initializer.
inline constexpr CommandUse kUtilitiesUse{
    "QUTIL", "",
    "The utilities: passwords and password levels, operators, station devices\n"
    "and the station test. It runs the job chosen on the Utilities menu of QMENU,\n"
    "which starts it, and then hands back to QMENU.\n"
    "Full-screen in a terminal of at least 80 x 25, in the installation directory,\n"
    "with the programs on PATH.\n",
    "QUTIL"};

// Nothing here wraps the text: each "\n" sets a line break, and the longest line, 77 characters,
// fits 80 columns.
inline constexpr CommandUse kMonthEndUse{
    "QMONTH", "",
    "The end-of-month jobs: department and category sales reports, the month-end\n"
    "update that sets the monthly sales to zero, the pick-up journal (QPICKUP).\n"
    "Full-screen in a terminal of at least 80 x 25, in the installation directory,\n"
    "with the programs on PATH.\n",
    "QMONTH"};

// "Ten" is plain prose, not derived from a constant.
inline constexpr CommandUse kPriceListUse{
    "QPRICE", "",
    "Price list maintenance: the ten departments, the price list of their\n"
    "categories and the printed price list.\n"
    "Full-screen in a terminal of at least 80 x 25, in the installation directory,\n"
    "with the programs on PATH.\n",
    "QPRICE"};

inline constexpr CommandUse kFileSetupUse{
    "QFILES", "",
    "Set-up of the installation's data files: drive, record limit and size of\n"
    "each data file, and the drive where the data files reside.\n"
    "Full-screen in a terminal of at least 80 x 25, in the installation directory,\n"
    "with the programs on PATH.\n",
    "QFILES"};

inline constexpr CommandUse kCompanyUse{
    "QCOMPANY", "",
    "The company information: branch, managers, name, address, telephone and\n"
    "the highest slot of each garment conveyor.\n"
    "Full-screen in a terminal of at least 80 x 25, in the installation directory,\n"
    "with the programs on PATH.\n",
    "QCOMPANY"};

}  // namespace qor
