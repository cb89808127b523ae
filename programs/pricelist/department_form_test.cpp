/*
 * Checks how a department form becomes a record and how a department number becomes its digit. A
 * table of cases goes through BuildDepartmentRecord, varying the switches, sequences and tax code,
 * and the result is compared field by field. Separate tests cover the refused tax code, the range
 * of letters made upper case and the number 10.
 */
#include "programs/pricelist/department_form.h"
#include "records/test_records.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// One form and the values expected from it. The printing switches are text, "0" for on and "-1"
// for off, while ticket_sequencing is compared as a number with the same meaning.
struct BuildCase {
  const char* what;
  DepartmentForm form;
  const char* name;
  const char* ticket_printing;
  const char* tag_printing;
  int ticket_sequencing;
  const char* sequence;
  const char* master;
  int tax_code;
  int max_pieces;
};

// The name and the pieces are fixed: the name's trailing spaces must survive, and "  12" must read
// as 12.
DepartmentForm Form(const char* ticket, const char* tag, const char* sequencing, const char* sequence,
                    const char* master, const char* tax = " 3") {
  return DepartmentForm{"Shirts & co 2  ", ticket, tag, sequencing, sequence, master, tax, "  12"};
}

TEST(BuildDepartmentRecord, SwitchesSequencesNameAndNumbers) {
  const BuildCase cases[] = {
      {"all on", Form("Y", "Y", "Y", "   123", "  5000"), "SHIRTS & CO 2  ", "0", "0", 0, "123", "5000", 3, 12},
      {"ticket printing off", Form("N", "Y", "Y", "   123", "  5000"), "SHIRTS & CO 2  ", "-1", "0", 0, "123",
       "5000", 3, 12},
      {"tag printing off", Form("Y", "N", "Y", "   123", "  5000"), "SHIRTS & CO 2  ", "0", "-1", 0, "123", "5000",
       3, 12},
      {"sequencing off drops the sequence", Form("N", "N", "N", "   123", "  5000"), "SHIRTS & CO 2  ", "-1", "-1",
       -1, "0", "5000", 3, 12},
      {"both sequences zero turn sequencing off", Form("Y", "Y", "Y", "     0", "     0"), "SHIRTS & CO 2  ", "0",
       "0", -1, "0", "0", 3, 12},
      {"master sequence alone keeps it on", Form("Y", "Y", "Y", "     0", "    77"), "SHIRTS & CO 2  ", "0", "0",
       0, "0", "77", 3, 12},
      {"department sequence alone keeps it on", Form("Y", "Y", "Y", "    45", "     0"), "SHIRTS & CO 2  ", "0",
       "0", 0, "45", "0", 3, 12},
      {"tax code 10 is the highest", Form("Y", "Y", "Y", "1", "1", "10"), "SHIRTS & CO 2  ", "0", "0", 0, "1", "1",
       10, 12},
  };
  DepartmentRecord read = test::SampleDepartment();
  // The form has no row for these two: carried must come through as it is, while the nines in
  // unused must turn to zero.
  read.carried = "carried";
  read.unused.fill(Decimal(9));
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<BuiltDepartment> built = BuildDepartmentRecord(read, c.form);
    // Stops the test here when no record comes back, because the next line dereferences it.
    ASSERT_TRUE(built);
    const DepartmentRecord& record = built->record;
    EXPECT_EQ(record.carried, "carried");
    EXPECT_EQ(record.name, c.name);
    EXPECT_EQ(record.ticket_printing, c.ticket_printing);
    EXPECT_EQ(record.tag_printing, c.tag_printing);
    EXPECT_EQ(record.ticket_sequencing, Decimal(c.ticket_sequencing));
    EXPECT_EQ(record.sequence, c.sequence);
    EXPECT_EQ(built->master_sequence, c.master);
    EXPECT_EQ(record.tax_code, Decimal(c.tax_code));
    EXPECT_EQ(record.max_pieces, c.max_pieces);
    for (const Decimal& item : record.unused) EXPECT_TRUE(item.IsZero());
  }
}

TEST(BuildDepartmentRecord, TaxCodeAboveTenSendsTheUserBack) {
  // 11 is the first whole code past the limit; the table above shows that 10 is still accepted.
  for (const char* tax : {"11", "99"}) {
    EXPECT_FALSE(BuildDepartmentRecord(test::SampleDepartment(), Form("Y", "Y", "Y", "1", "1", tax))) << tax;
  }
}

TEST(BuildDepartmentRecord, OnlyLettersAToZAreUpperCased) {
  DepartmentForm form = Form("Y", "Y", "Y", "1", "1");
  // The space after \x82 also ends the hex escape, which would take in a following hex digit. That
  // byte, the digit and the punctuation must stay as they are.
  form.name = "caf\x82 z-9 [a]";
  EXPECT_EQ(BuildDepartmentRecord(test::SampleDepartment(), form)->record.name, "CAF\x82 Z-9 [A]");
}

TEST(NumberDigit, TenShowsAsZero) {
  EXPECT_EQ(NumberDigit(1), "1");
  EXPECT_EQ(NumberDigit(9), "9");
  EXPECT_EQ(NumberDigit(10), "0");
}

}  // namespace
}  // namespace qor
