#pragma once
// The user's terminal and keyboard, through ncursesw: the cell buffer drawn
// with the PC's glyphs and colours, keys delivered in the PC form.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cells.h"
#include "platform/console_keys.h"
#include "platform/keyboard.h"
#include "platform/rendition_filter.h"
#include "platform/settings.h"
#include "platform/terminal.h"

struct screen;  // ncurses' SCREEN

namespace qor::platform {

class RefreshCapture;

// How a terminal can show the PC's attributes: bright colours of their own,
// bright as bold over eight colours, or the monochrome adapter's rendering.
enum class Palette { kSixteenColours, kEightColours, kMonochrome };

// How one cell is drawn.
struct CellLook {
  int pair = 0;  // colour pair; 0 in monochrome
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool blink = false;
  bool hidden = false;  // the character is invisible: draw a blank
  bool operator==(const CellLook&) const = default;
};

CellLook LookOf(std::uint8_t attribute, Palette palette);

// The colour pairs LookOf hands out are 1 to ColourPairCount; each stands
// for a PC foreground (0-15, or 0-7 with eight colours) on a PC background.
struct PairColours {
  int foreground = 0;
  int background = 0;
  bool operator==(const PairColours&) const = default;
};
int ColourPairCount(Palette palette);
PairColours ColoursOfPair(int pair, Palette palette);

// A key the terminal sent (a curses key code for a sequence its description
// names, or a character) as a PC key stroke; nothing for a key that has no
// PC key.
std::optional<KeyStroke> KeyFromCurses(bool function_key, std::uint32_t value);

// The text cut into lines of at most `width` characters, between words
// where it can be.
std::vector<std::string> WrapText(const std::string& text, int width);

// Whether the locale that decides the characters (LC_ALL, else LC_CTYPE,
// else LANG: the first that is set and not empty) names the UTF-8 codeset
// ("en_US.UTF-8", "de_DE.utf8@euro"). `environment` gives a variable's
// value, or null when it is unset.
bool EnvironmentAsksForUtf8(const std::function<const char*(const char*)>& environment);

// What a window too small for the screen shows instead: before the
// program has been seen whole, Esc leaves it (a window that cannot grow
// would have no way out); later the user can make the window larger again.
inline constexpr const char* kEnlargeRequestOrLeave =
    "Please enlarge this window to at least 80 columns and 25 rows, or press Esc to leave the program. Other keys "
    "are ignored until then.";
inline constexpr const char* kEnlargeRequest =
    "Please enlarge this window to at least 80 columns and 25 rows. Keys typed until then are ignored.";

struct CellPosition {
  int row = 1;
  int column = 1;
  bool operator==(const CellPosition&) const = default;
};
// The cells of `wanted` that differ from `shown`, row by row.
std::vector<CellPosition> ChangedCells(const CellBuffer& shown, const CellBuffer& wanted);

class Console : public Terminal, public Keyboard {
 public:
  // Draws on `out` and reads keys from `in`, for the terminal type named.
  // Uses the current locale: UTF-8 glyphs when its codeset is UTF-8, ASCII
  // stand-ins otherwise. Throws Error when the terminal type is unknown or
  // cannot place the cursor.
  Console(std::FILE* out, std::FILE* in, const std::string& terminal_type, bool monochrome);
  ~Console() override;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void Present(const CellBuffer& cells) override;
  void Bell() override;
  void Restore() override;
  // Blocks in the kernel until a key arrives. Resizing the terminal is
  // handled here and delivers no key; while the window is too small for
  // the screen, keys are dropped, but Esc throws LeaveRequested when the
  // screen has never been shown whole. Reads the terminal no further than the
  // key it returns, so that what is typed ahead stays for the next program.
  // Throws FatalStop when the terminal has gone away.
  KeyStroke WaitKey() override;
  std::optional<KeyStroke> KeyWithin(std::chrono::milliseconds wait) override;
  void DiscardTyped() override;

  Palette palette() const { return palette_; }

 private:
  void Select() const;
  bool LargeEnough() const;
  void ShowEnlargeRequest();
  void DrawCell(CellPosition position, const Cell& cell);
  void PlaceCursor(const CellBuffer& cells);
  void RedrawAfterResize();
  void FollowResize();
  std::optional<std::uint8_t> ReadByte(int timeout_ms);
  void Refresh();
  void Send(const std::string& bytes);
  std::optional<KeyStroke> NextDecodedKey();

  screen* screen_ = nullptr;
  std::FILE* out_ = nullptr;
  int in_fd_ = -1;
  int out_fd_ = -1;
  std::unique_ptr<KeyDecoder> decoder_;
  std::deque<TerminalKey> decoded_;  // keys decoded but not yet delivered
  bool ask_to_resize_ = false;  // the window is too small from the start
  bool shown_whole_ = false;    // a screen has been drawn whole at least once
  Palette palette_ = Palette::kMonochrome;
  bool utf8_ = false;
  CellBuffer shown_;       // what the terminal shows, valid when shown_valid_
  bool shown_valid_ = false;
  CellBuffer wanted_;      // the last buffer presented, for redrawing
  bool have_wanted_ = false;
  int cursor_visibility_ = -1;  // as last set with curs_set; -1 unknown
  // A refresh goes through the filter, which drops the changes of the
  // rendition that change nothing (where the terminal takes ANSI ones).
  std::unique_ptr<RefreshCapture> capture_;
  RenditionFilter filter_;
  bool filtered_ = false;
};

// The console on the process's own terminal (standard input and output,
// TERM from the environment), with the locale from the environment (or,
// where the machine lacks that locale, its codeset when that is UTF-8) and the
// terminal put back as the shell left it on SIGHUP and SIGTERM (exit status
// 128 + signal; a save in progress finishes first, see SaveGuard), and the
// window's new size followed. settings.monochrome forces monochrome. Throws
// Error when there is no usable terminal.
std::unique_ptr<Console> OpenConsole(const Settings& settings);

}  // namespace qor::platform
