/*
 * Encodes typed items into fixed-length records and decodes them again. RecordWriter gathers bytes
 * item by item and holds back a refusal until Bytes, which checks the total and pads with zeros;
 * given a stored record, it walks a RecordReader alongside and reuses the bytes of unchanged
 * items. RecordReader advances through the record and throws DamagedRecord at an item it cannot
 * decode. Nothing in the bytes tells the item types, so calls must follow the record's layout on
 * both sides.
 */
#include "base/record.h"

#include <utility>

namespace qor {

namespace {

// The exponent shares its byte with the sign and has seven bits, so with the bias it runs from -64
// to 63: -1 is stored as 0x3F, or 0xBF for a negative number.
constexpr int kExponentBias = 64;
constexpr int kLowestExponent = -kExponentBias;
constexpr int kHighestExponent = 127 - kExponentBias;
constexpr std::size_t kLongestNumber = 8;  // sign-and-exponent + 7 BCD bytes

std::string Where(const std::string& file_name, long record) {
  return "record " + std::to_string(record) + " of " + file_name;
}

}  // namespace

RecordWriter::RecordWriter(std::string file_name, long record, int length)
    : file_name_(std::move(file_name)), record_(record), length_(length) {}

RecordWriter::RecordWriter(std::string file_name, long record, int length, std::string_view stored)
    : RecordWriter(std::move(file_name), record, length) {
  // Uses the members, because the parameter file_name has already been moved from. An empty
  // `stored` leaves stored_ unset, and KeptAsStored then declines every item.
  if (!stored.empty()) stored_.emplace(std::string(stored), file_name_, record_);
}

// The stored reader moves past its item even when the value differs, so the next call still
// compares with the matching stored item. After damage the position of later items is unknown, so
// the reader is dropped for good.
template <class Read, class Value>
bool RecordWriter::KeptAsStored(Read read, const Value& value) {
  if (!stored_) return false;
  const std::size_t from = stored_->Position();
  try {
    if (!(read(*stored_) == value)) return false;
  } catch (const DamagedRecord&) {
    stored_.reset();
    return false;
  }
  bytes_ += stored_->ReadSince(from);
  return true;
}

RecordWriter& RecordWriter::Text(std::string_view text) {
  if (KeptAsStored([](RecordReader& stored) { return stored.Text(); }, text)) return *this;
  if (text.size() > 255) {
    // Only the first refusal is kept. The chain of calls goes on, and Bytes throws with this
    // reason.
    if (refused_.empty()) {
      refused_ = "a text of " + std::to_string(text.size()) +
                 " characters is longer than 255";
    }
    return *this;
  }
  bytes_ += static_cast<char>(text.size());
  bytes_ += text;
  return *this;
}

RecordWriter& RecordWriter::Integer(std::int16_t value) {
  if (KeptAsStored([](RecordReader& stored) { return stored.Integer(); }, value)) return *this;
  const auto bits = static_cast<std::uint16_t>(value);
  bytes_ += static_cast<char>(bits & 0xFF);
  bytes_ += static_cast<char>(bits >> 8);
  return *this;
}

RecordWriter& RecordWriter::Number(const Decimal& value) {
  if (KeptAsStored([](RecordReader& stored) { return stored.Number(); }, value)) return *this;
  Decimal::Parts parts = value.Decompose();
  // Zero is a lone length byte of 0, without sign, exponent or digits.
  if (parts.digits.empty()) {
    bytes_ += '\0';
    return *this;
  }
  if (parts.exponent < kLowestExponent || parts.exponent > kHighestExponent) {
    if (refused_.empty()) {
      refused_ = "the number " + value.ToText() + " is too large or too small";
    }
    return *this;
  }
  // Digits are packed in pairs, so an odd count gets a leading zero: "125" becomes "0125", stored
  // as 01 25 with a length byte of 3.
  if (parts.digits.size() % 2 != 0) parts.digits.insert(0, 1, '0');
  bytes_ += static_cast<char>(1 + parts.digits.size() / 2);
  bytes_ += static_cast<char>((parts.negative ? 0x80 : 0) |
                              (parts.exponent + kExponentBias));
  for (std::size_t i = 0; i < parts.digits.size(); i += 2) {
    bytes_ += static_cast<char>(((parts.digits[i] - '0') << 4) |
                                (parts.digits[i + 1] - '0'));
  }
  return *this;
}

std::string RecordWriter::Bytes() const {
  const std::string where = Where(file_name_, record_);
  if (!refused_.empty()) {
    throw Error("Cannot write " + where + ": " + refused_);
  }
  // The negative test has to come first, as the cast would turn a negative length into a huge one.
  if (length_ < 0 || bytes_.size() > static_cast<std::size_t>(length_)) {
    throw Error("Cannot write " + where + ": its items take " +
                std::to_string(bytes_.size()) +
                " bytes, the record holds " +
                std::to_string(length_));
  }
  // Whatever the stored reader has not passed is carried over, so bytes beyond the last item
  // written survive the save. If they no longer fit, the record is refused instead of losing them.
  const std::string_view after_items = stored_ ? stored_->Unread() : std::string_view();
  if (bytes_.size() + after_items.size() > static_cast<std::size_t>(length_)) {
    throw Error("Cannot write " + where + ": its items take " + std::to_string(bytes_.size()) +
                " bytes, and with the " + std::to_string(after_items.size()) +
                " bytes stored after them " + std::to_string(bytes_.size() + after_items.size()) +
                "; the record holds " + std::to_string(length_));
  }
  std::string record = bytes_;
  record += after_items;
  record.resize(static_cast<std::size_t>(length_), '\0');
  return record;
}

RecordReader::RecordReader(std::string bytes, std::string file_name,
                           long record)
    : bytes_(std::move(bytes)), file_name_(std::move(file_name)), record_(record) {}

std::string_view RecordReader::Unread() const {
  const std::size_t end = bytes_.find_last_not_of('\0');
  // The last non-zero byte may belong to an item already read; then nothing is left over, and the
  // subtraction below would wrap.
  if (end == std::string::npos || end < position_) return {};
  return std::string_view(bytes_).substr(position_, end + 1 - position_);
}

// position_ moves only after an item has passed its checks, so the byte reported is the first byte
// of the damaged item, not the exact byte at fault.
void RecordReader::Damaged(const std::string& why) const {
  throw DamagedRecord("Damaged " + Where(file_name_, record_) + ": " + why + " at byte " + std::to_string(position_ + 1),
                      {items_, why, position_ + 1});
}

std::string RecordReader::Text() {
  ++items_;
  if (position_ >= bytes_.size()) Damaged("a text runs past the record");
  const std::size_t length = static_cast<unsigned char>(bytes_[position_]);
  // The test above guarantees position_ < size, so this subtraction cannot wrap. Adding length to
  // position_ before the check would report the wrong byte.
  if (length > bytes_.size() - position_ - 1) {
    Damaged("a text runs past the record");
  }
  std::string text(bytes_.substr(position_ + 1, length));
  position_ += 1 + length;
  return text;
}

std::int16_t RecordReader::Integer() {
  ++items_;
  if (bytes_.size() - position_ < 2) {
    Damaged("an integer runs past the record");
  }
  const auto low = static_cast<unsigned char>(bytes_[position_]);
  const auto high = static_cast<unsigned char>(bytes_[position_ + 1]);
  position_ += 2;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(high << 8 | low));
}

