/*
 * Builds one filled-in company record and one filled-in department record, so that tests have
 * known values to compare with. Both functions return a new object by value, so a test may change
 * its sample without affecting another.
 */
#pragma once
// Sample records with every item set, shared by the tests of the records
// and of the programs that show them.

#include "records/company.h"
#include "records/departments.h"

namespace qor::test {

// The company file of docs/formats.md's example.
inline CompanyFields SampleCompany() {
  CompanyFields fields;
  // Indexed by field number, which starts at 1, so the empty entry 0 only holds the place.
  // Position matters: "kept 11" stands at index 11 and lands in field[11]. The last index is 21,
  // so a larger kCompanyFieldCount would read past the array.
  const char* values[] = {"",
                          "7 ",
                          "ACME CLEANERS           ",
                          "12 MAIN ST                    ",
                          "SUITE 4                       ",
                          "SPRINGFIELD    ",
                          "IL",
                          "627011234 ",
                          "217-555-1234",
                          "JOHN SMITH                    ",
                          "MARY JONES                    ",
                          "kept 11",
                          " kept, 12 ",
                          "250 ",
                          "300 ",
                          "0   ",
                          "16",
                          "",
                          "18",
                          "19",
                          "  20",
                          "21ST"};
  for (int n = 1; n <= kCompanyFieldCount; ++n) fields.field[n] = values[n];
  return fields;
}

inline DepartmentRecord SampleDepartment() {
  DepartmentRecord record;
  record.carried = "X";
  record.name = "ABC";
  record.tax_code = 3;
  record.sequence = "12";
  record.max_pieces = 500;
  record.tag_printing = kSwitchOn;
  record.ticket_printing = kSwitchOff;
  record.ticket_sequencing = -1;
  return record;
}

}  // namespace qor::test
