#pragma once
// The company file "QdB1.MAS": one line of 21 text fields in the current
// directory. The start-up reads fields 1 to 8 (15 in the programs that
// know the conveyors); the company program shows and edits thirteen of
// them and writes the others back exactly as read.
// docs/formats.md, "The installation's text files".

#include <array>
#include <string>
#include <vector>

#include "platform/files.h"

namespace qor {

inline constexpr const char* kCompanyFileName = "QdB1.MAS";
inline constexpr int kCompanyFieldCount = 21;
// 21 short fields on one line: a larger file is no company file.
inline constexpr std::uint64_t kLargestCompanyFile = 16 * 1024;

// The fields by number: 1 branch, 2 company name, 3 and 4 address lines,
// 5 city, 6 state, 7 zip, 8 telephone, 9 sales manager, 10 accounts-
// receivable manager, 13 to 15 the highest slots of conveyors 1 to 3; the
// others belong to the point-of-sale programs and are kept as read.
struct CompanyFields {
  std::array<std::string, kCompanyFieldCount + 1> field;  // 1 to 21; 0 unused
};

// A short file reads the missing fields as empty.
CompanyFields ParseCompanyFile(std::string content);

// What a lenient read of the file went around: fields missing because the
// file ends early, a quote that never closes, something else between a
// closing quote and the next comma, control bytes inside a field; and
// items after field 21, which a rewrite drops.
struct CompanyFileDamage {
  std::vector<int> fields;  // field numbers, ascending
  int extra_items = 0;
  bool Any() const { return !fields.empty() || extra_items > 0; }
};
struct CheckedCompanyFile {
  CompanyFields fields;  // as ParseCompanyFile reads them
  CompanyFileDamage damage;
};
CheckedCompanyFile ParseCheckedCompanyFile(std::string content);

// The one line of 21 quoted fields.
std::string FormatCompanyFile(const CompanyFields& fields);

// The width of each field on the company form; 0 for the fields the form
// does not show.
inline constexpr std::array<int, kCompanyFieldCount> kCompanyFormWidths = {2, 24, 30, 30, 15, 2, 10, 12, 30, 30, 0,
                                                                           0, 4,  4,  4,  0,  0, 0,  0,  0,  0};
// The company file of fields 1 on (the missing ones empty) as the company
// form writes them: each field it shows trimmed and padded or cut to its
// width, the others as given. CompanyFile({}) is a new installation's.
std::string CompanyFile(const std::vector<std::string>& fields);

// The file as it is now; Error when it cannot be read.
CompanyFields ReadCompanyFile(platform::FileSystem& files);
CheckedCompanyFile ReadCheckedCompanyFile(platform::FileSystem& files);
// Replaces the file whole, so that a reader meets the old line or the new.
void WriteCompanyFile(platform::FileSystem& files, const CompanyFields& fields);

}  // namespace qor
