/*
 * Reads the one-line company file into numbered fields and formats the fields back into that line.
 * Parsing is lenient: it fills all 21 fields whatever the content and lists the damage separately,
 * and the plain read is the checked one with that list dropped.
 */
#include "records/company.h"

#include <optional>
#include <utility>

#include "base/sequential.h"
#include "base/text.h"

namespace qor {

CheckedCompanyFile ParseCheckedCompanyFile(std::string content) {
  SequentialReader reader(std::move(content), kCompanyFileName);
  CheckedCompanyFile read;
  for (int n = 1; n <= kCompanyFieldCount; ++n) {
    const std::optional<std::string> item = reader.Next();
    // A missing item is tested first, as there is then no last item to ask about. Each field is
    // listed at most once and in ascending order; an empty file lists 1 to 21.
    if (!item || !reader.LastItemWasWhole()) read.damage.fields.push_back(n);
    // A damaged item keeps the text that was read; only a missing one becomes empty.
    read.fields.field[n] = item.value_or("");
  }
  while (reader.Next()) ++read.damage.extra_items;
  return read;
}

CompanyFields ParseCompanyFile(std::string content) { return ParseCheckedCompanyFile(std::move(content)).fields; }

std::string FormatCompanyFile(const CompanyFields& fields) {
  SequentialWriter writer;
  for (int n = 1; n <= kCompanyFieldCount; ++n) writer.Text(fields.field[n]);
  return writer.EndLine().Content();
}

std::string CompanyFile(const std::vector<std::string>& fields) {
  CompanyFields company;
  for (int field = 1; field <= kCompanyFieldCount; ++field) {
    std::string value = field <= static_cast<int>(fields.size()) ? fields[field - 1] : "";
    const int width = kCompanyFormWidths[field - 1];
    if (width > 0) {
      value = Trimmed(value);
      // Pads or cuts: at width 2, "7" becomes "7 " and "123" becomes "12".
      value.resize(width, ' ');
    }
    company.field[field] = std::move(value);
  }
  return FormatCompanyFile(company);
}

CompanyFields ReadCompanyFile(platform::FileSystem& files) {
  return ParseCompanyFile(files.ReadText(kCompanyFileName, kLargestCompanyFile));
}

CheckedCompanyFile ReadCheckedCompanyFile(platform::FileSystem& files) {
  return ParseCheckedCompanyFile(files.ReadText(kCompanyFileName, kLargestCompanyFile));
}

void WriteCompanyFile(platform::FileSystem& files, const CompanyFields& fields) {
  files.ReplaceText(kCompanyFileName, FormatCompanyFile(fields));
}

}  // namespace qor
