// The sequential reader and the files read through it: an item that is no
// number is an error naming it, never a crash; the company and operator
// files read back as written.

#include <cstdint>
#include <string>

#include "base/sequential.h"
#include "fuzz/fuzz_support.h"
#include "records/company.h"
#include "records/operators.h"

namespace qor::fuzz {
namespace {

void ReadItems(unsigned choice, const std::string& content) {
  SequentialReader reader(content, "FUZZ.TXT");
  for (std::size_t item = 0; !reader.AtEnd() && item <= content.size(); ++item) {
    try {
      switch ((choice >> (2 * (item % 4))) & 3) {
        case 0:
          reader.Next();
          break;
        case 1:
          reader.ReadInteger();
          break;
        case 2:
          reader.ReadNumber();
          break;
        default:
          reader.ReadText();
      }
    } catch (const Error&) {
      // not a number: named, and the reader goes on after it
    }
  }
}

void CompanyRoundTrip(const std::string& content) {
  const CheckedCompanyFile read = ParseCheckedCompanyFile(content);
  const CompanyFields again = ParseCompanyFile(FormatCompanyFile(read.fields));
  for (int field = 1; field <= kCompanyFieldCount; ++field)
    Require(again.field[field] == AsWritten(read.fields.field[field]), "a company field reads back as written");
}

// Every slot keeps its text and number, and an unread line comes back as
// it was; one of nothing but blanks may come back as no line at all,
// which reads as the same empty slot.
void OperatorRoundTrip(const std::string& content) {
  const CheckedOperatorFile read = ParseOperatorFile(content);
  const CheckedOperatorFile again = ParseOperatorFile(FormatOperatorFile(read.slots));
  for (int slot = 0; slot < kOperatorSlots; ++slot) {
    const OperatorSlot& before = read.slots[slot];
    const OperatorSlot& after = again.slots[slot];
    Require(after.text == before.text && after.id == before.id, "an operator slot reads back as written");
    if (before.unread_line.find_first_not_of(" \x1a") != std::string::npos)
      Require(after.unread_line == before.unread_line, "an unread operator line is kept as it was");
  }
}

}  // namespace
}  // namespace qor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const qor::fuzz::Split input = qor::fuzz::Choose(data, size);
  switch (input.choice % 3) {
    case 0:
      qor::fuzz::ReadItems(input.choice >> 2, input.rest);
      break;
    case 1:
      qor::fuzz::CompanyRoundTrip(input.rest);
      break;
    default:
      qor::fuzz::OperatorRoundTrip(input.rest);
  }
  return 0;
}
