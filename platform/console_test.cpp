/*
 * Drives the console the way a user's terminal would and checks the keys it returns, the bytes it
 * sends and the state it leaves behind. The plain functions (key translation, colour look, changed
 * cells, wrapping, locale choice) are run over tables of cases. Console tests type bytes into a
 * pipe or a pseudo terminal, call WaitKey, KeyWithin or Present, and compare the result with the
 * text expected. Tests of signals fork a child, wait for a marker it writes once it is ready, then
 * signal it and examine its exit status, the terminal modes and any file it wrote. Environment
 * variables and the locale are process-wide, so the fixture that sets them also undoes them.
 */
#include "platform/console.h"

// Must stand before curses.h: without it that header defines macros with common names such as
// move, clear and erase, which would rewrite the same names in the C++ headers included after it.
#define NCURSES_NOMACROS 1
#include <curses.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <string>
#include <thread>

#include "base/errors.h"
#include "platform/process.h"
#include "platform/pseudo_terminal_for_tests.h"
#include "platform/save_guard.h"

namespace qor::platform {
namespace {

// Keys are compared as text so that a failure is readable. An extended key keeps a leading zero,
// which tells it from the character with the same number: Down is "080", while a typed P is "80".
std::string Describe(const std::optional<KeyStroke>& key) {
  return key ? key->CodeText() : "none";
}

// Characters and curses key codes are separate number spaces, so every case says which one its
// value belongs to. A line feed becomes 13 like Enter and 127 becomes 8 like Backspace, while keys
// and characters without a PC counterpart must give nothing instead of a wrong stroke.
TEST(KeyFromCurses, GivesThePcFormOfEachKey) {
  struct Case {
    bool function_key;
    std::uint32_t value;
    std::optional<KeyStroke> expected;
  };
  auto ordinary = [](std::uint8_t code) { return KeyStroke{code, false}; };
  auto extended = [](std::uint8_t code) { return KeyStroke{code, true}; };
  const Case cases[] = {
      {false, 'A', ordinary(65)},          {false, ' ', ordinary(32)},
      {false, '\r', ordinary(13)},         {false, '\n', ordinary(13)},
      {false, '\t', ordinary(9)},          {false, 27, ordinary(27)},
      {false, 8, ordinary(8)},             {false, 127, ordinary(8)},
      {true, KEY_BACKSPACE, ordinary(8)},  {true, KEY_ENTER, ordinary(13)},
      {false, 3, ordinary(3)},             {false, 0, std::nullopt},
      {true, KEY_UP, extended(72)},        {true, KEY_DOWN, extended(80)},
      {true, KEY_LEFT, extended(75)},      {true, KEY_RIGHT, extended(77)},
      {true, KEY_PPAGE, extended(73)},     {true, KEY_NPAGE, extended(81)},
      {true, KEY_HOME, extended(71)},      {true, KEY_END, extended(79)},
      {true, KEY_FIND, extended(71)},      {true, KEY_SELECT, extended(79)},
      {true, KEY_A1, extended(71)},        {true, KEY_C3, extended(81)},
      {true, KEY_IC, extended(82)},        {true, KEY_DC, extended(83)},
      {true, KEY_F(1), extended(59)},      {true, KEY_F(10), extended(68)},
      {true, KEY_F(11), std::nullopt},     {true, KEY_MOUSE, std::nullopt},
      {false, U'é', ordinary(0x82)},       {false, U'£', ordinary(0x9C)},
      {false, U'½', ordinary(0xAB)},       {false, U'€', std::nullopt},
      // Glyphs of the control range must not arrive as BEL or Backspace.
      {false, U'•', std::nullopt},         {false, U'◘', std::nullopt},
      {false, U'⌂', std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyFromCurses(c.function_key, c.value), c.expected)
        << (c.function_key ? "function key " : "character ") << c.value << " gave "
        << Describe(KeyFromCurses(c.function_key, c.value));
  }
}

// The expected pair is background times the number of foregrounds, plus foreground, plus one. So
// 0x70 is 7*16+0+1 = 113 with sixteen colours and 7*8+0+1 = 57 with eight; 0x1F is 1*16+15+1 = 32,
// or 1*8+7+1 = 16 with bold standing for brightness. For the hidden 0x00 the pair is 8, white on
// black, because the blank drawn there needs no foreground of its own.
TEST(LookOf, DrawsTheSystemsColourCodes) {
  struct Case {
    std::uint8_t attribute;
    CellLook sixteen;
    CellLook eight;
    CellLook mono;
  };
  // CellLook{pair, bold, underline, reverse, blink, hidden}
  const Case cases[] = {
      {0x02, {3}, {3}, {}},
      {0x0F, {16}, {8, true}, {0, true}},
      {0x70, {113}, {57}, {0, false, false, true}},
      {0x01, {2}, {2}, {0, false, true}},
      {0x09, {10}, {2, true}, {0, true, true}},
      {0x82, {3, false, false, false, true}, {3, false, false, false, true}, {0, false, false, false, true}},
      {0xF0, {113, false, false, false, true}, {57, false, false, false, true}, {0, false, false, true, true}},
      {0x81, {2, false, false, false, true}, {2, false, false, false, true}, {0, false, true, false, true}},
      {0x8A, {11, false, false, false, true}, {3, true, false, false, true}, {0, true, false, false, true}},
      {0x00, {8, false, false, false, false, true}, {8, false, false, false, false, true}, {0, false, false, false, false, true}},
      {0x07, {8}, {8}, {}},
      {0x1F, {32}, {16, true}, {0, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LookOf(c.attribute, Palette::kSixteenColours), c.sixteen) << "attribute " << int(c.attribute);
    EXPECT_EQ(LookOf(c.attribute, Palette::kEightColours), c.eight) << "attribute " << int(c.attribute);
    EXPECT_EQ(LookOf(c.attribute, Palette::kMonochrome), c.mono) << "attribute " << int(c.attribute);
  }
}

// Goes through all 256 attributes so that a change to the pair numbering is caught even where the
// table above has no case. LookOf and ColoursOfPair have to stay inverse to each other.
TEST(LookOf, EveryColourPairShowsTheAttributesColours) {
  for (Palette palette : {Palette::kSixteenColours, Palette::kEightColours}) {
    int foregrounds = palette == Palette::kSixteenColours ? 16 : 8;
    for (int attribute = 0; attribute < 256; ++attribute) {
      CellLook look = LookOf(static_cast<std::uint8_t>(attribute), palette);
      SCOPED_TRACE("attribute " + std::to_string(attribute) + " with " + std::to_string(foregrounds) + " colours");
      ASSERT_GE(look.pair, 1);
      ASSERT_LE(look.pair, ColourPairCount(palette));
      PairColours colours = ColoursOfPair(look.pair, palette);
      EXPECT_EQ(colours.background, (attribute >> 4) & 7);
      // A hidden cell is drawn as a blank, so its foreground is free, but it must not ask for a
      // pair of equal colours. With eight colours, white on white would be 7*8+7+1 = 64, one past
      // the last number where pairs run from 0 to 63.
      if (look.hidden) {
        EXPECT_NE(colours.foreground, colours.background);
        EXPECT_NE(look.pair, 64) << "white on white is missing where there are only 64 pairs";
      } else {
        // The count is a power of two, so one less is a mask: attribute 0x0A keeps foreground 10
        // with sixteen colours and becomes 2 with eight, where the lost bit has to come back as
        // bold.
        EXPECT_EQ(colours.foreground, attribute & (foregrounds - 1));
      }
      EXPECT_EQ(look.bold, palette == Palette::kEightColours && (attribute & 0x08) != 0);
      EXPECT_EQ(look.blink, (attribute & 0x80) != 0 && !look.hidden);
    }
  }
}

TEST(ChangedCells, ListsEveryChangedCellRowByRow) {
  CellBuffer shown;
  CellBuffer wanted = shown;
  EXPECT_TRUE(ChangedCells(shown, wanted).empty());

  wanted.cursor_row = 7;
  wanted.cursor_visible = false;
  EXPECT_TRUE(ChangedCells(shown, wanted).empty()) << "the cursor is not a cell";

  // The last cell is written first, so the expected order can only come from the position on the
  // screen. Cell (12, 41) is assigned the value it already has and must not be listed: contents
  // are compared, not writes.
  wanted.At(25, 80).character = 'Z';
  wanted.At(1, 1).attribute = 0x70;
  wanted.At(12, 40) = {0xCD, 0x0F};
  wanted.At(12, 41) = shown.At(12, 41);
  EXPECT_EQ(ChangedCells(shown, wanted), (std::vector<CellPosition>{{1, 1}, {12, 40}, {25, 80}}));
}

// A console drawing into a file and reading keys from a pipe, as on a
// terminal of the given type and size.
class PipedConsole {
 public:
  // The locale must be set before the Console is built, because the constructor chooses between
  // UTF-8 glyphs and ASCII from the current one. Neither a pipe nor a file has a window size, so
  // curses takes it from LINES and COLUMNS. The output is a real file so that Sent() can read it
  // back at any offset.
  PipedConsole(const char* locale, const char* type = "xterm-256color", int rows = 25, int columns = 80,
               bool monochrome = false) {
    std::setlocale(LC_ALL, locale);
    setenv("LINES", std::to_string(rows).c_str(), 1);
    setenv("COLUMNS", std::to_string(columns).c_str(), 1);
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    in_ = fdopen(fds[0], "r");
    key_writer_ = fds[1];
    out_ = std::tmpfile();
    console_ = std::make_unique<Console>(out_, in_, type, monochrome);
  }
  // The console goes first because it still uses both streams when it ends. The variables are
  // removed so that later tests on a pseudo terminal get that terminal's own size, and the locale
  // returns to "C".
  ~PipedConsole() {
    console_.reset();
    if (key_writer_ >= 0) close(key_writer_);
    std::fclose(in_);
    std::fclose(out_);
    unsetenv("LINES");
    unsetenv("COLUMNS");
    std::setlocale(LC_ALL, "C");
  }

  Console& console() { return *console_; }

  // The pipe holds the bytes until the console reads them, so a test can type before it waits. A
  // failed assertion here leaves only this helper, not the test that called it.
  void Type(const std::string& bytes) { ASSERT_EQ(write(key_writer_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // This is the only write end, so the reader gets the bytes still in the pipe and then end of
  // file. The -1 keeps the destructor from closing the descriptor a second time.
  void HangUp() {
    close(key_writer_);
    key_writer_ = -1;
  }
  // Ends the console, then reads what is left of the keys typed.
  std::string CloseAndReadTheRest() {
    // The console has to be gone before the rest is read, or it could still take bytes itself. The
    // write end is closed before the loop because read would otherwise block on the empty pipe
    // instead of returning 0.
    console_.reset();
    HangUp();
    std::string rest;
    char byte;
    while (read(fileno(in_), &byte, 1) == 1) rest.push_back(byte);
    return rest;
  }

  // The bytes sent to the terminal since the last call.
  std::string Sent() {
    // The flush moves what stdio still holds into the file, so that fstat sees it. pread leaves
    // the file offset alone, which the console's next write depends on. With 100 bytes in the file
    // and 60 already returned, this call gives the 40 from offset 60 on.
    std::fflush(out_);
    struct stat status {};
    fstat(fileno(out_), &status);
    std::string bytes(static_cast<std::size_t>(status.st_size) - read_, '\0');
    ssize_t got = pread(fileno(out_), bytes.data(), bytes.size(), static_cast<off_t>(read_));
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    read_ += bytes.size();
    return bytes;
  }

 private:
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  int key_writer_ = -1;
  std::size_t read_ = 0;
  std::unique_ptr<Console> console_;
};

// The text is in the PC's character codes, one byte a cell, not UTF-8: "\xC9" is a frame corner.
// Nothing wraps, so the caller must keep the text within the row.
void Put(CellBuffer& cells, int row, int column, const std::string& text, std::uint8_t attribute = 0x02) {
  for (char c : text) cells.At(row, column++) = {static_cast<std::uint8_t>(c), attribute};
}

// The euro sign has no PC code, so the expected list goes straight from 130 (é) to 97 (a). The
// typed literal is split before the a because "\xaca" would be read as a single hexadecimal
// escape.
TEST(Console, ReadsKeySequencesInThePcForm) {
  PipedConsole piped("C.UTF-8");
  // Terminfo sequences, the ones tmux sends for Home and End under
  // xterm-256color, and the other cursor mode; UTF-8 text; then a lone Esc,
  // which is Esc once the escape delay has passed.
  piped.Type("\033OA\033[B\033[1~\033[4~\033OH\033[F\033[5~\033[6~\033[2~\033[3~\033OP\033[21~"
             "\x7f\r\t\xc3\xa9\xe2\x82\xac" "a\033");
  const std::vector<std::string> expected = {"072", "080", "071", "079", "071", "079", "073", "081", "082",
                                             "083", "059", "068", "8",   "13",  "9",   "130", "97",  "27"};
  for (const std::string& code : expected) EXPECT_EQ(piped.console().WaitKey().CodeText(), code);
  piped.HangUp();
  EXPECT_THROW(piped.console().WaitKey(), FatalStop);
}

// A slow line that splits a sequence: the rest comes long after the
// escape delay, and still makes the one key.
TEST(Console, WaitsLongerForTheRestOfASequenceBegun) {
  // After ESC [ 1 the decoder is inside a sequence and awaiting() says kRestOfKey, not
  // kMoreAfterEscape. If the console gave up after the short delay, the late bytes would arrive as
  // the characters 126 and 122 instead of Home and z. The thread uses the fixture by reference and
  // is joined before it is destroyed.
  PipedConsole piped("C.UTF-8");
  piped.Type("\033[1");
  std::thread slow_line([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    piped.Type("~z");
  });
  EXPECT_EQ(piped.console().WaitKey().CodeText(), "071");
  EXPECT_EQ(piped.console().WaitKey().CodeText(), "122");
  slow_line.join();
}

// Every key the terminal sends before it closes, as code texts.
std::string KeysUntilClosed(PipedConsole& piped) {
  // Hang up before calling this, or the last wait never ends. The right side is evaluated in full
  // before the append, so the wait that throws leaves no trailing blank. Only FatalStop ends the
  // loop here; LeaveRequested is not named.
  std::string codes;
  try {
    for (;;) codes += (codes.empty() ? "" : " ") + piped.console().WaitKey().CodeText();
  } catch (const FatalStop&) {
  }
  return codes;
}

// Many cases hold only sequences the terminal does not name, followed by z. The lone 122 proves
// two things at once: no byte of a dropped sequence was typed as text, and decoding starts afresh
// afterwards. The same bytes can differ by type, so the description of each terminal has to be the
// source of the names.
TEST(Console, DecodesTheKeysOfEachTerminal) {
  struct Case {
    const char* type;
    std::string bytes;
    std::string keys;
  };
  const Case cases[] = {
      {"xterm-256color", "\033OA\033[A\033OH\033[H\033OF\033[1~\033[4~\033OP\033[15~\033[21~\033[Z\033OM",
       "072 072 071 071 079 071 079 059 063 068 015 13"},
      {"xterm-256color", "Paste 12.50\r\n", "80 97 115 116 101 32 49 50 46 53 48 13 13"},
      // Ctrl, Shift, Alt + arrows, Home, F-keys; Alt + a letter; keypad 5.
      {"xterm-256color", "\033[1;5B\033[1;2A\033[1;3C\033[1;5H\033[1;2F\033[15;5~\033[1;5P\033x\033\033[A\033OEz",
       "122"},
      {"screen", "\033OA\033[B\033[1~\033[4~\033OP\033[21~\033[5~", "072 080 071 079 059 068 073"},
      {"screen", "\033[1;5B\033[1;5D\033[1;3A\033Ob\033[5;5~\033fz", "122"},
      {"tmux-256color", "\033OB\033[1~\033[4~\033[3~\033[17~", "080 071 079 083 064"},
      {"tmux-256color", "\033[1;5B\033[1;2H\033[4;5~\033[1;6Qz", "122"},
      {"linux", "\033[A\033[1~\033[4~\033[[A\033[[E\033[17~\033[21~\033\t", "072 071 079 059 063 064 068 015"},
      {"linux", "\033[G\033[[Z\033[1;5B\033xz", "122"},
      {"vt100", "\033OA\033[B\033OP\033Ox\033OM", "072 080 059 068 13"},
      {"vt100", "\033Oz\033[1;5A\033qz", "122"},
  };
  for (const Case& c : cases) {
    PipedConsole piped("C.UTF-8", c.type);
    piped.Type(c.bytes);
    piped.HangUp();
    EXPECT_EQ(KeysUntilClosed(piped), c.keys) << c.type;
  }
}

// An ssh connection that drops: the terminal hangs up under a program that
// waits for a key, with its input left non-blocking by someone else.
TEST(Console, AHungUpTerminalEndsTheKeyWait) {
  int master = -1, slave = -1;
  winsize size{25, 80, 0, 0};
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  // The flag belongs to the open terminal, not to the descriptor, so the duplicate the console
  // reads from is non-blocking too. A read can then return at once without data, which the wait
  // must tell apart from a terminal that is gone.
  fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK);
  std::FILE* in = fdopen(dup(slave), "r");
  std::FILE* out = fdopen(slave, "w");
  {
    // The inner block ends the console before the two streams it was given are closed.
    Console console(out, in, "xterm-256color", false);
    close(master);
    alarm(10);  // a wait that spins instead of ending fails here
    EXPECT_THROW(console.WaitKey(), FatalStop);
    alarm(0);
  }
  std::fclose(in);
  std::fclose(out);
}

// A job that waits on a device looks at the keyboard without waiting at
// all between the device's bytes: what was typed meanwhile must be read.
TEST(Console, AZeroWaitReadsTheKeysTheTerminalHolds) {
  // Only Quiet() turns a lone ESC into the Esc key, so even a wait of zero has to settle that
  // question before it returns. Two keys typed together come out of two calls, in order, and the
  // next call finds nothing.
  ConsoleOnPseudoTerminal pty;
  EXPECT_EQ(Describe(pty.console().KeyWithin(std::chrono::milliseconds(0))), "none");
  ASSERT_TRUE(pty.Type("\033"));
  EXPECT_EQ(Describe(pty.console().KeyWithin(std::chrono::milliseconds(0))), "27");
  ASSERT_TRUE(pty.Type("a\033[B"));
  EXPECT_EQ(Describe(pty.console().KeyWithin(std::chrono::milliseconds(0))), "97");
  EXPECT_EQ(Describe(pty.console().KeyWithin(std::chrono::milliseconds(0))), "080");
  EXPECT_EQ(Describe(pty.console().KeyWithin(std::chrono::milliseconds(0))), "none");
}

TEST(Console, ATimedWaitEndsWithTheKeyOrWhenItsTimeIsUp) {
  // The first half checks that the wait does not end early, on a clock that is never set back. In
  // the second half the key arrives after about 50 ms, well inside the five seconds allowed.
  ConsoleOnPseudoTerminal pty;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Describe(pty.console().KeyWithin(std::chrono::milliseconds(80))), "none");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(write(pty.pair().master(), "z", 1), 1);  // read at once by the wait
  });
  EXPECT_EQ(Describe(pty.console().KeyWithin(std::chrono::seconds(5))), "122");
  typist.join();
}

// Keys typed ahead belong to the next program: only what makes up the
// keys returned is read.
TEST(Console, LeavesTheKeysTypedAheadInTheTerminal) {
  // The second wait passes over ESC [ 1 ; 5 B, which has no name, and returns the Down after it.
  // Reading stops at the last byte of that key, so the 6 and the Up sequence are still in the
  // pipe. Reading ahead in blocks would break this.
  PipedConsole piped("C.UTF-8");
  piped.Type("A\033[1;5B\033[B6\033[A");
  EXPECT_EQ(piped.console().WaitKey().CodeText(), "65");
  EXPECT_EQ(piped.console().WaitKey().CodeText(), "080");
  EXPECT_EQ(piped.CloseAndReadTheRest(), "6\033[A");
}

// The row of text at 10 is a witness: it must appear in the first output and in no later one. An
// unchanged buffer must send no bytes at all, not even a cursor movement.
TEST(Console, SendsOnlyWhatChanged) {
  PipedConsole piped("C.UTF-8");
  CellBuffer cells;
  Put(cells, 1, 1, "\xC9\xCD\xCD\xBB Caf\x82 ", 0x70);
  Put(cells, 10, 5, "UNTOUCHED ROW");
  piped.console().Present(cells);
  std::string first = piped.Sent();
  EXPECT_NE(first.find("╔══╗ Café"), std::string::npos);
  EXPECT_NE(first.find("UNTOUCHED ROW"), std::string::npos);

  piped.console().Present(cells);
  EXPECT_EQ(piped.Sent(), "") << "an unchanged screen sends nothing";

  cells.At(20, 30) = {0xB2, 0x0F};
  piped.console().Present(cells);
  std::string change = piped.Sent();
  EXPECT_NE(change.find("▓"), std::string::npos);
  EXPECT_EQ(change.find("UNTOUCHED"), std::string::npos);
  EXPECT_EQ(change.find("Caf"), std::string::npos);
}

// Curses resets the rendition at the end of every refresh and sets it
// again at the next; the terminal gets only the character typed.
TEST(Console, ATypedCharacterSendsTheCharacterAlone) {
  // "Enter Slot # " is 13 characters long, so the cursor starts on the first underscore at column
  // 14. The bar in attribute 0x70 on row 22 gives the screen a second rendition to switch between.
  ConsoleOnPseudoTerminal pty;
  CellBuffer cells;
  Put(cells, 25, 1, "Enter Slot # ____", 0x0F);
  Put(cells, 22, 1, std::string(80, ' '), 0x70);
  cells.cursor_row = 25;
  cells.cursor_column = 14;
  pty.console().Present(cells);
  (void)pty.pair().ReceivedUntilQuiet(std::chrono::milliseconds(50));
  std::string typed;
  for (char c : std::string("4207")) {
    // The character goes into the cell under the cursor and the cursor moves on by one, so the
    // terminal's own cursor already ends up in the right place. Reading the output after each
    // digit keeps the refreshes apart.
    cells.At(25, cells.cursor_column++).character = static_cast<std::uint8_t>(c);
    pty.console().Present(cells);
    typed += pty.pair().ReceivedUntilQuiet(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(typed.substr(typed.size() - 3), "207") << "the first may set the rendition, the others only draw";
  // Four bytes for the digits and at most twelve for setting the rendition once; setting it again
  // for each digit would not fit.
  EXPECT_LE(typed.size(), 4u + 12u) << typed;
}

// What the program leaves behind on the terminal is in the rendition the
// terminal's own programs expect.
TEST(Console, LeavesTheTerminalInTheNormalRendition) {
  PipedConsole piped("C.UTF-8");
  CellBuffer cells;
  Put(cells, 1, 1, "BAR", 0x70);
  piped.console().Present(cells);
  (void)piped.Sent();
  piped.console().Restore();
  const std::string left = piped.Sent();
  // The first sequence resets the rendition to white on black, the second leaves the full-screen
  // mode. If the first is missing, find gives npos, the largest value, so the order check below
  // fails in that case as well.
  const std::size_t settled = left.find("\033[0;37;40m"), leaving = left.find("\033[?1049l");
  ASSERT_NE(leaving, std::string::npos) << left;
  EXPECT_LT(settled, leaving) << left;
}

TEST(Console, DrawsAsciiStandInsWhenTheCodesetIsNotUtf8) {
  PipedConsole piped("C");
  CellBuffer cells;
  Put(cells, 3, 3, "\xC9\xCD\xBB\xB3\xDB\x82!\x01\x01");
  piped.console().Present(cells);
  std::string sent = piped.Sent();
  EXPECT_NE(sent.find("+=+|?" "?!**"), std::string::npos);
  for (unsigned char byte : sent) EXPECT_LT(byte, 0x80);
}

// One row short is enough to withhold the whole screen. The expected text stops after "Esc to"
// because that makes 78 characters and the next word would make 84, past the 80 columns. Sent()
// returns only new bytes, so the last check sees the second Present alone.
TEST(Console, AsksForALargerWindowInsteadOfDrawingACutScreen) {
  PipedConsole piped("C.UTF-8", "xterm-256color", 24, 80);
  CellBuffer cells;
  Put(cells, 5, 1, "FORM TEXT");
  piped.console().Present(cells);
  std::string sent = piped.Sent();
  EXPECT_NE(sent.find("Please enlarge this window to at least 80 columns and 25 rows, or press Esc to"),
            std::string::npos);
  EXPECT_EQ(sent.find("FORM TEXT"), std::string::npos);
  EXPECT_NE(sent.find("\033[8;25;80t"), std::string::npos) << "the terminal is not asked to resize";
  piped.console().Present(cells);
  EXPECT_EQ(piped.Sent().find("\033[8;25;80t"), std::string::npos) << "asked once, not at every screen";
}

// Exactly 25 by 80 counts as large enough. The search is for the start of the resize request, so a
// request for any size would fail.
TEST(Console, AWindowLargeEnoughIsNotAskedToResize) {
  PipedConsole piped("C.UTF-8", "xterm-256color", 25, 80);
  piped.console().Present(CellBuffer{});
  EXPECT_EQ(piped.Sent().find("\033[8;"), std::string::npos);
}

// At 30 columns the first line holds 29 characters, and "at" would make it 32. The text is
// searched line by line since cursor movements may come between the lines.
TEST(Console, TheEnlargeRequestFitsANarrowWindow) {
  PipedConsole piped("C.UTF-8", "xterm-256color", 10, 30);
  piped.console().Present(CellBuffer{});
  std::string sent = piped.Sent();
  for (const char* line : {"Please enlarge this window to", "at least 80 columns and 25", "rows, or press Esc to leave",
                           "the program. Other keys are", "ignored until then."})
    EXPECT_NE(sent.find(line), std::string::npos) << line;
}

// The ESC before the z is the start of Alt + z, not the Esc key. A lone ESC here would throw
// LeaveRequested, because this window has never shown the screen whole.
TEST(Console, KeysTypedWhileTheWindowIsTooSmallAreDropped) {
  PipedConsole piped("C.UTF-8", "xterm-256color", 24, 80);
  piped.console().Present(CellBuffer{});
  piped.Type("34\r\033[B\033z");
  piped.HangUp();
  EXPECT_EQ(KeysUntilClosed(piped), "");
}

// A window that cannot grow (xterm without allowWindowOps, st, kitty) has
// a way out before the program has ever been seen: Esc leaves it.
TEST(Console, EscOnTheNoticeOfAWindowTooSmallFromTheStartLeavesTheProgram) {
  PipedConsole piped("C.UTF-8", "xterm-256color", 24, 80);
  piped.console().Present(CellBuffer{});
  EXPECT_NE(piped.Sent().find("leave the program. Other keys are ignored until then."), std::string::npos);
  piped.Type("4\033[B\033");
  EXPECT_THROW(piped.console().WaitKey(), LeaveRequested);
}

// Once the program has been seen whole, a window made smaller can be made
// larger again, and Esc must not drop what the user has typed.
TEST(Console, EscOnTheNoticeOfAWindowMadeSmallerIsDroppedAsEveryKey) {
  // The first Present at full size is what changes the meaning of Esc: from then on the notice no
  // longer offers it. After the window grows again the next key is z, which shows that the Esc was
  // dropped and not kept for later.
  ConsoleOnPseudoTerminal pty;
  pty.console().Present(CellBuffer{});
  pty.pair().Resize(24, 80);
  ASSERT_TRUE(pty.Type("\033"));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Describe(pty.console().KeyWithin(std::chrono::milliseconds(100))), "none");
  const std::string notice = pty.pair().ReceivedUntilQuiet(std::chrono::milliseconds(100));
  EXPECT_NE(notice.find("Keys typed until"), std::string::npos) << notice;
  EXPECT_EQ(notice.find("Esc"), std::string::npos) << notice;
  pty.pair().Resize(25, 80);
  ASSERT_TRUE(pty.Type("z"));
  EXPECT_EQ(Describe(pty.console().KeyWithin(std::chrono::milliseconds(100))), "122");
}

// A line may be filled exactly: "one two" fits in 7. A word longer than the line is cut, so
// "three" at 3 becomes "thr" and "ee". Runs of blanks count as one break, and blanks at either
// end, an empty text or a width of 0 yield no empty lines.
TEST(WrapText, BreaksBetweenWordsAndCutsOnlyWordsLongerThanALine) {
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"one two three", 80, {"one two three"}},
      {"one two three", 7, {"one two", "three"}},
      {"one two three", 3, {"one", "two", "thr", "ee"}},
      {"  spaced   out  ", 6, {"spaced", "out"}},
      {"abcdefgh ij", 4, {"abcd", "efgh", "ij"}},
      {"", 10, {}},
      {"any", 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapText(c.text, c.width), c.lines) << '"' << c.text << "\" at " << c.width;
}

// The choice follows the number of colours in the terminal's description: 256 gives sixteen
// colours, 8 gives bright as bold, none gives monochrome. The monochrome flag overrides even a
// terminal with 256.
TEST(Console, ChoosesThePaletteTheTerminalCanShow) {
  struct Case {
    const char* type;
    bool monochrome;
    Palette palette;
  };
  const Case cases[] = {
      {"xterm-256color", false, Palette::kSixteenColours},
      {"tmux-256color", false, Palette::kSixteenColours},
      {"screen", false, Palette::kEightColours},
      {"linux", false, Palette::kEightColours},
      {"vt100", false, Palette::kMonochrome},
      {"xterm-256color", true, Palette::kMonochrome},
  };
  for (const Case& c : cases) {
    PipedConsole piped("C.UTF-8", c.type, 25, 80, c.monochrome);
    EXPECT_EQ(piped.console().palette(), c.palette) << c.type << (c.monochrome ? " forced monochrome" : "");
  }
}

// One type has no description, the other has one without cursor movement. A pseudo terminal is
// needed because a pipe has no line modes to compare. Both streams get duplicates, so the slave
// stays open and its modes can be read after the console has failed.
TEST(Console, RefusesTerminalsThatCannotPlaceTheCursorAndLeavesThemAsTheyWere) {
  for (const char* type : {"no-such-terminal", "dumb"}) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios shell{};
    tcgetattr(slave, &shell);
    std::FILE* in = fdopen(dup(slave), "r");
    std::FILE* out = fdopen(dup(slave), "w");
    try {
      Console console(out, in, type, false);
      ADD_FAILURE() << type << " was accepted";
    } catch (const Error& refused) {
      EXPECT_EQ(std::string(refused.what()), std::string("Cannot use the terminal type \"") + type +
                                                 "\" (TERM): it is unknown or lacks cursor movement");
    }
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_EQ(after.c_lflag, shell.c_lflag) << type;
    EXPECT_EQ(after.c_oflag, shell.c_oflag) << type;
    EXPECT_EQ(after.c_iflag, shell.c_iflag) << type;
    std::fclose(in);
    std::fclose(out);
    close(slave);
    close(master);
  }
}

// Reads what the terminal received until `marker` arrives, or gives up
// after ten quiet seconds.
std::string ReadUntil(int master, const std::string& marker) {
  // The search runs over everything received, so a marker split between two reads is still found.
  // The ten seconds start again with every chunk. On giving up it returns what it has, so a caller
  // that depends on the marker must look for it, and bytes after the marker may be included.
  std::string received;
  char buffer[4096];
  while (received.find(marker) == std::string::npos) {
    pollfd readable{master, POLLIN, 0};
    if (poll(&readable, 1, 10000) <= 0) break;
    ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    received.append(buffer, static_cast<std::size_t>(got));
  }
  return received;
}

// The first variable that is set and not empty decides alone: LC_ALL "C" gives false even when
// LANG names UTF-8, while two empty ones pass the choice on to LANG. The codeset is the part after
// the dot, in any case and with or without the hyphen, up to an @.
TEST(EnvironmentAsksForUtf8, TakesTheCodesetOfTheVariableThatDecidesTheCharacters) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  };
  const Case cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", true},  {nullptr, nullptr, "de_DE.utf8@euro", true},
      {nullptr, nullptr, "C.UTF-8", true},      {"", "", "fr_FR.Utf8", true},
      {"C", nullptr, "en_US.UTF-8", false},     {nullptr, "en_US.UTF-8", "C", true},
      {nullptr, "C", "en_US.UTF-8", false},     {nullptr, nullptr, "en_US", false},
      {nullptr, nullptr, "en_US.ISO-8859-1", false}, {nullptr, nullptr, "POSIX", false},
      {nullptr, nullptr, nullptr, false},       {"", "", "", false},
      {nullptr, nullptr, "UTF-8", false},  // a name without a codeset part
  };
  for (const Case& c : cases) {
    auto environment = [&](const char* name) -> const char* {
      if (std::string(name) == "LC_ALL") return c.lc_all;
      if (std::string(name) == "LC_CTYPE") return c.lc_ctype;
      if (std::string(name) == "LANG") return c.lang;
      return nullptr;
    };
    // Keeps an unset variable apart from an empty one in the failure message; a null pointer must
    // not be made into a string.
    auto shown = [](const char* value) { return value ? std::string("\"") + value + "\"" : std::string("unset"); };
    EXPECT_EQ(EnvironmentAsksForUtf8(environment), c.utf8)
        << "LC_ALL " << shown(c.lc_all) << ", LC_CTYPE " << shown(c.lc_ctype) << ", LANG " << shown(c.lang);
  }
}

