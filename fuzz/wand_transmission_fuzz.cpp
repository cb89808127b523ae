// The wand's transmission as received on the line, and the scan results
// paired from its records: any bytes give an answer within the lengths the
// screens have room for; a complete transmission, sent again as the wand
// would send it, reads back the same records; and no control byte of a
// record reaches a result, which the screen and the printer show.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "wand/scans.h"
#include "wand/transmission.h"

namespace {

using namespace qor::wand;

// The transmission a wand would send for this header and these records.
std::string SentAgain(const Transmission& t) {
  std::string bytes(1, kStx);
  if (t.format == WandFormat::kDatawandI) {
    bytes += t.header + kCarriageReturn;  // the header begins with its "I"
    for (const std::string& record : t.records) bytes += record + kCarriageReturn;
    return bytes + kEtx;
  }
  bytes += "[01" + t.header + "^00000000";
  for (std::size_t i = 0; i < t.records.size(); ++i) {
    bytes += t.records[i] + "0";  // the check digit, which is no part of the record
    bytes += i + 1 < t.records.size() ? std::string(1, kEtb) + "002" : std::string(1, kEtx);
  }
  return bytes;
}

bool Printable(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  return true;
}

void CheckResults(const std::vector<std::string>& records, ScanSequence sequence) {
  const std::vector<ScanResult> results = ScanResults(records, sequence);
  const std::size_t expected = sequence == ScanSequence::kTicketsOnly ? records.size() : (records.size() + 1) / 2;
  qor::fuzz::Require(results.size() == expected, "one result per ticket, or per bin and its ticket");
  for (const ScanResult& result : results) {
    qor::fuzz::Require(Printable(result.location) && Printable(result.ticket) && Printable(result.error),
                       "no control byte from the wand in a result");
    qor::fuzz::Require(result.error.empty() || result.error.rfind("Bin? ", 0) == 0 || result.error.rfind("Tk?", 0) == 0,
                       "an error names the bin or the ticket");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Transmission t = ReadTransmission(qor::fuzz::Bytes(data, size));
  qor::fuzz::Require(t.header.size() <= kHeaderLength, "a header of at most 16 bytes");
  for (const std::string& record : t.records)
    qor::fuzz::Require(record.size() <= kRecordLength, "records of at most 32 bytes");
  qor::fuzz::Require(t.complete || t.records.empty(), "only a complete transmission has records");
  if (t.format == WandFormat::kUnusable)
    qor::fuzz::Require(!t.complete && t.header.empty(), "an unusable transmission holds nothing");
  if (!t.complete) return 0;

  const Transmission again = ReadTransmission(SentAgain(t));
  qor::fuzz::Require(again.complete && again.format == t.format, "sent again, it is complete in its format");
  qor::fuzz::Require(again.header == t.header && again.records == t.records, "sent again, it reads the same");

  CheckResults(t.records, ScanSequence::kBinTicket);
  CheckResults(t.records, ScanSequence::kTicketsOnly);
  return 0;
}
