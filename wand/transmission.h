#pragma once
// One transmission of the bar-code wand, read from the bytes received into
// its format, its header and its records. Pure: no port, no screen, and
// every sequence of bytes gives an answer.
//
// The wand sends 7-bit characters; anything before the first STX is noise.
//   Format 1:  STX "I" header CR record CR record CR ... ETX
//   Format 2:  STX "[" x x header "^" (8 bytes) record ETB (3 bytes) record ... ETX
// A format-2 record's last byte before its ETB or ETX is no part of it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qor::wand {

inline constexpr char kStx = 2;
inline constexpr char kEtx = 3;
inline constexpr char kCarriageReturn = 13;
inline constexpr char kEtb = 23;

// The longest header and record kept; longer ones are cut to these.
inline constexpr std::size_t kHeaderLength = 16;
inline constexpr std::size_t kRecordLength = 32;

// The number is what the wand message shows ("Wand= 1").
enum class WandFormat { kUnusable = 0, kDatawandI = 1, kBracketed = 2 };

struct Transmission {
  WandFormat format = WandFormat::kUnusable;
  std::string header;
  // Only a complete transmission has records.
  std::vector<std::string> records;
  // Every part the format asks for arrived, up to the closing ETX. A
  // transmission cut off before that has no records: a record half
  // received would be a wrong ticket or bin.
  bool complete = false;
};

// The bytes as received, the parity bit (bit 7) of each dropped. No STX,
// or a byte other than "I" or "[" after it: format kUnusable.
Transmission ReadTransmission(std::string_view received);

}  // namespace qor::wand
