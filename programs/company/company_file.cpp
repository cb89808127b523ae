/*
 * Converts the company file's line to numbered fields and back, both in the order 1 to 21, so each
 * value keeps its position; slot 0 is not touched.
 */
#include "programs/company/company_file.h"

#include "base/sequential.h"
#include "frame/startup.h"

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

}  // namespace qor