Decimal RecordReader::Number() {
  ++items_;
  if (position_ >= bytes_.size()) Damaged("a number runs past the record");
  const std::size_t length = static_cast<unsigned char>(bytes_[position_]);
  if (length == 0) {
    ++position_;
    return Decimal();
  }
  if (length > kLongestNumber) Damaged("a number is longer than 8 bytes");
  if (length == 1) Damaged("a number has no digits");
  if (length > bytes_.size() - position_ - 1) {
    Damaged("a number runs past the record");
  }
  const auto head = static_cast<unsigned char>(bytes_[position_ + 1]);
  Decimal::Parts parts;
  parts.negative = (head & 0x80) != 0;
  parts.exponent = (head & 0x7F) - kExponentBias;
  for (std::size_t i = 2; i <= length; ++i) {
    const auto pair = static_cast<unsigned char>(bytes_[position_ + i]);
    for (int nibble : {pair >> 4, pair & 0x0F}) {
      if (nibble > 9) Damaged("a number has a digit above 9");
      // Leading zero digits are dropped, so 00 05 reads as "5". An all-zero coefficient leaves no
      // digits, and Compose then returns plain zero whatever the sign bit says.
      if (nibble != 0 || !parts.digits.empty()) {
        parts.digits += static_cast<char>('0' + nibble);
      }
    }
  }
  // The writer moves trailing zeros into the exponent: a number whose
  // exponent then passes the top could not be written back.
  const std::size_t last = parts.digits.find_last_not_of('0');
  const std::size_t trailing_zeros = last == std::string::npos ? 0 : parts.digits.size() - 1 - last;
  // Head byte 0x7F is exponent 63; with digits "10" the writer would need 1 and exponent 64, which
  // does not fit in seven bits.
  if (parts.exponent + static_cast<int>(trailing_zeros) > kHighestExponent) {
    Damaged("a number is too large to be written");
  }
  position_ += 1 + length;
  return Decimal::Compose(parts);
}

}  // namespace qor
