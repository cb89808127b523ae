/*
 * Maps the menu entries' levels to byte pairs inside one record, while the bytes that hold no
 * level travel along in stored. Encoding lays the levels over those bytes, and
 * PasswordLevelFile::Write first swaps in what the file holds at that moment.
 */
#include "records/password_levels.h"

#include <cstdint>
#include <utility>

namespace qor {

namespace {

// Menu 5 entry 3 lies at 20 x 4 + 2 x 2 = 84; the last level, menu 6 entry 10, takes bytes 118 and
// 119.
std::size_t LevelAt(int menu, int entry) { return 20 * (menu - 1) + 2 * (entry - 1); }

}  // namespace

PasswordLevels DecodePasswordLevelsRecord(std::string bytes) {
  PasswordLevels levels;
  for (int menu = 1; menu <= kMenus; ++menu) {
    for (int entry = 1; entry <= kEntriesPerMenu; ++entry) {
      const std::size_t at = LevelAt(menu, entry);
      if (at + 1 >= bytes.size()) continue;
      const auto low = static_cast<unsigned char>(bytes[at]);
      const auto high = static_cast<unsigned char>(bytes[at + 1]);
      // The cast to 16 bits brings the sign back: FE FF gives 0xFFFE, which is -2.
      levels.level[menu - 1][entry - 1] = static_cast<std::int16_t>(low | high << 8);
    }
  }
  // Moved only now, as the loop above still reads bytes.
  levels.stored.bytes = std::move(bytes);
  return levels;
}

std::string EncodePasswordLevelsRecord(const PasswordLevels& levels) {
  std::string record = levels.stored.bytes;
  // Fills a short or empty record with zeros, so that the writes below stay in range.
  record.resize(kPasswordLevelRecordLength, '\0');
  for (int menu = 1; menu <= kMenus; ++menu) {
    for (int entry = 1; entry <= kEntriesPerMenu; ++entry) {
      const auto value = static_cast<std::uint16_t>(levels.Of(menu, entry));
      record[LevelAt(menu, entry)] = static_cast<char>(value & 0xFF);
      record[LevelAt(menu, entry) + 1] = static_cast<char>(value >> 8);
    }
  }
  return record;
}

PasswordLevelFile::PasswordLevelFile(platform::FileSystem& files, platform::Access access)
    : file_(platform::OpenRandomUpTo(files, kPasswordLevelFileName, kPasswordLevelRecordLength, access,
                                     kLargestPasswordLevelFile)) {}

PasswordLevels PasswordLevelFile::Read() { return DecodePasswordLevelsRecord(file_->Read(1)); }

void PasswordLevelFile::Write(const PasswordLevels& levels) {
  PasswordLevels over_now = levels;
  over_now.stored.bytes = file_->Read(1);
  file_->Write(1, EncodePasswordLevelsRecord(over_now));
  file_->Flush();
}

}  // namespace qor
