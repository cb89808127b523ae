#pragma once
// The hand-over file "TCALL.n" (n the station number without blanks), in
// the current directory: 128-byte records, record 1 two 16-bit integers,
// the menu and the option of the entry the menu program chose. The menu
// program rewrites it whole before it starts a program; the utilities
// program reads it and changes nothing.
// docs/formats.md, ""TCALL.n": the hand-over".

#include <cstdint>
#include <string>

#include "base/record.h"
#include "base/station.h"
#include "platform/files.h"

namespace qor {

inline constexpr const char* kHandOverPrefix = "TCALL.";
inline constexpr int kHandOverRecordLength = 128;
// One record.
inline constexpr std::uint64_t kLargestHandOverFile = LargestRecordFileSize(1, kHandOverRecordLength);

struct HandOver {
  int menu = 0;
  int option = 0;
  bool operator==(const HandOver&) const = default;
};

// "TCALL." and the station: TCALL.3 for station 3.
std::string HandOverFileName(StationNumber station);

// 128 bytes; the file name is for messages. Decoding throws DamagedRecord.
std::string EncodeHandOverRecord(const HandOver& hand_over, const std::string& file_name);
HandOver DecodeHandOverRecord(std::string bytes, const std::string& file_name);

// Record 1 of the named file; a missing file names no job (menu and
// option 0) and is not created.
HandOver ReadHandOverFile(platform::FileSystem& files, const std::string& name);
// Rewrites the file whole, so that a program starting meanwhile reads the
// old record or the new, and leaves it shared with the other stations.
void WriteHandOverFile(platform::FileSystem& files, const std::string& name, const HandOver& hand_over);

}  // namespace qor
