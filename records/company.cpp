#include "records/company.h"

#include "base/sequential.h"

namespace qor {

CompanyFields ParseCompanyFile(std::string content) {
  SequentialReader reader(std::move(content), kCompanyFileName);
  CompanyFields fields;
  for (int n = 1; n <= kCompanyFieldCount; ++n) fields.field[n] = reader.ReadText();
  return fields;
}

std::string FormatCompanyFile(const CompanyFields& fields) {
  SequentialWriter writer;
  for (int n = 1; n <= kCompanyFieldCount; ++n) writer.Text(fields.field[n]);
  return writer.EndLine().Content();
}

CompanyFields ReadCompanyFile(platform::FileSystem& files) { return ParseCompanyFile(files.ReadText(kCompanyFileName)); }

void WriteCompanyFile(platform::FileSystem& files, const CompanyFields& fields) {
  files.ReplaceText(kCompanyFileName, FormatCompanyFile(fields));
}

}  // namespace qor
