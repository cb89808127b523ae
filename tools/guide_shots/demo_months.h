#pragma once
// Months kept in a demo shop for the guide's pictures of them: each month's
// sales the demo's month, more or less in each department, as a shop's
// months differ.

#include <string>

namespace qor::guide {

// Keeps `count` months in the shop's HISTORY/, the last of them December
// 2025 (the month before the scenes' date), each kept at the end of its
// month; the shop's sales files are as they were afterwards. Throws
// std::runtime_error when a month cannot be kept.
void KeepDemoMonths(const std::string& shop, int count);

}  // namespace qor::guide
