#pragma once
// What curses sends, less the changes of the graphic rendition (colours,
// bold, underline, reverse, blink, the character set) that change
// nothing. Curses ends every refresh by putting the rendition back to
// normal and starts the next by setting it again, so that a typed
// character would cost the character and some thirty bytes around it. The
// filter holds a change of the rendition back until something that is
// drawn in it comes (a character, an erase, a scroll), and then sends only
// what differs from the rendition the terminal is in. What reaches the
// terminal draws the same as what curses sent.
//
// Understands the ANSI sequences (ESC [ ... m, ESC ( B, SI and SO); any
// other sequence is passed on as it is, after the rendition it may draw in.
// Without a clock or a terminal: bytes in, bytes out.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::platform {

class RenditionFilter {
 public:
  // The bytes to send for `output`, which continues what came before (a
  // sequence may be split between two calls).
  std::string Pass(std::string_view output);
  // The bytes that put the terminal in the rendition last asked for: before
  // the terminal goes to someone who takes it to be so.
  std::string Settle();
  // The terminal's rendition is no longer known (it was reset or left).
  void Forget();

  // A rendition as the SGR parameters that make it from a reset.
  struct Rendition {
    std::vector<int> attributes;  // 1 bold ... 9 crossed out, in ascending order
    std::string foreground;       // "97", "38;5;196"; empty: the terminal's own
    std::string background;
    bool operator==(const Rendition&) const = default;
  };

 private:
  void Take(char byte, std::string& out);
  void TakeSequence(std::string& out);
  void TakeRendition(std::string_view parameters, std::string& out);
  void Flush(std::string& out);

  std::string sequence_;  // an escape sequence begun
  // The rendition asked for, and the one the terminal is in. Before the
  // first reset neither is known, and changes pass as they come.
  std::optional<Rendition> wanted_;
  std::optional<Rendition> terminal_;
  // The terminal's character set: G0 (ESC ( B) and whether SO is in force.
  std::optional<char> g0_;
  std::optional<bool> shifted_;
};

}  // namespace qor::platform
