#pragma once
// The record convention of every random-access file: items one after the
// other from the first byte, the rest zero bytes. A text is a length byte
// and its bytes; a 16-bit integer two bytes little-endian; a decimal a
// length byte, a sign-and-exponent byte and packed BCD digits.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/decimal.h"
#include "platform/errors.h"

namespace qor {

// A record that cannot be decoded; the message names file and record.
using DamagedRecord = platform::DamagedRecord;

// The most bytes a file of `record_length`-byte records sized for
// `record_limit` records may sanely hold: twice as many records and 16
// more, a margin for a file that has outgrown its limit. A larger file (a
// sparse file of gigabytes made by one truncate) is refused, not read.
constexpr std::uint64_t LargestRecordFileSize(long record_limit, int record_length) {
  return (2 * static_cast<std::uint64_t>(record_limit < 0 ? 0 : record_limit) + 16) *
         static_cast<std::uint64_t>(record_length < 0 ? 0 : record_length);
}

// One record ready to be written: the file's DOS name, its record length,
// the record's number and its whole bytes. A save of several records
// encodes every one of them first, so nothing is refused half-way.
struct EncodedRecord {
  std::string file;
  int length = 0;
  long number = 0;
  std::string bytes;
};

class RecordWriter {
 public:
  // File and record number are for messages only.
  RecordWriter(std::string file_name, long record, int length);
  RecordWriter& Text(std::string_view text);  // more than 255 bytes is refused
  RecordWriter& Integer(std::int16_t value);
  RecordWriter& Number(const Decimal& value);
  // Exactly `length` bytes. Items that do not fit throw platform::Error
  // naming the file and record; nothing is to be written then.
  std::string Bytes() const;

 private:
  std::string file_name_;
  long record_;
  int length_;
  std::string bytes_;
  std::string refused_;  // why the items cannot be written, if they cannot
};

class RecordReader {
 public:
  RecordReader(std::string bytes, std::string file_name, long record);
  // Throw DamagedRecord when an item runs past the record or is malformed.
  std::string Text();
  std::int16_t Integer();
  Decimal Number();

 private:
  [[noreturn]] void Damaged(const std::string& why) const;
  std::string bytes_;  // owned: callers pass a record just read
  std::string file_name_;
  long record_;
  std::size_t position_ = 0;
  int items_ = 0;  // items begun, the one being read included
};

}  // namespace qor
