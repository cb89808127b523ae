#include <exception>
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
  ctx.input.key_table_mask = "1";
  // The field sits behind the prompt: the length of "...Press  <Esc>" (15)
  // plus the text and the two blanks around it.
  InputField(ctx, n + 19, 25, "K", 1, 0);
  ClearRect(ctx, 25, 1, 25, 80);
}

void WaitForEsc(Context& ctx) {
  ClearRect(ctx, 25, 1, 25, 80);
  PrintAtColour(ctx, 25, 1, "Press", 1);
  PrintAtColour(ctx, 25, 7, " <Esc> ", 2);
  ctx.input.key_table_mask = "1";
  InputField(ctx, 16, 25, "K", 1, 0);
  ctx.input.value.clear();
  ClearRect(ctx, 25, 1, 25, 80);
}

void ShowFileError(Context& ctx, const std::exception& error) {
  std::string message = error.what();
  std::string rest;
  if (message.size() > platform::kColumns) {
    std::size_t cut = message.rfind(' ', platform::kColumns);
    if (cut == std::string::npos || cut == 0) cut = platform::kColumns;
    rest = message.substr(cut + (message[cut] == ' ' ? 1 : 0));
    message.resize(cut);
  }
  ShowMessage(ctx, message);
  if (!rest.empty()) ShowNotice(ctx, rest.substr(0, platform::kColumns));
  WaitForEsc(ctx);
}

}  // namespace qor
