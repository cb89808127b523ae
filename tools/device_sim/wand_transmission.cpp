/*
 * Builds a whole upload as one string. The records are checked before any framing is added, so a
 * bad byte throws and no partial transmission is returned.
 */
#include "tools/device_sim/wand_transmission.h"

#include <cstdio>

#include "base/errors.h"

namespace qor::device_sim {

namespace {

std::string Digits(std::size_t value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*zu", width, value % 10000);
  return text;
}

void CheckSendable(const std::vector<std::string>& records) {
  for (std::size_t i = 0; i < records.size(); ++i)
    for (unsigned char c : records[i])
      if (c < 32 || c > 126)
        throw Error("scan " + std::to_string(i + 1) + " (\"" + QuoteForDisplay(records[i]) +
                    "\") holds a byte the wand cannot send");
}

// For "0012" the sum is 48 + 48 + 49 + 50 = 195, so the digit is 5.
char CheckDigit(const std::string& record) {
  unsigned sum = 0;
  for (unsigned char c : record) sum += c;
  return static_cast<char>('0' + sum % 10);
}

}  // namespace

std::string WandTransmission(WandFormat format, const std::vector<std::string>& records) {
  CheckSendable(records);
  std::string bytes;
  if (format == WandFormat::kOne) {
    bytes = "\r\n";
    bytes += kStx;
    bytes += "I" + Digits(records.size(), 4) + kCr;
    for (const std::string& record : records) bytes += record + kCr;
    bytes += kEtx;
    return bytes;
  }
  bytes += kStx;
  bytes += "[01DW" + Digits(records.size(), 4) + "^00000000";
  for (std::size_t i = 0; i < records.size(); ++i) {
    bytes += records[i] + CheckDigit(records[i]);
    if (i + 1 < records.size()) {
      bytes += kEtb;
      // The record at index i travels in block i + 1, so the block announced after it is i + 2:
      // 002 follows the first record.
      bytes += Digits(i + 2, 3);
    }
  }
  bytes += kEtx;
  return bytes;
}

}  // namespace qor::device_sim
