#pragma once
// Runs a real program of the installation on a pseudo-terminal of 80 x 25
// that this process makes itself, and types a script of keys into it: each
// step waits until the program has written a text, then types its keys.
// Faster than a terminal multiplexer, so that a test can start a program
// a thousand times.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qor::crash {

// Keys as an xterm sends them.
inline constexpr const char* kEsc = "\x1b";
inline constexpr const char* kEnter = "\r";
inline constexpr const char* kTab = "\t";
inline constexpr const char* kUp = "\x1bOA";
inline constexpr const char* kDown = "\x1bOB";
inline constexpr const char* kRight = "\x1bOC";
inline constexpr const char* kLeft = "\x1bOD";

struct Step {
  // A text the program writes, empty for none. The terminal is sent only
  // the cells that change: the text is the part of a row that is new.
  std::string wait_for;
  std::string keys;      // an Esc alone in a step, or last in it, so that it is not taken for a sequence start
  std::chrono::milliseconds pause{0};  // before the keys, for a step that waits for no text
};

struct PtyRun {
  std::string program;  // a program of build/bin
  std::vector<std::string> arguments;
  std::string directory;
  std::map<std::string, std::string> settings;  // added to the environment
  std::vector<Step> steps;
  // The step whose keys save; -1: the last.
  int save_step = -1;
  // SIGKILL this long after the save step's keys, when set.
  std::optional<std::chrono::microseconds> kill_after_save;
  std::chrono::milliseconds deadline = std::chrono::seconds(10);
  // A user id to run the program as (a user whom file permissions bind,
  // when the tests run as root); -1: as this process.
  int user = -1;
  // Where the program is; empty: build/bin.
  std::string programs = {};
};

struct PtyOutcome {
  bool exited = false;  // ended by itself
  int status = -1;      // its exit status when it did
  int signal = 0;       // the signal that ended it otherwise
  bool timed_out = false;  // a step's text never came, or it never ended: killed by us
  std::string waiting_for;  // the text that never came
  std::chrono::microseconds after_save{0};  // from the save step's keys to its end
  std::string screen_tail;  // the end of what it wrote, escapes dropped, for messages
  std::string all_output;   // all it wrote, escapes dropped
  std::string Describe() const;
};

// The directory of build/bin, and a directory of stand-ins for the
// programs a run hands back to (QMENU, QPICKUP), which end at once.
std::string BinDirectory();
std::string StandInDirectory();

PtyOutcome RunOnPty(const PtyRun& run);

}  // namespace qor::crash
