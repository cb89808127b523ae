/*
 * Turns a file and record number into the 16-character lock name and back. Of builds a key from a
 * parsed DOS name, Name writes it in fixed columns, and FromName checks such a name and cuts it up
 * again. The padding and the byte order in Name and FromName must change together, or a name would
 * no longer read back as its key.
 */
#include "platform/record_lock_key.h"

#include <cctype>

#include "base/text.h"

namespace qor::platform {

namespace {

constexpr std::size_t kNameLength = 16;

// Text longer than the width would be cut, not refused.
std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// An all-blank field, such as the extension of "QUTIL", comes back as an empty string.
std::string TrimRight(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

// The mask keeps the lowest four bits, so HexByte can pass a whole byte for its second digit.
char HexDigit(int value) { return "0123456789ABCDEF"[value & 0x0F]; }

std::string HexByte(long value) { return {HexDigit(static_cast<int>(value >> 4)), HexDigit(static_cast<int>(value))}; }

[[noreturn]] void BadName(std::string_view name, const char* why) {
  throw Error("Record lock name \"" + QuoteForDisplay(name) + "\" " + why);
}

int HexValue(std::string_view name, char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  BadName(name, "does not end in four upper-case hexadecimal digits");
}

}  // namespace

RecordLockKey RecordLockKey::Of(const DosName& file, long record) {
  if (record < 0 || record > kLastRecord)
    throw Error("File " + file.FileName() + ": record " + std::to_string(record) +
                " cannot be locked; records 1 to 65535 can");
  return {file.drive, UpperCase(file.base), UpperCase(file.extension), record};
}

RecordLockKey RecordLockKey::FromName(std::string_view name) {
  // Checked first, since the fixed positions read below exist only in a name of full length.
  if (name.size() != kNameLength) BadName(name, "is not 16 characters long");
  if (!std::isupper(static_cast<unsigned char>(name[0]))) BadName(name, "does not start with a drive letter");
  int digits[4];
  // "3412" gives the digits 3, 4, 1, 2: low byte 52, high byte 18, so record 52 + 256 * 18 = 4660.
  for (int i = 0; i < 4; ++i) digits[i] = HexValue(name, name[12 + i]);
  // Digits 13-16: the low byte of the record number, then the high byte.
  const long record = (digits[0] * 16 + digits[1]) + 256L * (digits[2] * 16 + digits[3]);
  return {name[0], TrimRight(name.substr(1, 8)), TrimRight(name.substr(9, 3)), record};
}

std::string RecordLockKey::Name() const {
  return std::string(1, drive) + Padded(base, 8) + Padded(extension, 3) + HexByte(record & 0xFF) +
         HexByte(record >> 8);
}

std::string RecordLockKey::FileName() const { return extension.empty() ? base : base + "." + extension; }

std::string RecordLockKey::DataFile() const { return std::string(1, drive) + ":" + FileName(); }

}  // namespace qor::platform
