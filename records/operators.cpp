#include "records/operators.h"

#include <optional>
#include <string_view>

#include "base/sequential.h"

namespace qor {

namespace {

// One line as one slot; nullopt when it is not exactly a whole quoted
// text item and a number in range.
std::optional<OperatorSlot> ParseLine(const std::string& line) {
  // Only a quoted text is whole: an unquoted one may hold a '"', which a
  // save would write back as "'".
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos || line[first] != '"') return std::nullopt;
  SequentialReader reader(line, "operator line");
  const std::optional<std::string> text = reader.Next();
  if (!text || !reader.LastItemWasWhole()) return std::nullopt;
  const std::optional<std::string> number = reader.Next();
  if (!number || !reader.LastItemWasWhole() || reader.Next()) return std::nullopt;
  if (number->empty() || number->size() > 3) return std::nullopt;
  for (char c : *number) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  OperatorSlot slot;
  slot.text = *text;
  slot.text.resize(kOperatorTextLength, ' ');
  slot.id = std::stoi(*number);
  return slot;
}

std::vector<std::string> Lines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  // Ctrl-Z and blank lines at the end are no slots.
  while (!lines.empty() && lines.back().find_first_not_of(" \x1a") == std::string::npos) lines.pop_back();
  return lines;
}

}  // namespace

CheckedOperatorFile ParseOperatorFile(const std::string& content) {
  CheckedOperatorFile read;
  const std::vector<std::string> lines = Lines(content);
  for (int n = 0; n < kOperatorSlots && n < static_cast<int>(lines.size()); ++n) {
    if (std::optional<OperatorSlot> slot = ParseLine(lines[n])) {
      read.slots[n] = *slot;
    } else {
      read.slots[n].unread_line = lines[n];
      read.unread_lines.push_back(n + 1);
    }
  }
  return read;
}

std::string FormatOperatorFile(const OperatorList& slots) {
  std::string content;
  for (const OperatorSlot& slot : slots) {
    if (!slot.unread_line.empty()) {
      content += slot.unread_line + "\r\n";
      continue;
    }
    std::string text = slot.text;
    text.resize(kOperatorTextLength, ' ');
    content += SequentialWriter().Text(text).Number(slot.id).EndLine().Content();
  }
  return content;
}

std::string OperatorInitials(const OperatorSlot& slot) { return slot.text.substr(0, 4); }

std::string OperatorName(const OperatorSlot& slot) {
  return slot.text.size() > 4 ? slot.text.substr(4) : std::string();
}

}  // namespace qor
