#include "platform/console.h"

#define NCURSES_NOMACROS 1
#include <curses.h>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "base/errors.h"
#include "base/text.h"
#include "platform/cp437.h"
#include "platform/file_writes.h"

namespace qor::platform {

// ---------------------------------------------------------------------------
// Attributes

namespace {

struct Attribute {
  int foreground;  // 0-7
  int background;  // 0-7
  bool bright;
  bool blink;
};

Attribute Split(std::uint8_t attribute) {
  return {attribute & 0x07, (attribute >> 4) & 0x07, (attribute & 0x08) != 0, (attribute & 0x80) != 0};
}

// The monochrome adapter: black on black shows nothing, black on white is
// reverse, blue on black is underlined; intensity and blink add to those.
CellLook MonochromeLook(Attribute a) {
  CellLook look;
  if (a.foreground == 0 && a.background == 0) {
    look.hidden = true;
    return look;
  }
  look.reverse = a.foreground == 0 && a.background == 7;
  look.underline = a.foreground == 1 && a.background == 0;
  look.bold = a.bright;
  look.blink = a.blink;
  return look;
}

}  // namespace

int ColourPairCount(Palette palette) {
  switch (palette) {
    case Palette::kSixteenColours: return 16 * 8;
    case Palette::kEightColours: return 8 * 8;
    case Palette::kMonochrome: return 0;
  }
  return 0;
}

PairColours ColoursOfPair(int pair, Palette palette) {
  int foregrounds = palette == Palette::kSixteenColours ? 16 : 8;
  return {(pair - 1) % foregrounds, (pair - 1) / foregrounds};
}

CellLook LookOf(std::uint8_t attribute, Palette palette) {
  Attribute a = Split(attribute);
  if (palette == Palette::kMonochrome) return MonochromeLook(a);

  CellLook look;
  bool sixteen = palette == Palette::kSixteenColours;
  int foreground = sixteen && a.bright ? a.foreground + 8 : a.foreground;
  look.hidden = !a.bright && a.foreground == a.background;
  // A hidden cell is a blank, so its foreground is free; one that differs
  // from the background keeps clear of the white-on-white pair, which
  // terminals with only 64 pairs lack.
  if (look.hidden) foreground = a.background == 0 ? 7 : 0;
  look.pair = 1 + a.background * (sixteen ? 16 : 8) + foreground;
  look.bold = !sixteen && a.bright;
  look.blink = a.blink && !look.hidden;
  return look;
}

// ---------------------------------------------------------------------------
// Keys

std::optional<KeyStroke> KeyFromCurses(bool function_key, std::uint32_t value) {
  auto extended = [](std::uint8_t scan_code) { return KeyStroke{scan_code, true}; };
  if (function_key) {
    int key = static_cast<int>(value);
    if (key >= KEY_F(1) && key <= KEY_F(10)) return extended(static_cast<std::uint8_t>(scan::kF1 + key - KEY_F(1)));
    switch (key) {
      case KEY_UP: return extended(scan::kUp);
      case KEY_DOWN: return extended(scan::kDown);
      case KEY_LEFT: return extended(scan::kLeft);
      case KEY_RIGHT: return extended(scan::kRight);
      // Keypad corners and the Find/Select names some terminals give the
      // keys above the arrows.
      case KEY_HOME:
      case KEY_A1:
      case KEY_FIND: return extended(scan::kHome);
      case KEY_END:
      case KEY_C1:
      case KEY_SELECT: return extended(scan::kEnd);
      case KEY_PPAGE:
      case KEY_A3: return extended(scan::kPageUp);
      case KEY_NPAGE:
      case KEY_C3: return extended(scan::kPageDown);
      case KEY_IC: return extended(scan::kInsert);
      case KEY_DC: return extended(scan::kDelete);
      case KEY_BTAB: return extended(15);  // the PC's Shift+Tab
      case KEY_BACKSPACE: return KeyStroke{8, false};
      case KEY_ENTER: return KeyStroke{13, false};
      default: return std::nullopt;
    }
  }
  if (value == 0) return std::nullopt;
  if (value == '\n' || value == '\r') return KeyStroke{13, false};
  if (value == 127) return KeyStroke{8, false};
  if (value < 127) return KeyStroke{static_cast<std::uint8_t>(value), false};
  // Only the upper half: the glyphs of the control range would arrive as
  // control keys (the bullet as BEL, the inverse circle as Backspace).
  std::optional<std::uint8_t> byte = UnicodeToCp437(static_cast<char32_t>(value));
  if (!byte || *byte < 0x80) return std::nullopt;
  return KeyStroke{*byte, false};
}

// ---------------------------------------------------------------------------
// Cells

std::vector<CellPosition> ChangedCells(const CellBuffer& shown, const CellBuffer& wanted) {
  std::vector<CellPosition> changed;
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column)
      if (shown.At(row, column) != wanted.At(row, column)) changed.push_back({row, column});
  return changed;
}

