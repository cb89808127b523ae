#pragma once
// The one field editor through which every typed value enters the system.

#include <string>
#include <string_view>

#include "context/context.h"

namespace qor {

// How one input takes its keys and shows what is typed. The settings hold
// for the input they are given to and for no other.
struct InputOptions {
  std::string_view key_table_mask = "";  // KeyTableMask: the key tables whose keys end the input
  bool normal_mode = true;          // NormalMode: false shows nothing of what is typed, nor the value
  bool masked_echo = false;         // typed characters show as "*" (passwords)
  bool auto_exit_when_full = true;  // AutoExitWhenFull: false waits for Enter on a full field
};

// How an input ended.
struct InputResult {
  std::string input_value;     // InputValue: the typed text, raw, or the name of the key that ended the input
  bool ended_by_key = false;   // a named key ended it, so input_value is that key's name
  // Whether the named key ended the input, rather than typed text that
  // reads the same ("ESC" typed into a text field).
  bool EndedBy(std::string_view key_name) const { return ended_by_key && input_value == key_name; }
};

// EditField with nothing typed ahead.
InputResult InputField(Context& ctx, int column, int row, std::string_view type, int length, int decimals,
                       const InputOptions& options = {});
// Edits one field at the position. The first character of a non-empty
// type_ahead is taken as the first key stroke.
InputResult EditField(Context& ctx, int column, int row, std::string_view type, int length, int decimals,
                      std::string_view type_ahead, const InputOptions& options = {});

}  // namespace qor
