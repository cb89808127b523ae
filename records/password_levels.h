#pragma once
// The password level file "Qd4.Mas", in the current directory: 128-byte
// records of which only record 1 is used, and not as items. The level of
// entry e (1 to 10) of menu m (1 to 6) of the menu program is a signed
// 16-bit integer, little-endian, at byte 20 x (m - 1) + 2 x (e - 1);
// bytes 120 to 127 are not used.
// docs/formats.md, ""Qd4.Mas": password levels".

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/record.h"
#include "platform/files.h"

namespace qor {

inline constexpr const char* kPasswordLevelFileName = "Qd4.Mas";
inline constexpr int kPasswordLevelRecordLength = 128;
// One record.
inline constexpr std::uint64_t kLargestPasswordLevelFile = LargestRecordFileSize(1, kPasswordLevelRecordLength);
inline constexpr int kMenus = 6;
inline constexpr int kEntriesPerMenu = 10;

// 0 asks for no password, 1 for the manager's, 2 for the comptroller's,
// 3 for both; the levels are kept as read, whatever their value.
struct PasswordLevels {
  std::array<std::array<int, kEntriesPerMenu>, kMenus> level{};
  StoredBytes stored{};  // as read: a write keeps the unused bytes
  int Of(int menu, int entry) const { return level[menu - 1][entry - 1]; }
  bool operator==(const PasswordLevels&) const = default;
};

// A record shorter than 120 bytes reads its missing levels as 0; no
// record is damaged.
PasswordLevels DecodePasswordLevelsRecord(std::string bytes);
// The 128 bytes of record 1: the levels written over the record as read,
// so that the unused bytes stay as they were (zero for a new record).
std::string EncodePasswordLevelsRecord(const PasswordLevels& levels);

// "Qd4.Mas", open while one job works on it. A missing file or record 1
// reads as every level 0.
class PasswordLevelFile {
 public:
  PasswordLevelFile(platform::FileSystem& files, platform::Access access);
  PasswordLevels Read();
  // One whole record, flushed, over the unused bytes the file holds now.
  void Write(const PasswordLevels& levels);

 private:
  std::unique_ptr<platform::RandomFile> file_;
};

}  // namespace qor
