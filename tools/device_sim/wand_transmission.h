#pragma once
// One upload of a hand-held bar-code wand, byte for byte as the wand sends
// it, in either of its two transmission formats.

#include <string>
#include <vector>

namespace qor::device_sim {

enum class WandFormat { kOne = 1, kTwo = 2 };

inline constexpr char kStx = 2, kEtx = 3, kEtb = 23, kCr = 13;

// The transmission of the records (the scans, in the order scanned).
//
// Format 1: two line-noise bytes (CR LF) that the receiver skips, STX,
// the header "I" + the record count in 4 digits, CR; each record followed
// by CR; ETX.
//
// Format 2: STX, "[", the block number "01", the header "DW" + the record
// count in 4 digits, "^", eight status bytes "00000000"; then each record
// followed by its check digit (the sum of its bytes modulo 10, which the
// receiver drops) and ETB plus the next block number in 3 digits, except
// the last record, whose check digit is followed by ETX.
//
// Throws Error naming the scan when a record holds a byte the
// wand cannot send: a control byte (which would break the framing) or one
// above 126 (the wand's characters are 7-bit).
std::string WandTransmission(WandFormat format, const std::vector<std::string>& records);

}  // namespace qor::device_sim
