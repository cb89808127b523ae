/*
 * Turns the text of a department form into a record laid over the one read, or into nothing when
 * the tax code is too high.
 */
#include "programs/pricelist/department_form.h"

#include "base/text.h"

namespace qor {

namespace {

bool ReadsAsZero(const std::string& text) { return Decimal::FromText(text).IsZero(); }

}  // namespace

std::optional<BuiltDepartment> BuildDepartmentRecord(const DepartmentRecord& read, const DepartmentForm& form) {
  // Starting from the record read keeps the fields that are not set below.
  BuiltDepartment built{read, Trimmed(form.master_sequence)};
  DepartmentRecord& record = built.record;
  record.tax_code = Decimal::FromText(form.tax_code);
  if (record.tax_code > Decimal(kHighestTaxCode)) return std::nullopt;

  record.name = UpperCase(form.name);
  record.max_pieces = static_cast<std::int16_t>(Decimal::FromText(form.max_pieces).ToInteger16());
  record.ticket_printing = form.ticket_printing == "Y" ? kSwitchOn : kSwitchOff;
  record.tag_printing = form.tag_printing == "Y" ? kSwitchOn : kSwitchOff;
  // Only an exact "Y" gives 0, the value for on; other text gives -1.
  record.ticket_sequencing = form.ticket_sequencing == "Y" ? 0 : -1;
  // The sequences are kept as their digits; the form shows them
  // right-justified.
  record.sequence = Trimmed(form.department_sequence);
  if (!record.TicketSequencingOn()) record.sequence = "0";
  // With "Y" but both sequences zero, sequencing is still stored as off; a nonzero master alone
  // keeps it on.
  if (ReadsAsZero(built.master_sequence) && ReadsAsZero(record.sequence)) record.ticket_sequencing = -1;
  record.unused.fill(Decimal());
  return built;
}

std::string NumberDigit(int number) { return std::to_string(number % 10); }

}  // namespace qor
