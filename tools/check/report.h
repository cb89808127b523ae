#pragma once
// The data checker's report, for people (one line per finding and a
// summary) and for scripts (JSON, shape in docs/formats.md, "The data
// checker's report").

#include <string>
#include <vector>

#include "tools/check/check.h"

namespace qor::check {

// "C:QdP3.Trn: record 12: item 5: a number has a digit above 9 at byte 40"
std::string FindingLine(const Finding& finding);
// Every finding's line, then the summary line.
std::vector<std::string> TextReport(const Report& report);
// One JSON object, UTF-8, ending in a line end.
std::string JsonReport(const Report& report);

}  // namespace qor::check