// What the console on a real terminal sends for a frame corner and the
// mark of a cell that cannot be edited, with only LANG set as given.
std::string DrawnWithLang(const char* lang) {
  // OpenConsole works on the process's own standard input, output, locale and signals, so it runs
  // in a child and leaves the test process as it was. The braces drawn around the two cells let
  // the parent cut them out of the cursor and colour sequences.
  PseudoTerminalPair terminal;
  pid_t child = fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    dup2(terminal.slave(), STDIN_FILENO);
    dup2(terminal.slave(), STDOUT_FILENO);
    setenv("TERM", "xterm", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", lang, 1);
    try {
      auto console = OpenConsole(Settings{});
      CellBuffer cells;
      Put(cells, 1, 1, "{\xC9\x01}");
      console->Present(cells);
      (void)!write(STDOUT_FILENO, "@drawn@", 7);
      // Keeps the console open until the parent's SIGTERM. The _exit below ends the child without
      // running the test framework's own exit code a second time.
      console->WaitKey();
    } catch (...) {
    }
    _exit(0);
  }
  const std::string received = ReadUntil(terminal.master(), "@drawn@");
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  const std::size_t start = received.find('{'), end = received.find('}');
  return start == std::string::npos || end == std::string::npos ? "nothing drawn: " + received
                                                                 : received.substr(start, end - start + 1);
}

