#include "platform/console_keys.h"

#define NCURSES_NOMACROS 1
#include <curses.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"

namespace qor::platform {
namespace {

// Sequences as xterm's and the Linux console's descriptions name them.
const std::vector<KeySequence> kNamed = {
    {"\033OA", KEY_UP},    {"\033OB", KEY_DOWN},  {"\033[A", KEY_UP},     {"\033[B", KEY_DOWN},
    {"\033OH", KEY_HOME},  {"\033[1~", KEY_HOME}, {"\033[4~", KEY_END},   {"\033[5~", KEY_PPAGE},
    {"\033OP", KEY_F(1)},  {"\033[21~", KEY_F(10)}, {"\033[[A", KEY_F(1)}, {"\033[[E", KEY_F(5)},
    {"\033\t", KEY_BTAB},  {"\033[Z", KEY_BTAB},  {"\033OM", KEY_ENTER},
};

// The keys decoded from the parts, with the escape delay passing quietly
// after each part, as code texts separated by blanks.
std::string Decode(const std::vector<std::string>& parts, bool utf8 = true) {
  KeyDecoder decoder(kNamed, utf8);
  std::string codes;
  auto add = [&](const std::vector<TerminalKey>& keys) {
    for (const TerminalKey& key : keys)
      if (std::optional<KeyStroke> stroke = KeyFromCurses(key.function_key, key.value))
        codes += (codes.empty() ? "" : " ") + stroke->CodeText();
  };
  for (const std::string& part : parts) {
    for (char byte : part) add(decoder.Feed(static_cast<std::uint8_t>(byte)));
    add(decoder.Quiet());
    EXPECT_EQ(decoder.awaiting(), KeyDecoder::Awaiting::kNothing);
  }
  return codes;
}

std::string Printable(const std::vector<std::string>& parts) {
  std::string shown;
  for (const std::string& part : parts) {
    for (unsigned char c : part) shown += c == 0x1B ? std::string("ESC") : c < 0x20 || c >= 0x7F ? "\\x" + std::to_string(c) : std::string(1, static_cast<char>(c));
    shown += " | ";
  }
  return shown;
}

TEST(KeyDecoder, NamedSequencesBecomeTheirKeysAndOthersAreDroppedWhole) {
  struct Case {
    std::vector<std::string> parts;  // the escape delay passes after each
    std::string keys;
  };
  const Case cases[] = {
      // Plain text, a paste of it, the control keys.
      {{"a"}, "97"},
      {{"Paste me, 12.50!\r"}, "80 97 115 116 101 32 109 101 44 32 49 50 46 53 48 33 13"},
      {{"\r\n\t\x7f\b"}, "13 13 9 8 8"},
      // Esc only when nothing follows within the delay.
      {{"\033"}, "27"},
      {{"\033", "\033"}, "27 27"},
      {{"\033\033"}, "27 27"},
      {{"\033", "x"}, "27 120"},
      // Named sequences, in both cursor modes and the Linux console's.
      {{"\033OA\033[B\033[1~\033[4~\033[5~"}, "072 080 071 079 073"},
      {{"\033OP\033[21~\033[[A\033[[E"}, "059 068 059 063"},
      {{"\033\t\033[Z\033OM"}, "015 015 13"},
      // Ctrl, Shift, Alt + arrows and other keys the description lacks:
      // nothing, and nothing of them is typed.
      {{"\033[1;5Bz"}, "122"},
      {{"\033[1;2A\033[1;3D\033[1;5H\033[1;5F\033[5;5~\033[15;2~z"}, "122"},
      {{"\033O5Pz"}, "122"},
      {{"\033[24~\033[E\033[Gz"}, "122"},
      {{"\033[[Zz"}, "122"},
      // Alt + a letter, a digit, Enter, Backspace, an accented letter, an
      // arrow in the double-escape form.
      {{"\033x\0336\033\r\033\x7f\033\xc3\xa9z"}, "122"},
      {{"\033\033[A\033\033OBz"}, "122"},
      {{"\033\033x"}, "27"},
      // A sequence cut short by the delay is dropped; what follows counts.
      {{"\033[1;5", "z"}, "122"},
      {{"\033[", "\033"}, "27"},
      {{"\033O", "a"}, "97"},
      // A control byte inside a sequence ends it; the byte itself counts.
      {{"\033[1\r"}, "13"},
      {{"\033[1\033[A"}, "072"},
      // A very long sequence is still one key.
      {{"\033[" + std::string(100, '1') + "~z"}, "122"},
      // UTF-8 characters whole; broken ones dropped.
      {{"\xc3\xa9\xc2\xa3"}, "130 156"},
      {{"\xc3", "a"}, "97"},
      {{"\xa9\xc3z"}, "122"},
      {{"\xe2\x82\xac\xf0\x9f\x98\x80z"}, "122"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.parts), c.keys) << Printable(c.parts);
}

TEST(KeyDecoder, SaysHowLongToWaitForTheRestOfAKey) {
  using Awaiting = KeyDecoder::Awaiting;
  struct Case {
    std::string bytes;
    Awaiting awaiting;
  };
  const Case cases[] = {
      {"", Awaiting::kNothing},           {"a", Awaiting::kNothing},
      {"\033", Awaiting::kMoreAfterEscape}, {"\033\033", Awaiting::kMoreAfterEscape},
      {"\033[", Awaiting::kRestOfKey},     {"\033O", Awaiting::kRestOfKey},
      {"\033[1;5", Awaiting::kRestOfKey},  {"\033[[", Awaiting::kRestOfKey},
      {"\033\033[", Awaiting::kRestOfKey}, {"\xe2\x82", Awaiting::kRestOfKey},
      {"\033\xc3", Awaiting::kRestOfKey},  {"\033[A", Awaiting::kNothing},
      {"\033x", Awaiting::kNothing},       {"\xc3\xa9", Awaiting::kNothing},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder(kNamed, true);
    for (char byte : c.bytes) decoder.Feed(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(decoder.awaiting(), c.awaiting) << Printable({c.bytes});
  }
}

TEST(KeyDecoder, WithoutUtf8EachHighByteIsOneCharacter) {
  EXPECT_EQ(Decode({"\xe9\xa3z"}, false), "130 156 122");
  EXPECT_EQ(Decode({"\033\xe9z"}, false), "122") << "Alt + a high character";
}

}  // namespace
}  // namespace qor::platform
