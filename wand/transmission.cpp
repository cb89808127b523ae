#include "wand/transmission.h"

#include <algorithm>

namespace qor::wand {

namespace {

constexpr char kDatawandIMark = 'I';
constexpr char kBracketedMark = '[';
constexpr char kHeaderEnd = '^';
constexpr std::size_t kHeaderOffset = 3;   // format 2: the header starts this far after the "["
constexpr std::size_t kSkippedAfterHeader = 8;
constexpr std::size_t kSkippedAfterEtb = 3;

std::string SevenBit(std::string_view received) {
  std::string bytes(received);
  for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) & 0x7F);
  return bytes;
}

std::string Cut(std::string_view bytes, std::size_t from, std::size_t to, std::size_t length) {
  return std::string(bytes.substr(from, std::min(to - from, length)));
}

// The first of the two bytes at or after `from`, or npos.
std::size_t FindEither(std::string_view bytes, std::size_t from, char first, char second) {
  const char both[] = {first, second};
  return from >= bytes.size() ? std::string_view::npos : bytes.find_first_of(std::string_view(both, 2), from);
}

// Format 1: header from the "I" up to a CR, then records each ended by a
// CR, then ETX. Bytes between the last CR and the ETX make no record.
Transmission DatawandI(std::string_view bytes, std::size_t mark) {
  Transmission t{WandFormat::kDatawandI, "", {}, false};
  const std::size_t header_end = FindEither(bytes, mark, kCarriageReturn, kEtx);
  if (header_end == std::string_view::npos) {
    t.header = Cut(bytes, mark, bytes.size(), kHeaderLength);
    return t;
  }
  t.header = Cut(bytes, mark, header_end, kHeaderLength);
  std::vector<std::string> records;
  std::size_t end = header_end;
  while (bytes[end] != kEtx) {
    const std::size_t start = end + 1;
    end = FindEither(bytes, start, kCarriageReturn, kEtx);
    if (end == std::string_view::npos) return t;
    if (bytes[end] == kCarriageReturn) records.push_back(Cut(bytes, start, end, kRecordLength));
  }
  t.records = std::move(records);
  t.complete = true;
  return t;
}

// Format 2: header from the third byte after the "[" up to a "^", eight
// bytes skipped, then records each ended by ETB and three bytes, the last
// by ETX; the byte before each terminator is dropped.
Transmission Bracketed(std::string_view bytes, std::size_t mark) {
  Transmission t{WandFormat::kBracketed, "", {}, false};
  const std::size_t header_start = mark + kHeaderOffset;
  const std::size_t header_end = FindEither(bytes, header_start, kHeaderEnd, kEtx);
  if (header_end == std::string_view::npos || bytes[header_end] == kEtx) {
    if (header_start < bytes.size())
      t.header = Cut(bytes, header_start, header_end == std::string_view::npos ? bytes.size() : header_end,
                     kHeaderLength);
    return t;
  }
  t.header = Cut(bytes, header_start, header_end, kHeaderLength);
  std::vector<std::string> records;
  std::size_t start = header_end + 1 + kSkippedAfterHeader;
  while (true) {
    const std::size_t end = FindEither(bytes, start, kEtb, kEtx);
    if (end == std::string_view::npos) return t;
    records.push_back(end > start ? Cut(bytes, start, end - 1, kRecordLength) : "");
    if (bytes[end] == kEtx) break;
    start = end + 1 + kSkippedAfterEtb;
  }
  t.records = std::move(records);
  t.complete = true;
  return t;
}

}  // namespace

Transmission ReadTransmission(std::string_view received) {
  const std::string bytes = SevenBit(received);
  const std::size_t stx = bytes.find(kStx);
  if (stx == std::string::npos || stx + 1 >= bytes.size()) return {};
  const std::size_t mark = stx + 1;
  if (bytes[mark] == kDatawandIMark) return DatawandI(bytes, mark);
  if (bytes[mark] == kBracketedMark) return Bracketed(bytes, mark);
  return {};
}

}  // namespace qor::wand