// The first and last names are for a locale that does not exist, so only the codeset in the name
// can make the difference between them.
TEST(OpenConsole, ALocaleTheMachineLacksStillDrawsInTheCodesetItNames) {
  EXPECT_EQ(DrawnWithLang("xx_XX.UTF-8"), "{╔☺}");
  EXPECT_EQ(DrawnWithLang("C.UTF-8"), "{╔☺}");
  EXPECT_EQ(DrawnWithLang("C"), "{+*}");
  EXPECT_EQ(DrawnWithLang("xx_XX"), "{+*}");
}

// A program on a real terminal that is told to end: the terminal leaves
// full-screen mode and gets the shell's line mode back.
TEST(OpenConsole, ATerminationSignalPutsTheTerminalBackAsTheShellLeftIt) {
  for (int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    int master = -1, slave = -1;
    winsize size{25, 80, 0, 0};
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    termios shell{};
    ASSERT_EQ(tcgetattr(slave, &shell), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(master);
      dup2(slave, STDIN_FILENO);
      dup2(slave, STDOUT_FILENO);
      setenv("TERM", "xterm", 1);
      try {
        auto console = OpenConsole(Settings{});
        console->Present(CellBuffer{});
        (void)!write(STDOUT_FILENO, "@drawn@", 7);
        // pause returns when a signal has been handled, hence the loop: the child can reach the
        // exit status 99 only through an exception. An expected status of 128 + signal, 143 for
        // SIGTERM or 129 for SIGHUP, therefore comes from the signal handling.
        for (;;) pause();
      } catch (...) {
      }
      _exit(99);
    }
    std::string received = ReadUntil(master, "@drawn@");
    ASSERT_NE(received.find("@drawn@"), std::string::npos) << "the program did not draw";
    termios drawing{};
    tcgetattr(slave, &drawing);
    EXPECT_EQ(drawing.c_lflag & ICANON, 0u) << "the console reads keys one by one";

    kill(child, signal_number);
    received = ReadUntil(master, "\033[?1049l");
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number);
    EXPECT_NE(received.find("\033[?1049l"), std::string::npos) << "full-screen mode was not left";
    termios after{};
    // The parent has kept its own descriptor of the slave open, so the modes can still be read
    // after the child has ended.
    tcgetattr(slave, &after);
    EXPECT_EQ(after.c_lflag, shell.c_lflag);
    EXPECT_EQ(after.c_iflag, shell.c_iflag);
    close(master);
    close(slave);
  }
}

