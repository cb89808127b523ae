#pragma once
// The department form of the price list program: what a saved form makes
// of the department record it was filled from.

#include <optional>
#include <string>

#include "records/departments.h"

namespace qor {

// The department form as the user left it: the text of its eight rows.
struct DepartmentForm {
  std::string name;
  std::string ticket_printing;  // "Y" or "N"
  std::string tag_printing;
  std::string ticket_sequencing;
  std::string department_sequence;
  std::string master_sequence;
  std::string tax_code;
  std::string max_pieces;
};

// The record a saved form makes of the record read. No record while the tax
// code is above 10: the user goes back into the form.
std::optional<BuiltDepartment> BuildDepartmentRecord(const DepartmentRecord& read, const DepartmentForm& form);

// The last digit of a department or category number: 10 shows as "0".
std::string NumberDigit(int number);

}  // namespace qor
