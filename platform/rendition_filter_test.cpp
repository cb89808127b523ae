/*
 * Feeds RenditionFilter the bytes of successive refreshes and compares what comes out, made
 * readable. One filter serves all refreshes of a case, because what it may leave out depends on
 * what it remembers of the earlier ones. Each case starts with a new filter that knows no
 * rendition until a reset arrives.
 */
#include "platform/rendition_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::platform {
namespace {

// Adding 64 to a control gives its caret letter, so 0x0D shows as ^M. The unsigned type keeps
// UTF-8 bytes, negative where char is signed, out of the control branches.
std::string Readable(const std::string& bytes) {
  std::string shown;
  for (unsigned char c : bytes) {
    if (c == 0x1b) shown += "\\e";
    else if (c < 0x20) shown += "^" + std::string(1, static_cast<char>(c + 64));
    else shown += static_cast<char>(c);
  }
  return shown;
}

// What curses sends at the end of every refresh, and at the start of its
// first: the rendition back to normal (its colour pair 0, white on black).
const std::string kCursesReset = "\033(B\033[m\033[39;49m\033[37m\033[40m";

// In the first case the reset leaves 37 on 40, then 97 replaces 37, and one 0;97;40 goes out
// before the Y. The closing reset draws nothing and is held back; the next refresh asks for 97 on
// 40 again, which the terminal still has, so Z goes alone.
TEST(RenditionFilter, SendsOnlyWhatChangesTheRenditionBeforeWhatIsDrawnInIt) {
  struct Case {
    const char* name;
    std::vector<std::string> refreshes;  // what curses sends, refresh by refresh
    std::vector<std::string> sent;       // what reaches the terminal for each
  };
  const Case cases[] = {
      {"a typed character costs the character alone",
       {kCursesReset + "\033[25;18H\033[97m\033[40mY" + kCursesReset, "\033[97m\033[40mZ" + kCursesReset},
       {"\\e(B\\e[25;18H\\e[0;97;40mY", "Z"}},
      {"only the colour that differs",
       {kCursesReset + "\033[32mA" + kCursesReset, "\033[30m\033[47mB" + kCursesReset},
       {"\\e(B\\e[0;32;40mA", "\\e[30;47mB"}},
      {"an attribute goes by a reset", {kCursesReset + "\033[1m\033[32mA" + kCursesReset, "\033[32mB"},
       {"\\e(B\\e[0;1;32;40mA", "\\e[0;32;40mB"}},
      {"the terminal's own colours again", {kCursesReset + "\033[32mA\033[39;49mB"}, {"\\e(B\\e[0;32;40mA\\e[39;49mB"}},
      {"an erase gets the colours it erases in", {kCursesReset + "\033[44m\033[K"}, {"\\e(B\\e[0;37;44m\\e[K"}},
      {"moves and the cursor's looks wait for nothing",
       {kCursesReset + "\033[31m\033[5;5H\033[?25l\r\b\033[?12l\033[?25hx"}, {"\\e(B\\e[5;5H\\e[?25l^M^H\\e[?12l\\e[?25h\\e[0;31;40mx"}},
      {"a line feed may scroll, in the colours of the rendition", {kCursesReset + "\033[41m\n"}, {"\\e(B\\e[0;37;41m^J"}},
      {"a UTF-8 character is drawn whole", {kCursesReset + "\033[32m\xE2\x95\x94"}, {"\\e(B\\e[0;32;40m\xE2\x95\x94"}},
      {"256 colours", {kCursesReset + "\033[38;5;196mR\033[38;5;196mS"}, {"\\e(B\\e[0;38;5;196;40mRS"}},
      {"before the first reset the rendition passes as it comes", {"\033[1mA\033[1mB"}, {"\\e[1mA\\e[1mB"}},
      {"a parameter it does not know leaves the rendition to the terminal",
       {kCursesReset + "\033[53mA\033[1mB" + kCursesReset + "C"},
       {"\\e(B\\e[0;37;40m\\e[53mA\\e[1mB\\e[0;37;40mC"}},
      {"a sequence split between two writes", {kCursesReset + "\033[9", "7mX"}, {"\\e(B", "\\e[0;97;40mX"}},
      {"the shift of the character set once known",
       {"\033[m\017\033[32mA", "\033[m\017\033[32mB"}, {"^O\\e[0;32mA", "B"}},
      {"a soft reset leaves nothing known", {kCursesReset + "A\033[!p\033[32mB"}, {"\\e(B\\e[0;37;40mA\\e[!p\\e[32mB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenditionFilter filter;
    std::vector<std::string> sent;
    for (const std::string& refresh : c.refreshes) sent.push_back(Readable(filter.Pass(refresh)));
    EXPECT_EQ(sent, c.sent);
  }
}

TEST(RenditionFilter, SettlesTheTerminalInTheRenditionLastAskedFor) {
  RenditionFilter filter;
  EXPECT_EQ(Readable(filter.Pass(kCursesReset + "\033[1m\033[97m\033[44mX" + kCursesReset)), "\\e(B\\e[0;1;97;44mX");
  // The closing reset was held back after X. Bold goes off only by a reset, so 0 comes first and
  // both colours follow it.
  EXPECT_EQ(Readable(filter.Settle()), "\\e[0;37;40m");
  EXPECT_EQ(filter.Settle(), "") << "settled already";
  filter.Forget();
  // Forget drops the rendition asked for too, so a 32 with no 0 before it has nothing to build on.
  EXPECT_EQ(Readable(filter.Pass("\033[32mY")), "\\e[32mY") << "after Forget the rendition passes as it comes";
}

}  // namespace
}  // namespace qor::platform
