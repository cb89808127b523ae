/*
 * Turns a menu choice into one fixed-length record and back, by way of a file named for the
 * station. Encoding and decoding must keep the same order, menu before option, since the record
 * holds nothing that tells the two numbers apart.
 */
#include "records/hand_over.h"

#include <cstdint>
#include <utility>

#include "base/record.h"

namespace qor {

std::string HandOverFileName(StationNumber station) { return kHandOverPrefix + std::to_string(station.number); }

std::string EncodeHandOverRecord(const HandOver& hand_over, const std::string& file_name) {
  return RecordWriter(file_name, 1, kHandOverRecordLength)
      .Integer(static_cast<std::int16_t>(hand_over.menu))
      .Integer(static_cast<std::int16_t>(hand_over.option))
      .Bytes();
}

HandOver DecodeHandOverRecord(std::string bytes, const std::string& file_name) {
  // The 1 is the record number that a damage message gives, as in "Damaged record 1 of TCALL.4".
  RecordReader reader(std::move(bytes), file_name, 1);
  HandOver hand_over;
  hand_over.menu = reader.Integer();
  hand_over.option = reader.Integer();
  return hand_over;
}

HandOver ReadHandOverFile(platform::FileSystem& files, const std::string& name) {
  return DecodeHandOverRecord(
      platform::OpenRandomUpTo(files, name, kHandOverRecordLength, platform::Access::kRead, kLargestHandOverFile)->Read(1),
      name);
}

void WriteHandOverFile(platform::FileSystem& files, const std::string& name, const HandOver& hand_over) {
  files.ReplaceText(name, EncodeHandOverRecord(hand_over, name));
  // Comes after the replacement so that it applies to the file just put in place.
  files.MakeShareable(name);
}

}  // namespace qor
