#pragma once
// The company file "QdB1.MAS": one line of 21 text fields. The programs
// that print read fields 1 to 8; this program shows and edits thirteen of
// them and writes the others back exactly as read.

#include <array>
#include <string>

#include "context/context.h"

namespace qor {

inline constexpr int kCompanyFieldCount = 21;

struct CompanyFields {
  std::array<std::string, kCompanyFieldCount + 1> field;  // 1 to 21; 0 unused
};

// A short file reads the missing fields as empty.
CompanyFields ParseCompanyFile(std::string content);
// The one line of 21 quoted fields.
std::string FormatCompanyFile(const CompanyFields& fields);

}  // namespace qor
