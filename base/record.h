#pragma once
// The record convention of every random-access file: items one after the
// other from the first byte, the rest zero bytes. A text is a length byte
// and its bytes; a 16-bit integer two bytes little-endian; a decimal a
// length byte, a sign-and-exponent byte and packed BCD digits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/decimal.h"
#include "base/errors.h"

namespace qor {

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

class RecordReader {
 public:
  RecordReader(std::string bytes, std::string file_name, long record);
  // Throw DamagedRecord when an item runs past the record or is malformed.
  std::string Text();
  std::int16_t Integer();
  Decimal Number();
  // Bytes read so far, and the bytes read since an earlier position.
  std::size_t Position() const { return position_; }
  std::string_view ReadSince(std::size_t position) const {
    return std::string_view(bytes_).substr(position, position_ - position);
  }
  // The bytes after those read, without the zero bytes that end the record.
  std::string_view Unread() const;

 private:
  [[noreturn]] void Damaged(const std::string& why) const;
  std::string bytes_;  // owned: callers pass a record just read
  std::string file_name_;
  long record_;
  std::size_t position_ = 0;
  int items_ = 0;  // items begun, the one being read included
};

// The bytes a record was decoded from, carried with its typed items so
// that writing it back changes only what the save changed (RecordWriter
// over stored bytes). Not part of the record's value: two records with the
// same items are equal however their bytes were stored.
struct StoredBytes {
  std::string bytes;
  bool operator==(const StoredBytes&) const { return true; }
};

class RecordWriter {
 public:
  // File and record number are for messages only.
  RecordWriter(std::string file_name, long record, int length);
  // Over the record as the file holds it: an item given the value it holds
  // there keeps its stored bytes (12.50 may be stored with its trailing
  // zero), an item given another value is encoded anew, and the bytes
  // stored after the last item follow the new last item. From an item the
  // stored record cannot be read past, every item is encoded anew and
  // nothing stored after it is kept. No stored bytes: all encoded anew.
  RecordWriter(std::string file_name, long record, int length, std::string_view stored);
  RecordWriter& Text(std::string_view text);  // more than 255 bytes is refused
  RecordWriter& Integer(std::int16_t value);
  RecordWriter& Number(const Decimal& value);
  // Exactly `length` bytes. Items that do not fit throw Error
  // naming the file and record; nothing is to be written then.
  std::string Bytes() const;

 private:
  // Reads the next stored item with `read`; when it holds `value`, its
  // stored bytes are written and true returned.
  template <class Read, class Value>
  bool KeptAsStored(Read read, const Value& value);

  std::string file_name_;
  long record_;
  int length_;
  std::string bytes_;
  std::string refused_;  // why the items cannot be written, if they cannot
  std::optional<RecordReader> stored_;  // the stored record item by item; none once it cannot be read
};

}  // namespace qor