// A hang-up in the middle of a save: the save runs to its end, then the
// terminal is put back and the program exits.
TEST(SaveGuard, AHangUpDuringASaveEndsTheProgramOnlyWhenTheSaveIsDone) {
  int master = -1, slave = -1;
  winsize size{25, 80, 0, 0};
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  termios shell{};
  ASSERT_EQ(tcgetattr(slave, &shell), 0);
  // The child blocks on this pipe in the middle of its save until the parent writes a byte, which
  // lets the parent place the signal between the two halves.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  char saved_path[] = "/tmp/qor-save-guard-XXXXXX";
  int saved = mkstemp(saved_path);
  ASSERT_GE(saved, 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(master);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    setenv("TERM", "xterm", 1);
    try {
      auto console = OpenConsole(Settings{});
      console->Present(CellBuffer{});
      {
        // The signal is held back for as long as this object lives. The program must end as the
        // block is left, so " after" must never reach the file.
        SaveGuard hold_hang_up;
        (void)!write(saved, "first half ", 11);
        (void)!write(STDOUT_FILENO, "@saving@", 8);
        char ignored;
        (void)!read(go[0], &ignored, 1);  // the save takes its time
        (void)!write(saved, "second half", 11);
      }
      (void)!write(saved, " after", 6);
    } catch (...) {
    }
    _exit(99);
  }
  std::string received = ReadUntil(master, "@saving@");
  ASSERT_NE(received.find("@saving@"), std::string::npos) << "the save did not start";
  kill(child, SIGHUP);
  // Gives the signal time to arrive. waitpid with WNOHANG returns 0 while the child is still
  // running, which is what a save held open requires.
  usleep(200 * 1000);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the hang-up cut the save off";
  ASSERT_EQ(write(go[1], "!", 1), 1);
  received = ReadUntil(master, "\033[?1049l");
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
  EXPECT_NE(received.find("\033[?1049l"), std::string::npos) << "full-screen mode was not left";
  termios after{};
  tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, shell.c_lflag);
  char contents[64] = {};
  // The child's writes moved the file offset that both processes share, so the contents are read
  // from position 0 with pread.
  EXPECT_EQ(std::string(contents, static_cast<std::size_t>(pread(saved, contents, sizeof contents, 0))),
            "first half second half");
  close(saved);
  unlink(saved_path);
  close(go[0]);
  close(go[1]);
  close(master);
  close(slave);
}

