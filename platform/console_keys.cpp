#include "platform/console_keys.h"

namespace qor::platform {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr TerminalKey kEscKey{false, kEsc};
// No sequence a terminal names is longer; longer ones are still read whole.
constexpr std::size_t kLongestSequence = 32;

bool IsParameterOrIntermediate(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }
bool IsFinal(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsIntroducer(std::uint8_t byte) { return byte == '[' || byte == 'O'; }  // CSI, SS3

}  // namespace

KeyDecoder::KeyDecoder(const std::vector<KeySequence>& known, bool utf8) : utf8_(utf8) {
  for (const KeySequence& sequence : known)
    if (!sequence.bytes.empty() && sequence.bytes[0] == '\033') known_.emplace(sequence.bytes, sequence.key);
}

KeyDecoder::Awaiting KeyDecoder::awaiting() const {
  switch (state_) {
    case State::kIdle: return Awaiting::kNothing;
    case State::kEscape:
    case State::kDoubleEscape: return Awaiting::kMoreAfterEscape;
    default: return Awaiting::kRestOfKey;
  }
}

std::vector<TerminalKey> KeyDecoder::Feed(std::uint8_t byte) {
  std::vector<TerminalKey> keys;
  Step(byte, keys);
  return keys;
}

std::vector<TerminalKey> KeyDecoder::Quiet() {
  std::vector<TerminalKey> keys;
  if (state_ == State::kEscape) keys = {kEscKey};
  if (state_ == State::kDoubleEscape) keys = {kEscKey, kEscKey};
  state_ = State::kIdle;
  return keys;
}

void KeyDecoder::Append(std::uint8_t byte) {
  if (sequence_.size() < kLongestSequence) sequence_.push_back(static_cast<char>(byte));
}

void KeyDecoder::FinishSequence(std::vector<TerminalKey>& keys) {
  state_ = State::kIdle;
  if (auto it = known_.find(sequence_); it != known_.end()) keys.push_back({true, static_cast<std::uint32_t>(it->second)});
}

void KeyDecoder::StartCharacter(std::uint8_t lead, bool drop, std::vector<TerminalKey>& keys) {
  if (!utf8_) {
    if (!drop) keys.push_back({false, lead});  // one byte, one character
    state_ = State::kIdle;
    return;
  }
  drop_character_ = drop;
  if (lead >= 0xC2 && lead <= 0xDF) {
    character_ = lead & 0x1Fu;
    continuation_bytes_ = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    character_ = lead & 0x0Fu;
    continuation_bytes_ = 2;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    character_ = lead & 0x07u;
    continuation_bytes_ = 3;
  } else {
    state_ = State::kIdle;  // not the first byte of a character: dropped
    return;
  }
  state_ = State::kCharacter;
}

void KeyDecoder::Step(std::uint8_t byte, std::vector<TerminalKey>& keys) {
  switch (state_) {
    case State::kIdle:
      break;
    case State::kCharacter:
      if ((byte & 0xC0) == 0x80) {
        character_ = (character_ << 6) | (byte & 0x3Fu);
        if (--continuation_bytes_ == 0) {
          state_ = State::kIdle;
          if (!drop_character_) keys.push_back({false, character_});
        }
        return;
      }
      break;  // a broken character is dropped; this byte starts afresh
    case State::kEscape:
      if (IsIntroducer(byte)) {
        Append(byte);
        state_ = State::kSequence;
      } else if (byte == kEsc) {
        state_ = State::kDoubleEscape;
      } else if (byte >= 0x80) {
        StartCharacter(byte, true, keys);  // Alt + a non-ASCII character
      } else {
        // ESC and one character: a key some terminals name so (Shift+Tab
        // on the Linux console), or else Alt + that key.
        Append(byte);
        FinishSequence(keys);
      }
      return;
    case State::kDoubleEscape:
      if (IsIntroducer(byte)) {
        // Alt + a key that sends a sequence: never a name.
        sequence_ = "\033\033";
        Append(byte);
        state_ = State::kSequence;
        return;
      }
      // Two Escs in quick succession; the second goes on with this byte.
      keys.push_back(kEscKey);
      sequence_ = "\033";
      state_ = State::kEscape;
      Step(byte, keys);
      return;
    case State::kSequence:
      if (sequence_ == "\033[" && byte == '[') {  // the Linux console's F1-F5: ESC [ [ letter
        Append(byte);
        state_ = State::kLinuxFunction;
        return;
      }
      if (IsParameterOrIntermediate(byte)) {
        Append(byte);
        return;
      }
      if (IsFinal(byte)) {
        Append(byte);
        FinishSequence(keys);
        return;
      }
      break;  // not a sequence after all: what came so far is dropped
    case State::kLinuxFunction:
      if (IsFinal(byte)) {
        Append(byte);
        FinishSequence(keys);
        return;
      }
      break;
  }
  state_ = State::kIdle;
  if (byte == kEsc) {
    sequence_ = "\033";
    state_ = State::kEscape;
  } else if (byte >= 0x80) {
    StartCharacter(byte, false, keys);
  } else {
    keys.push_back({false, byte});
  }
}

}  // namespace qor::platform