// ---------------------------------------------------------------------------
// Console

namespace {

// The keys whose sequences the terminal description names, by capability.
struct NamedKey {
  const char* capability;
  int key;
};
constexpr NamedKey kNamedKeys[] = {
    {"kcuu1", KEY_UP},  {"kcud1", KEY_DOWN}, {"kcub1", KEY_LEFT}, {"kcuf1", KEY_RIGHT}, {"khome", KEY_HOME},
    {"kend", KEY_END},  {"kpp", KEY_PPAGE},  {"knp", KEY_NPAGE},  {"kich1", KEY_IC},    {"kdch1", KEY_DC},
    {"kcbt", KEY_BTAB}, {"ka1", KEY_A1},     {"ka3", KEY_A3},     {"kc1", KEY_C1},      {"kc3", KEY_C3},
    {"kfnd", KEY_FIND}, {"kslt", KEY_SELECT}, {"kent", KEY_ENTER}, {"kf1", KEY_F(1)},   {"kf2", KEY_F(2)},
    {"kf3", KEY_F(3)},  {"kf4", KEY_F(4)},   {"kf5", KEY_F(5)},   {"kf6", KEY_F(6)},    {"kf7", KEY_F(7)},
    {"kf8", KEY_F(8)},  {"kf9", KEY_F(9)},   {"kf10", KEY_F(10)},
};

// Key sequences that terminals send although their description names
// others: inside tmux with TERM=xterm-256color, Home and End come as
// ESC [ 1 ~ and ESC [ 4 ~; cursor keys may come in either cursor mode.
const KeySequence kExtraKeys[] = {
    {"\033[1~", KEY_HOME}, {"\033[7~", KEY_HOME}, {"\033[H", KEY_HOME},   {"\033OH", KEY_HOME},
    {"\033[4~", KEY_END},  {"\033[8~", KEY_END},  {"\033[F", KEY_END},    {"\033OF", KEY_END},
    {"\033[2~", KEY_IC},   {"\033[3~", KEY_DC},   {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
    {"\033[A", KEY_UP},    {"\033[B", KEY_DOWN},  {"\033[C", KEY_RIGHT},  {"\033[D", KEY_LEFT},
    {"\033OA", KEY_UP},    {"\033OB", KEY_DOWN},  {"\033OC", KEY_RIGHT},  {"\033OD", KEY_LEFT},
    {"\033[Z", KEY_BTAB},
};

bool HasCapability(const char* value) { return value && value != reinterpret_cast<char*>(-1); }

// The current terminal's named sequences first, so that they win over the
// extra ones.
std::vector<KeySequence> KnownSequences() {
  std::vector<KeySequence> known;
  for (const NamedKey& named : kNamedKeys) {
    const char* sequence = tigetstr(named.capability);
    if (HasCapability(sequence)) known.push_back({sequence, named.key});
  }
  known.insert(known.end(), std::begin(kExtraKeys), std::end(kExtraKeys));
  return known;
}

// How long the bytes after an ESC may take to arrive: short, so that Esc
// answers at once.
constexpr int kEscapeDelayMs = 25;
// How long the rest of a sequence or character already begun may take: a
// slow line may split it, and no one types ESC [ by hand that fast.
constexpr int kRestOfKeyDelayMs = 500;

int WaitFor(KeyDecoder::Awaiting awaiting) {
  switch (awaiting) {
    case KeyDecoder::Awaiting::kNothing: return -1;
    case KeyDecoder::Awaiting::kMoreAfterEscape: return kEscapeDelayMs;
    case KeyDecoder::Awaiting::kRestOfKey: return kRestOfKeyDelayMs;
  }
  return -1;
}

// Asks the terminal to make its window 25 rows by 80 columns; many honour it.
constexpr const char* kResizeRequest = "\033[8;25;80t";

// PC colour number (blue is 1, red 4) to curses colour (red is 1, blue 4).
short CursesColour(int pc_colour) {
  static constexpr short kColours[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                        COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  return static_cast<short>(kColours[pc_colour & 7] + (pc_colour & 8));
}

Palette ChoosePalette(bool monochrome) {
  if (monochrome || !has_colors()) return Palette::kMonochrome;
  start_color();
  if (COLORS >= 16 && COLOR_PAIRS > ColourPairCount(Palette::kSixteenColours)) return Palette::kSixteenColours;
  // Terminals with exactly 64 pairs lack the last one, white on white,
  // which only a bright white on grey would use.
  if (COLORS >= 8 && COLOR_PAIRS >= ColourPairCount(Palette::kEightColours)) return Palette::kEightColours;
  return Palette::kMonochrome;
}

void InitPairs(Palette palette) {
  for (int pair = 1; pair <= ColourPairCount(palette) && pair < COLOR_PAIRS; ++pair) {
    PairColours colours = ColoursOfPair(pair, palette);
    init_pair(static_cast<short>(pair), CursesColour(colours.foreground), CursesColour(colours.background));
  }
}

bool CodesetIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// What endwin sends to leave full-screen mode, for the current terminal,
// gathered while it is safe to ask terminfo, so that a signal handler can
// send it with write().
std::string LeaveBytes() {
  std::string bytes;
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    const char* capability = tigetstr(name);
    if (!HasCapability(capability)) continue;
    for (const char* c = capability; *c; ++c) {
      // "$<5>" asks for a delay, not for bytes.
      if (c[0] == '$' && c[1] == '<') {
        if (const char* end = std::strchr(c, '>')) {
          c = end;
          continue;
        }
      }
      bytes.push_back(*c);
    }
  }
  return bytes;
}

// The terminal the signal handlers put back. Process-wide, as signals are.
struct SignalRestore {
  int fd = -1;
  termios shell_mode{};
  bool have_shell_mode = false;
  char leave[512] = {};
  std::size_t leave_length = 0;
};
SignalRestore g_signal_restore;

extern "C" void RestoreAndExit(int signal_number) {
  const SignalRestore& r = g_signal_restore;
  if (r.leave_length > 0) {
    ssize_t ignored = write(r.fd, r.leave, r.leave_length);
    (void)ignored;
  }
  if (r.have_shell_mode) tcsetattr(r.fd, TCSADRAIN, &r.shell_mode);
  _exit(128 + signal_number);
}

extern "C" void NoteResize(int) {}  // only wakes the key wait

}  // namespace

std::vector<std::string> WrapText(const std::string& text, int width) {
  std::vector<std::string> lines;
  if (width < 1) return lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    std::size_t end = std::min(text.find(' ', at), text.size());
    std::string word = text.substr(at, end - at);
    at = end;
    while (word.size() > static_cast<std::size_t>(width)) {  // a word longer than a line is cut
      if (!line.empty()) lines.push_back(line);
      line.clear();
      lines.push_back(word.substr(0, static_cast<std::size_t>(width)));
      word.erase(0, static_cast<std::size_t>(width));
    }
    if (word.empty()) continue;
    if (line.empty()) {
      line = word;
    } else if (line.size() + 1 + word.size() <= static_cast<std::size_t>(width)) {
      line += " " + word;
    } else {
      lines.push_back(line);
      line = word;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Curses writes through a descriptor of its own, a copy of the terminal's.
// During a refresh that descriptor points at a file in memory, whose bytes
// then go through the rendition filter to the terminal; outside a refresh
// (the terminal's modes, the cursor's visibility, the bell, endwin) it is
// the terminal.
class RefreshCapture {
 public:
  explicit RefreshCapture(int terminal_fd)
      : terminal_fd_(terminal_fd),
        curses_fd_(fcntl(terminal_fd, F_DUPFD_CLOEXEC, 3)),
        memory_fd_(memfd_create("qor-refresh", MFD_CLOEXEC)) {
    if (curses_fd_ >= 0) curses_out_ = fdopen(curses_fd_, "w");
  }
  ~RefreshCapture() {
    if (curses_out_) std::fclose(curses_out_);
    else if (curses_fd_ >= 0) close(curses_fd_);
    if (memory_fd_ >= 0) close(memory_fd_);
  }
  RefreshCapture(const RefreshCapture&) = delete;
  RefreshCapture& operator=(const RefreshCapture&) = delete;

  bool Usable() const { return curses_out_ && memory_fd_ >= 0 && !spent_; }
  // What curses is to write on.
  std::FILE* CursesOutput() const { return curses_out_; }

  // The bytes curses sends in `refresh`; nothing when they could not be
  // held back and went to the terminal as they came. When the memory file
  // cannot be emptied for the next refresh, the bytes held are still
  // given, and the capture is no longer usable.
  std::optional<std::string> Capture(const std::function<void()>& refresh) {
    if (dup2(memory_fd_, curses_fd_) < 0) {
      refresh();
      return std::nullopt;
    }
    refresh();  // curses flushes all it has at the end of a refresh
    dup2(terminal_fd_, curses_fd_);
    const off_t size = lseek(memory_fd_, 0, SEEK_CUR);
    std::string bytes(static_cast<std::size_t>(std::max<off_t>(size, 0)), '\0');
    const ssize_t got = pread(memory_fd_, bytes.data(), bytes.size(), 0);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    if (ftruncate(memory_fd_, 0) != 0 || lseek(memory_fd_, 0, SEEK_SET) != 0) spent_ = true;
    return bytes;
  }

 private:
  int terminal_fd_;
  int curses_fd_;
  int memory_fd_;
  std::FILE* curses_out_ = nullptr;
  bool spent_ = false;
};

namespace {

// Whether the terminal takes the ANSI rendition sequences that the filter
// knows, and lets the cursor move with attributes on.
bool TakesAnsiRenditions() {
  const char* reset = tigetstr("sgr0");
  return HasCapability(reset) && reset[0] == '\033' && (reset[1] == '[' || reset[1] == '(') &&
         tigetflag("msgr") == 1;
}

}  // namespace

Console::Console(std::FILE* out, std::FILE* in, const std::string& terminal_type, bool monochrome)
    : out_(out), in_fd_(fileno(in)), out_fd_(fileno(out)), capture_(std::make_unique<RefreshCapture>(out_fd_)) {
  const std::string refusal =
      "Cannot use the terminal type \"" + terminal_type + "\" (TERM): it is unknown or lacks cursor movement";
  screen_ = newterm(terminal_type.c_str(), capture_->Usable() ? capture_->CursesOutput() : out, in);
  if (!screen_) throw Error(refusal);
  Select();
  if (!HasCapability(tigetstr("cup"))) {
    endwin();  // newterm has already changed the terminal's modes
    delscreen(screen_);
    throw Error(refusal);
  }
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // Keys are read and decoded here, byte by byte; keypad mode only puts
  // the terminal's keys into the mode its description names.
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  typeahead(-1);
  decoder_ = std::make_unique<KeyDecoder>(KnownSequences(), CodesetIsUtf8());
  // Only a window too small from the start; one the user shrinks later is
  // the user's choice.
  ask_to_resize_ = !LargeEnough();
  palette_ = ChoosePalette(monochrome);
  InitPairs(palette_);
  utf8_ = CodesetIsUtf8();
  filtered_ = capture_->Usable() && TakesAnsiRenditions();
}

Console::~Console() {
  Restore();
  delscreen(screen_);
}

void Console::Refresh() {
  if (!filtered_) {
    wrefresh(stdscr);
    return;
  }
  std::optional<std::string> drawn = capture_->Capture([] { wrefresh(stdscr); });
  if (drawn) {
    Send(filter_.Pass(*drawn));
  } else {
    filter_.Forget();
  }
  // A capture that can hold back no more: curses writes to the terminal
  // itself from the next refresh on.
  if (!capture_->Usable()) filtered_ = false;
}

void Console::Send(const std::string& bytes) {
  WriteAll(out_fd_, bytes);  // false: the terminal has gone; the next key wait says so
}

void Console::Select() const { set_term(screen_); }

bool Console::LargeEnough() const { return getmaxy(stdscr) >= kRows && getmaxx(stdscr) >= kColumns; }

void Console::ShowEnlargeRequest() {
  if (ask_to_resize_) {
    // Between two refreshes curses has nothing of its own waiting to go.
    std::fputs(kResizeRequest, out_);
    std::fflush(out_);
    ask_to_resize_ = false;
  }
  werase(stdscr);
  std::vector<std::string> lines = WrapText(shown_whole_ ? kEnlargeRequest : kEnlargeRequestOrLeave, getmaxx(stdscr));
  for (int row = 0; row < getmaxy(stdscr) && row < static_cast<int>(lines.size()); ++row)
    mvwaddstr(stdscr, row, 0, lines[static_cast<std::size_t>(row)].c_str());
  if (cursor_visibility_ != 0) curs_set(0);
  cursor_visibility_ = 0;
  shown_valid_ = false;
  Refresh();
}

void Console::DrawCell(CellPosition position, const Cell& cell) {
  CellLook look = LookOf(cell.attribute, palette_);
  wchar_t text[2] = {L' ', L'\0'};
  if (!look.hidden)
    text[0] = utf8_ ? static_cast<wchar_t>(Cp437ToUnicode(cell.character))
                    : static_cast<wchar_t>(static_cast<unsigned char>(Cp437ToAscii(cell.character)));
  attr_t attributes = A_NORMAL;
  if (look.bold) attributes |= A_BOLD;
  if (look.underline) attributes |= A_UNDERLINE;
  if (look.reverse) attributes |= A_REVERSE;
  if (look.blink) attributes |= A_BLINK;
  cchar_t drawn;
  setcchar(&drawn, text, attributes, static_cast<short>(look.pair), nullptr);
  // The bottom right cell reports an error because the cursor cannot move
  // past it; the cell is drawn all the same.
  mvwadd_wch(stdscr, position.row - 1, position.column - 1, &drawn);
}

void Console::PlaceCursor(const CellBuffer& cells) {
  int visibility = cells.cursor_visible ? 1 : 0;
  if (visibility != cursor_visibility_) curs_set(visibility);
  cursor_visibility_ = visibility;
  // The cursor may stand just behind the last column after a text that
  // fills its row.
  int row = std::clamp(cells.cursor_row, 1, kRows);
  int column = std::clamp(cells.cursor_column, 1, kColumns);
  wmove(stdscr, row - 1, column - 1);
}

void Console::Present(const CellBuffer& cells) {
  Select();
  if (&cells != &wanted_) wanted_ = cells;
  have_wanted_ = true;
  if (isendwin()) {
    // Coming back after Restore: the terminal shows something else now.
    clearok(curscr, TRUE);
    shown_valid_ = false;
    cursor_visibility_ = -1;
  }
  if (!LargeEnough()) {
    ShowEnlargeRequest();
    return;
  }
  if (shown_valid_) {
    for (CellPosition position : ChangedCells(shown_, cells)) DrawCell(position, cells.At(position.row, position.column));
  } else {
    for (int row = 1; row <= kRows; ++row)
      for (int column = 1; column <= kColumns; ++column) DrawCell({row, column}, cells.At(row, column));
  }
  shown_ = cells;
  shown_valid_ = true;
  shown_whole_ = true;
  PlaceCursor(cells);
  Refresh();
}

void Console::RedrawAfterResize() {
  clearok(curscr, TRUE);
  shown_valid_ = false;
  if (have_wanted_) {
    Present(wanted_);
  } else if (!LargeEnough()) {
    ShowEnlargeRequest();
  }
}

void Console::Bell() {
  Select();
  beep();
}

void Console::Restore() {
  Select();
  if (isendwin()) return;
  // endwin takes the terminal to be in the rendition curses asked for last.
  if (filtered_) Send(filter_.Settle());
  endwin();
  filter_.Forget();
}

// A new window size arrives with SIGWINCH, which interrupts the key wait.
void Console::FollowResize() {
  winsize size{};
  if (ioctl(out_fd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
  if (size.ws_row == getmaxy(stdscr) && size.ws_col == getmaxx(stdscr)) return;
  resizeterm(size.ws_row, size.ws_col);
  RedrawAfterResize();
}

// One byte from the terminal, or nothing when `timeout_ms` (-1: no limit)
// passes quietly. One byte at a time: what is not read stays in the
// terminal for whoever reads next.
std::optional<std::uint8_t> Console::ReadByte(int timeout_ms) {
  for (;;) {
    pollfd ready{in_fd_, POLLIN, 0};
    int status = poll(&ready, 1, timeout_ms);
    if (status < 0 && errno == EINTR) {
      FollowResize();
      continue;
    }
    if (status == 0) return std::nullopt;
    if (status > 0 && (ready.revents & POLLIN)) {
      std::uint8_t byte = 0;
      ssize_t got = read(in_fd_, &byte, 1);
      if (got == 1) return byte;
      if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    }
    // End of input, a hang-up, an error of the terminal or of the wait.
    throw FatalStop("The terminal has closed: no more keys can be read");
  }
}

// Keys struck while the program could not take them (a print job going
// out): those already in the terminal's queue, those read but not yet
// delivered, and a key sequence half read.
void Console::DiscardTyped() {
  tcflush(in_fd_, TCIFLUSH);
  decoded_.clear();
  (void)decoder_->Quiet();
}

std::optional<KeyStroke> Console::NextDecodedKey() {
  while (!decoded_.empty()) {
    TerminalKey key = decoded_.front();
    decoded_.pop_front();
    std::optional<KeyStroke> stroke = KeyFromCurses(key.function_key, key.value);
    // The user cannot see what a key would do; the notice says so.
    if (!LargeEnough()) {
      if (!shown_whole_ && stroke == KeyStroke{27, false}) throw LeaveRequested{};
      continue;
    }
    if (stroke) return stroke;
  }
  return std::nullopt;
}

KeyStroke Console::WaitKey() {
  Select();
  FollowResize();  // a new size that came while the program was busy
  for (;;) {
    if (std::optional<KeyStroke> stroke = NextDecodedKey()) return *stroke;
    std::optional<std::uint8_t> byte = ReadByte(WaitFor(decoder_->awaiting()));
    std::vector<TerminalKey> keys = byte ? decoder_->Feed(*byte) : decoder_->Quiet();
    decoded_.insert(decoded_.end(), keys.begin(), keys.end());
  }
}

// As WaitKey, but gives up when `wait` has passed and no key is on its way;
// a key sequence already begun is still read to its end. Even a wait of
// nothing reads what the terminal holds: a job that waits on a device looks
// at the keyboard that way between the device's bytes.
std::optional<KeyStroke> Console::KeyWithin(std::chrono::milliseconds wait) {
  using Clock = std::chrono::steady_clock;
  Select();
  FollowResize();
  const Clock::time_point deadline = Clock::now() + wait;
  for (;;) {
    if (std::optional<KeyStroke> stroke = NextDecodedKey()) return stroke;
    const int sequence_wait = WaitFor(decoder_->awaiting());
    const auto left = std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count());
    std::optional<std::uint8_t> byte = ReadByte(sequence_wait >= 0 ? sequence_wait : static_cast<int>(left));
    if (!byte && sequence_wait < 0) return std::nullopt;
    std::vector<TerminalKey> keys = byte ? decoder_->Feed(*byte) : decoder_->Quiet();
    decoded_.insert(decoded_.end(), keys.begin(), keys.end());
  }
}

namespace {

void InstallSignalRestore(int fd, const termios* shell_mode) {
  SignalRestore& r = g_signal_restore;
  r.fd = fd;
  std::string leave = LeaveBytes();
  r.leave_length = std::min(leave.size(), sizeof r.leave);
  std::memcpy(r.leave, leave.data(), r.leave_length);
  r.have_shell_mode = shell_mode != nullptr;
  if (shell_mode) r.shell_mode = *shell_mode;
  struct sigaction action {};
  action.sa_handler = RestoreAndExit;
  sigemptyset(&action.sa_mask);
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Before the console opens, so that curses leaves the new size to us.
void InstallResizeWakeUp() {
  struct sigaction action {};
  action.sa_handler = NoteResize;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, nullptr);
}

}  // namespace

bool EnvironmentAsksForUtf8(const std::function<const char*(const char*)>& environment) {
  std::string locale;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = environment(variable);
    if (value && *value) {
      locale = value;
      break;
    }
  }
  const std::size_t dot = locale.find('.');
  if (dot == std::string::npos) return false;
  std::string codeset;
  for (char c : LowerCase(locale.substr(dot + 1, locale.find('@', dot) - dot - 1)))
    if (c != '-') codeset += c;
  return codeset == "utf8";
}

namespace {

// A locale the machine lacks (LANG=en_US.UTF-8 not generated, common over
// ssh) leaves the C locale, and the terminal would get ASCII boxes though
// it shows UTF-8: the characters then follow the codeset the name asks for.
void TakeTheEnvironmentsLocale() {
  if (std::setlocale(LC_ALL, "")) return;
  if (std::setlocale(LC_CTYPE, "")) return;
  if (EnvironmentAsksForUtf8([](const char* name) { return std::getenv(name); })) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

std::unique_ptr<Console> OpenConsole(const Settings& settings) {
  TakeTheEnvironmentsLocale();
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    throw Error("This program needs a terminal: standard input and output must both be a terminal");
  const char* type = std::getenv("TERM");
  if (!type || !*type) throw Error("TERM is not set: cannot tell what kind of terminal to draw on");
  termios shell_mode{};
  bool have_shell_mode = tcgetattr(STDOUT_FILENO, &shell_mode) == 0;
  InstallResizeWakeUp();
  auto console = std::make_unique<Console>(stdout, stdin, type, settings.monochrome);
  InstallSignalRestore(STDOUT_FILENO, have_shell_mode ? &shell_mode : nullptr);
  return console;
}

}  // namespace qor::platform
