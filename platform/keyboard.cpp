/*
 * Turns script text into key strokes and hands them out in order. Type fills the main queue and
 * TypeAhead a second one, which WaitKey empties first and which can be discarded without touching
 * the script.
 */
#include "platform/keyboard.h"

#include <map>

namespace qor::platform {

// The leading 0 keeps the two kinds apart: code 72 is "72" as the letter H but "072" as the up
// arrow.
std::string KeyStroke::CodeText() const {
  return extended ? "0" + std::to_string(code) : std::to_string(code);
}

namespace {

KeyStroke NamedKey(std::string_view name) {
  static const std::map<std::string_view, KeyStroke> keys = {
      {"ESC", {27, false}},          {"ENTER", {13, false}},           {"TAB", {9, false}},
      {"BS", {8, false}},            {"SPACE", {32, false}},           {"UP", {scan::kUp, true}},
      {"DOWN", {scan::kDown, true}}, {"LEFT", {scan::kLeft, true}},    {"RIGHT", {scan::kRight, true}},
      {"PGUP", {scan::kPageUp, true}}, {"PGDN", {scan::kPageDown, true}}, {"HOME", {scan::kHome, true}},
      {"END", {scan::kEnd, true}},   {"INS", {scan::kInsert, true}},   {"DEL", {scan::kDelete, true}},
  };
  if (auto it = keys.find(name); it != keys.end()) return it->second;
  if (name.size() >= 2 && name[0] == 'F') {
    // F10 gives 59 + 10 - 1 = 68. F11 falls through to the error below, and letters after the F
    // make stoi throw invalid_argument itself.
    int n = std::stoi(std::string(name.substr(1)));
    if (n >= 1 && n <= 10) return {static_cast<std::uint8_t>(scan::kF1 + n - 1), true};
  }
  if (name.size() >= 2 && name[0] == '#') return {static_cast<std::uint8_t>(std::stoi(std::string(name.substr(1)))), false};
  throw std::invalid_argument("unknown key name in keyboard script: {" + std::string(name) + "}");
}

}  // namespace

void ScriptedKeyboard::Type(std::string_view script) {
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script[i] == '{') {
      std::size_t end = script.find('}', i);
      if (end == std::string_view::npos) throw std::invalid_argument("unclosed { in keyboard script");
      keys_.push_back(NamedKey(script.substr(i + 1, end - i - 1)));
      // Continues after the closing brace. A literal { has to be written {#123}, while a } outside
      // a name is typed as it is.
      i = end;
    } else {
      keys_.push_back({static_cast<std::uint8_t>(script[i]), false});
    }
  }
}

void ScriptedKeyboard::TypeAhead(std::string_view script) {
  // Parsed in a keyboard of its own, so a bad name throws before any key is queued here.
  ScriptedKeyboard typed(script);
  typed_ahead_.insert(typed_ahead_.end(), typed.keys_.begin(), typed.keys_.end());
}

KeyStroke ScriptedKeyboard::WaitKey() {
  if (!typed_ahead_.empty()) {
    KeyStroke key = typed_ahead_.front();
    typed_ahead_.pop_front();
    return key;
  }
  // Throws where a real keyboard would block, so a test cannot hang.
  if (keys_.empty()) throw KeyboardScriptExhausted();
  KeyStroke key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace qor::platform
