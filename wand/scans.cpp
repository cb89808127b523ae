/*
 * Turns what a wand sends into checked pairs of location and ticket. ReadWandScans receives the
 * bytes, has them split into records and passes these to ScanResults only when the transmission is
 * complete and holds some. ScanResults first builds every result in its printable, justified form
 * and then checks that form, so an error text quotes what the result itself holds.
 */
#include "wand/scans.h"


#include "base/decimal.h"
#include "base/text.h"
#include "screen/text_format.h"
#include "wand/reception.h"

namespace qor::wand {

namespace {

constexpr int kLocationWidth = 6;
constexpr int kTicketWidth = 8;
constexpr long long kLowestBin = 1;
constexpr long long kHighestBin = 9999;
// Goes through the same justification as a scanned ticket and comes out as a right-justified 0,
// which has no final letter and so fails CheckTicket.
constexpr const char* kNoTicket = "None=0";

std::string Printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return text;
}

// The '\0' for empty text is neither digit nor letter, so empty text fails both checks.
char LastUpper(const std::string& text) {
  return text.empty() ? '\0' : UpperCase(text.back());
}

// Sequence 1's location: a bin number 1 to 9999, right-justified.
void CheckLocation(ScanResult& result) {
  const char last = LastUpper(result.location);
  if (last < '0' || last > '9') {
    result.location = JustifyRight(kJustifyZeroAsNumber, kLocationWidth, 0, result.location.substr(0, kLocationWidth));
    result.error = "Bin? " + result.location;
    return;
  }
  // Only the last character is known to be a digit: "1?2" gets here and reads as 1. The location
  // is rewritten from the number before the range test, so the error shows the value that was
  // tested.
  const Decimal bin = Decimal::FromText(result.location);
  result.location = JustifyRight(kJustifyZeroAsNumber, kLocationWidth, 0, bin.ToText());
  if (bin < Decimal(kLowestBin) || bin > Decimal(kHighestBin)) result.error = "Bin? " + result.location;
}

void CheckTicket(ScanResult& result) {
  const char last = LastUpper(result.ticket);
  if (last < 'A' || last > 'Z') result.error = "Tk?" + result.ticket;
}

// The ticket is cut to 8 before it is justified, so its eighth character decides the letter check:
// "1234567KXYZ" passes as "1234567K".
ScanResult Result(const std::string& location, const std::string& ticket) {
  return {Trimmed(Printable(location)),
          JustifyRight(kJustifyZeroAsNumber, kTicketWidth, 0, Printable(ticket.substr(0, kTicketWidth))), ""};
}

}  // namespace

std::vector<ScanResult> ScanResults(const std::vector<std::string>& records, ScanSequence sequence) {
  std::vector<ScanResult> results;
  if (sequence == ScanSequence::kTicketsOnly) {
    for (const std::string& ticket : records) results.push_back(Result("", ticket));
  } else {
    for (std::size_t i = 0; i < records.size(); i += 2)
      results.push_back(Result(records[i], i + 1 < records.size() ? records[i + 1] : kNoTicket));
  }
  for (ScanResult& result : results) {
    // The bin comes first and a bad one leaves the ticket unchecked, so a result carries one error
    // at most. With tickets only, the empty location would fail, hence the condition.
    if (sequence == ScanSequence::kBinTicket) CheckLocation(result);
    if (result.Good()) CheckTicket(result);
  }
  return results;
}

WandUpload ReadWandScans(platform::SerialPorts& ports, platform::SerialPortNumber port, platform::Keyboard& keyboard,
                         ScanSequence sequence) {
  std::unique_ptr<platform::SerialPort> line = ports.Open(port, platform::kWandLine);
  const std::optional<std::string> received = ReceiveTransmission(*line, keyboard);
  line.reset();

  WandUpload upload;
  if (!received) return upload;
  const Transmission transmission = ReadTransmission(*received);
  upload.format = transmission.format;
  // Tested before completeness, so bytes in no readable format count as unusable whether or not an
  // ETX came.
  if (transmission.format == WandFormat::kUnusable) {
    upload.outcome = WandUpload::Outcome::kUnusable;
    return upload;
  }
  if (!transmission.complete) {
    upload.outcome = WandUpload::Outcome::kIncomplete;
    return upload;
  }
  upload.outcome = WandUpload::Outcome::kReceived;
  // Counts records, not results: 24 records in bin and ticket sequence give 12 results.
  upload.records = transmission.records.size();
  if (upload.records == 0) return upload;
  upload.results = ScanResults(transmission.records, sequence);
  return upload;
}

std::string TotalScansText(const WandUpload& upload) {
  return "Wand= " + std::to_string(static_cast<int>(upload.format)) + " Total Scans= " + std::to_string(upload.records);
}

}  // namespace qor::wand
