#pragma once
// A screen written as plain text that a person can read and a test can
// compare: the 25 rows as the terminal shows them (trailing blanks left
// off), then each row's attributes as runs, then the cursor.
//
//    Price List Maintenance     BRIGHTWAY CLEANERS                 01/15/26
//   ...                                    (25 rows of text)
//   -- attributes: hex attribute*cells, row by row
//   70*79 07
//   ...                                    (25 rows of runs)
//   -- cursor: row 25, column 80, shown

#include <string>
#include <vector>

#include "platform/cells.h"

namespace qor::screenshot {

std::string ScreenText(const platform::CellBuffer& cells);

// The lines of two screen texts that differ, each as "line N: expected
// ... / shown ...": empty when they are the same.
std::vector<std::string> DifferingLines(const std::string& expected, const std::string& shown);

}  // namespace qor::screenshot