// A tool (no console: its end signals exit with 128 + the signal) told
// to end or interrupted from its terminal in the middle of a save: the
// save runs to its end first.
TEST(SaveGuard, AToolInterruptedDuringASaveEndsOnlyWhenTheSaveIsDone) {
  for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    // With no terminal to carry a marker, a second pipe tells the parent that the guard is in
    // place. A signal sent before that byte arrives could end the child before the save has begun.
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    char saved_path[] = "/tmp/qor-save-guard-XXXXXX";
    const int saved = mkstemp(saved_path);
    ASSERT_GE(saved, 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ExitOnEndSignals();
      {
        SaveGuard hold;
        (void)!write(saved, "first half ", 11);
        (void)!write(ready[1], "!", 1);
        char ignored;
        (void)!read(go[0], &ignored, 1);  // the save takes its time
        (void)!write(saved, "second half", 11);
      }
      (void)!write(saved, " after", 6);
      _exit(99);
    }
    char started;
    ASSERT_EQ(read(ready[0], &started, 1), 1) << "the save did not start";
    kill(child, signal_number);
    usleep(100 * 1000);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the signal cut the save off";
    ASSERT_EQ(write(go[1], "!", 1), 1);
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number);
    char contents[64] = {};
    EXPECT_EQ(std::string(contents, static_cast<std::size_t>(pread(saved, contents, sizeof contents, 0))),
              "first half second half");
    close(saved);
    unlink(saved_path);
    // Each signal gets its own pipes and file, so all four descriptors are closed before the next
    // round.
    for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
  }
}

}  // namespace
}  // namespace qor::platform
