/*
 * Turns files, records and flags into the forms the file server takes; a file name goes through
 * two steps, the text FileNameBlockText returns being what FileNameBlock expects.
 */
#include "network/lock_names.h"

#include <string>

#include "base/errors.h"

namespace qor {

namespace {

constexpr std::size_t kBlockLength = 38;
constexpr std::size_t kNameCharacters = 11;

}  // namespace

platform::RecordLockKey DataRecordLock(const platform::DosName& file, long record) {
  if (record < 1 || record > platform::RecordLockKey::kLastRecord)
    throw Error("File " + file.FileName() + ": record " + std::to_string(record) +
                " cannot be locked; records 1 to 65535 can");
  return platform::RecordLockKey::Of(file, record);
}

int AttributeByte(std::string_view flags) {
  static constexpr int kBits[] = {0x80, 0x04, 0x02, 0x01};
  int attributes = 0;
  for (std::size_t i = 0; i < 4 && i < flags.size(); ++i)
    if (flags[i] != 'N') attributes += kBits[i];
  return attributes;
}

std::string FileNameBlockText(std::string_view normalised_name) {
  std::string name(normalised_name);
  // Padding to 14 keeps substr(11, 3) in range for a short name; positions 1 and 10, the colon and
  // the dot, are left out.
  name.resize(14, ' ');
  return name.substr(0, 1) + name.substr(2, 8) + name.substr(11, 3) + std::string(kBlockLength - 12, ' ');
}

std::string FileNameBlock(std::string_view block_text) {
  std::string block(kBlockLength, '\0');
  if (block_text.empty()) return block;
  // 'F' is 70, so 70 - 64 gives drive 6; the letter must be a capital, as 'f' would give 38.
  block[0] = static_cast<char>(block_text[0] - 64);
  for (std::size_t i = 1; i <= kNameCharacters; ++i) {
    char c = i < block_text.size() ? block_text[i] : ' ';
    block[i] = c == '_' ? ' ' : c;
  }
  return block;
}

}  // namespace qor
