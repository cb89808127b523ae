#pragma once
// The one field editor through which every typed value enters the system.

#include <string_view>

#include "context/context.h"

namespace qor {

// Empties ctx.input.value, then EditField.
void InputField(Context& ctx, int column, int row, std::string_view type, int length, int decimals);
// Edits one field at the position. A non-empty ctx.input.value on entry is
// type-ahead: its first character is taken as the first key stroke. On
// return ctx.input.value holds the typed text, raw, or the name of the key
// that ended the input. Resets the mask and the one-shot flags:
// normal_mode false hides what is typed, masked_echo shows it as "*",
// auto_exit_when_full false waits for Enter on a full field.
void EditField(Context& ctx, int column, int row, std::string_view type, int length, int decimals);

// Whether the last input was ended by the named key, rather than typed
// text that reads the same ("ESC" typed into a text field).
bool EndedByKey(const Context& ctx, std::string_view name);

}  // namespace qor
