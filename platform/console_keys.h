#pragma once
// Turns the bytes a terminal sends into keys, one byte at a time. A key
// that is more than one byte (an escape sequence, a UTF-8 character) is
// gathered whole; an escape sequence the terminal description names becomes
// its key, any other is one unnamed key and is dropped whole, so that its
// leading ESC never passes for the Esc key. Only an ESC that nothing
// follows within the escape delay is the Esc key: the caller says so with
// Quiet(). No clock here.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qor::platform {

// A character (its Unicode code point), or a key the terminal description
// names (a curses key code).
struct TerminalKey {
  bool function_key = false;
  std::uint32_t value = 0;
  bool operator==(const TerminalKey&) const = default;
};

struct KeySequence {
  std::string bytes;  // as the terminal sends it, ESC first
  int key = 0;        // curses key code
};

class KeyDecoder {
 public:
  // `known`: the sequences with a name; the first of two with the same
  // bytes wins. `utf8`: the terminal sends UTF-8, else one byte a character.
  KeyDecoder(const std::vector<KeySequence>& known, bool utf8);

  // The keys that this byte completes, in order (often none or one).
  std::vector<TerminalKey> Feed(std::uint8_t byte);
  // Nothing more arrived within the escape delay: a lone ESC is the Esc
  // key, the start of anything else is dropped.
  std::vector<TerminalKey> Quiet();
  // What the decoder waits for: nothing; whether an ESC is followed at
  // once (the caller waits the escape delay, then calls Quiet()); or the
  // rest of a key already begun, which a slow line may bring late (the
  // caller waits longer, then calls Quiet()).
  enum class Awaiting { kNothing, kMoreAfterEscape, kRestOfKey };
  Awaiting awaiting() const;

 private:
  enum class State { kIdle, kEscape, kDoubleEscape, kSequence, kLinuxFunction, kCharacter };
  void Step(std::uint8_t byte, std::vector<TerminalKey>& keys);
  void StartCharacter(std::uint8_t lead, bool drop, std::vector<TerminalKey>& keys);
  void FinishSequence(std::vector<TerminalKey>& keys);
  void Append(std::uint8_t byte);

  std::map<std::string, int> known_;
  bool utf8_;
  State state_ = State::kIdle;
  std::string sequence_;  // the escape sequence so far
  std::uint32_t character_ = 0;
  int continuation_bytes_ = 0;
  bool drop_character_ = false;  // Alt + a non-ASCII character
};

}  // namespace qor::platform
