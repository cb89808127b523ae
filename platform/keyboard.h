#pragma once
// Key strokes in the PC form: an ordinary key is its character code, an
// extended key is code 0 followed by its scan code.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qor::platform {

namespace scan {
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                              kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83, kF1 = 59,
                              kF10 = 68;
}

struct KeyStroke {
  std::uint8_t code = 0;  // character code, or the scan code when extended
  bool extended = false;
  // "13" for Enter, "65" for A, "072" for the up arrow.
  std::string CodeText() const;
  bool operator==(const KeyStroke&) const = default;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Blocks until a key is struck.
  virtual KeyStroke WaitKey() = 0;
  // The key struck within `wait`, or nothing: for a job that waits on a
  // device and lets the user give up with Esc between the device's bytes.
  virtual std::optional<KeyStroke> KeyWithin(std::chrono::milliseconds wait) = 0;
  // Drops the keys struck and not yet read, so that keys typed while the
  // program was busy (printing) do not act on the next screen.
  virtual void DiscardTyped() {}
};

// For the span of a job that reads no keys (a print job going out, the
// month-end update): the keys struck meanwhile were meant for a screen
// that was not there, and are dropped when the span ends.
class DiscardKeysStruckMeanwhile {
 public:
  explicit DiscardKeysStruckMeanwhile(Keyboard& keyboard) : keyboard_(keyboard) {}
  ~DiscardKeysStruckMeanwhile() { keyboard_.DiscardTyped(); }
  DiscardKeysStruckMeanwhile(const DiscardKeysStruckMeanwhile&) = delete;
  DiscardKeysStruckMeanwhile& operator=(const DiscardKeysStruckMeanwhile&) = delete;

 private:
  Keyboard& keyboard_;
};

// Thrown by a key wait when the user leaves the program from a window too
// small to have shown it (the enlarge notice): the program ends as Esc on
// its first screen ends it. Not a std::exception, so that nothing but the
// top of the program takes it for a failure.
struct LeaveRequested {};

// Thrown by ScriptedKeyboard when a program waits for a key the script
// does not have: the test has gone somewhere it did not expect.
class KeyboardScriptExhausted : public std::logic_error {
 public:
  KeyboardScriptExhausted() : std::logic_error("keyboard script exhausted: the program waits for another key") {}
};

// For tests. A script is typed text with named keys in braces:
// "ACME{ENTER}{DOWN}{ESC}". Names: ESC ENTER TAB BS SPACE UP DOWN LEFT RIGHT
// PGUP PGDN HOME END INS DEL F1..F10, or {#n} for character code n.
class ScriptedKeyboard : public Keyboard {
 public:
  explicit ScriptedKeyboard(std::string_view script = "") { Type(script); }
  void Type(std::string_view script);
  void Push(KeyStroke key) { keys_.push_back(key); }
  // Keys struck while the program is busy: read before the rest of the
  // script, unless the program discards them first.
  void TypeAhead(std::string_view script);
  KeyStroke WaitKey() override;
  // A script has no time: its next key is always struck at once.
  std::optional<KeyStroke> KeyWithin(std::chrono::milliseconds) override { return WaitKey(); }
  void DiscardTyped() override { typed_ahead_.clear(); }
  bool Empty() const { return keys_.empty() && typed_ahead_.empty(); }
  std::size_t Remaining() const { return keys_.size() + typed_ahead_.size(); }

 private:
  std::deque<KeyStroke> keys_;
  std::deque<KeyStroke> typed_ahead_;
};

// For tests of several stations: a scripted keyboard that lets another
// station act once, just before the program reads key number `before`
// (from 0: before the first key, when the screen is shown).
class MeanwhileKeyboard : public Keyboard {
 public:
  MeanwhileKeyboard(std::string_view script, int before, std::function<void()> meanwhile)
      : keys_(script), before_(before), meanwhile_(std::move(meanwhile)) {}
  KeyStroke WaitKey() override {
    if (read_++ == before_) meanwhile_();
    return keys_.WaitKey();
  }
  std::optional<KeyStroke> KeyWithin(std::chrono::milliseconds) override { return WaitKey(); }

 private:
  ScriptedKeyboard keys_;
  int before_;
  int read_ = 0;
  std::function<void()> meanwhile_;
};

}  // namespace qor::platform
