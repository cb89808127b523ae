#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "screen/field_input.h"
#include "screen/screen.h"

namespace qor {

// The longest text whose prompt and key field still fit on row 25.
constexpr std::size_t kLongestPauseText = 61;

void ShowPause(Context& ctx, std::string_view whole_text) {
  const std::string_view text = whole_text.substr(0, kLongestPauseText);
  const int n = static_cast<int>(text.size());
  ClearRect(ctx, 25, 1, 25, 80);
  PrintAtColour(ctx, 25, 1, " " + std::string(text) + " ", 2);
  PrintAtColour(ctx, 25, n + 2, "...Press <Esc>", 1);
  // The field sits behind the prompt: the length of "...Press  <Esc>" (15)
  // plus the text and the two blanks around it.
  InputField(ctx, n + 19, 25, "K", 1, 0, {.key_table_mask = "1"});
  ClearRect(ctx, 25, 1, 25, 80);
}

void WaitForEsc(Context& ctx) {
  ClearRect(ctx, 25, 1, 25, 80);
  PrintAtColour(ctx, 25, 1, "Press", 1);
  PrintAtColour(ctx, 25, 7, " <Esc> ", 2);
  InputField(ctx, 16, 25, "K", 1, 0, {.key_table_mask = "1"});
  ClearRect(ctx, 25, 1, 25, 80);
}

namespace {

constexpr std::size_t kRow = platform::kColumns;
constexpr std::size_t kLongPath = 30;  // a path longer than this may lose its middle
const std::string kElided = "...";

// Control characters of a message (it may quote data) are never sent to
// the terminal: a BEL would ring, an ESC start a terminal command.
std::string Printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return text;
}

// "/srv/qor/shops/.../PRINT/JOB0007.PRN" as "/srv/.../PRINT/JOB0007.PRN":
// the first part and the last two of every long path in the message.
std::string ShortenPaths(const std::string& message) {
  std::string shortened;
  std::size_t start = 0;
  while (start <= message.size()) {
    std::size_t end = std::min(message.find(' ', start), message.size());
    std::string word = message.substr(start, end - start);
    std::size_t first = word.find('/', 1);
    std::size_t last = word.rfind('/');
    if (last != std::string::npos && last > 0) last = word.rfind('/', last - 1);
    if (word.size() > kLongPath && first != std::string::npos && last != std::string::npos && first < last)
      word = word.substr(0, first) + "/" + kElided + word.substr(last);
    shortened += word;
    if (end < message.size()) shortened += ' ';
    start = end + 1;
  }
  return shortened;
}

struct MessageRows {
  std::string message_bar;
  std::string notice_bar;
};

// The message over two rows, broken between words where it can.
std::optional<MessageRows> Wrapped(const std::string& message) {
  if (message.size() <= kRow) return MessageRows{message, ""};
  std::size_t cut = message.rfind(' ', kRow);
  std::size_t rest = cut + 1;  // the blank at the break is dropped
  if (cut == std::string::npos || cut == 0) cut = rest = kRow;
  if (message.size() - rest > kRow) return std::nullopt;
  return MessageRows{message.substr(0, cut), message.substr(rest)};
}

// The messages of this system name what failed first and the cause last:
// a message too long for the message bar and the notice bar keeps its
// cause, shortening long paths first and then dropping its middle.
MessageRows LaidOut(const std::string& whole) {
  const std::string message = Printable(whole);
  if (std::optional<MessageRows> rows = Wrapped(message)) return *rows;
  const std::string shortened = ShortenPaths(message);
  if (std::optional<MessageRows> rows = Wrapped(shortened)) return *rows;
  std::size_t tail = shortened.find(' ', shortened.size() - kRow - 1);
  tail = tail == std::string::npos ? shortened.size() - kRow : tail + 1;
  return {shortened.substr(0, kRow - kElided.size()) + kElided, shortened.substr(tail)};
}

}  // namespace

void ShowFileError(Context& ctx, const std::exception& error) {
  MessageRows rows = LaidOut(error.what());
  ShowMessage(ctx, rows.message_bar);
  if (!rows.notice_bar.empty()) ShowNotice(ctx, rows.notice_bar);
  WaitForEsc(ctx);
}

}  // namespace qor
