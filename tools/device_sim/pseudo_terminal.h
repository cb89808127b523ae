#pragma once
// The simulator's end of a pseudo-terminal pair: the program under test
// opens the slave as its serial port; the simulator plays the device on
// the master.

#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/serial.h"

namespace qor::device_sim {

// Asked between waits: true once the simulator is to end (SIGTERM, SIGINT).
using StopRequested = std::function<bool()>;

class PseudoTerminal {
 public:
  // Opens a pair in raw mode at 38400 baud, a rate no program asks for, so
  // that the first settings a program makes are seen as a change. Throws
  // Error when the system has no pseudo-terminal to give.
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The slave's device path, for QOR_COMn.
  const std::string& path() const { return path_; }
  // The slave's termios as the program last set it, and as they were made.
  termios SlaveSettings() const;
  const termios& InitialSettings() const { return initial_; }
  // Sends the bytes to the program. False when stopped before all went.
  bool Send(std::string_view bytes, const StopRequested& stop);
  // What the program sent within the wait (empty when nothing came).
  std::string Receive(std::chrono::milliseconds wait);
  // Bytes sent to the program that it has not read yet.
  std::size_t Unread() const;

 private:
  int master_ = -1;
  // Kept open, so that the program's closing the port does not hang up
  // the master.
  int slave_ = -1;
  std::string path_;
  termios initial_{};
};

// How often the simulator looks at the line settings.
inline constexpr std::chrono::milliseconds kSettingsPoll{5};

// The wand: waits until the program opens the port with the wand's line
// settings (or for the delay), sends the transmission, and returns once
// the program has read it all. False when stopped first.
bool PlayWand(PseudoTerminal& terminal, std::string_view transmission, std::optional<std::chrono::milliseconds> delay,
              const StopRequested& stop);

// A receiving device: copies every byte received to `bytes` and writes
// "line: 9600 8N1" to `settings` each time the line settings change, until
// stopped.
void PlayCapture(PseudoTerminal& terminal, std::ostream& bytes, std::ostream& settings, const StopRequested& stop);

// Whether the settings are the wand's, as far as a pseudo-terminal keeps
// them: 1200 baud and 2 stop bits (it always reports 8 data bits and no
// parity; no other device of the station uses 2 stop bits).
bool IsWandLine(const termios& settings);

}  // namespace qor::device_sim
