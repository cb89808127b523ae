#pragma once
// The operator file (row 11 of the file table, "QdO1.Trn" by default): 40
// lines, one per operator slot in slot order, each a 20-character text
// (initials in characters 1 to 4, the name in 5 to 20) and the operator's
// identification number, 0 for an empty slot:
//   "ABC John Smith      ",12
// docs/formats.md, "The operator file".

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

inline constexpr int kOperatorSlots = 40;
inline constexpr int kOperatorTextLength = 20;
inline constexpr int kOperatorHighestId = 999;
// 40 lines of a 20-character text and a number: a larger file is no
// operator file.
inline constexpr std::uint64_t kLargestOperatorFile = 16 * 1024;

struct OperatorSlot {
  std::string text = std::string(kOperatorTextLength, ' ');  // initials and name
  int id = 0;
  // A line that could not be read, kept as it was so that a save of the
  // other slots does not lose it; empty for a slot read or set cleanly.
  std::string unread_line;
  bool operator==(const OperatorSlot&) const = default;
};

using OperatorList = std::array<OperatorSlot, kOperatorSlots>;  // slot n at [n - 1]

struct CheckedOperatorFile {
  OperatorList slots;
  // Lines (1 to 40) that are not one whole text and one number from 0 to
  // 999: they read as empty slots. Missing lines are empty slots, not damage.
  std::vector<int> unread_lines;
};
CheckedOperatorFile ParseOperatorFile(const std::string& content);

// Exactly 40 lines; a slot with an unread line gets that line back as it was.
std::string FormatOperatorFile(const OperatorList& slots);

// Characters 1 to 4 and 5 on of a slot's text.
std::string OperatorInitials(const OperatorSlot& slot);
std::string OperatorName(const OperatorSlot& slot);

}  // namespace qor
