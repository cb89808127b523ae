#pragma once
// For tests: a pseudo-terminal pair, the real thing behind a serial port
// or a console. The code under test opens the slave (by its path, as
// QOR_COMn names a port, or as the console's terminal); the test plays the
// device or the user on the master.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace qor::platform {

class PseudoTerminalPair {
 public:
  explicit PseudoTerminalPair(unsigned short rows = kRows, unsigned short columns = kColumns) {
    char name[256] = {};
    winsize size{rows, columns, 0, 0};
    if (openpty(&master_, &slave_, name, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    path_ = name;
  }
  ~PseudoTerminalPair() {
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  PseudoTerminalPair(const PseudoTerminalPair&) = delete;
  PseudoTerminalPair& operator=(const PseudoTerminalPair&) = delete;

  const std::string& path() const { return path_; }
  int master() const { return master_; }
  int slave() const { return slave_; }
  // The device or the user hangs up.
  void CloseMaster() {
    close(master_);
    master_ = -1;
  }
  // The user makes the window another size.
  void Resize(unsigned short rows, unsigned short columns) {
    winsize size{rows, columns, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // Sends the bytes from the device's side; returns once the slave has
  // them to read. False when they did not arrive.
  bool Send(std::string_view bytes) {
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return false;
    pollfd readable{slave_, POLLIN, 0};
    return poll(&readable, 1, 2000) == 1;
  }

  // What the slave's side sent, up to `count` bytes, waiting at most
  // `patience` for each piece.
  std::string Received(std::size_t count, std::chrono::milliseconds patience = std::chrono::seconds(2)) {
    std::string got;
    while (got.size() < count) {
      pollfd readable{master_, POLLIN, 0};
      if (poll(&readable, 1, static_cast<int>(patience.count())) != 1) break;
      char buffer[4096];
      ssize_t n = read(master_, buffer, std::min(sizeof buffer, count - got.size()));
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  // Everything the slave's side sent until it has been quiet for `quiet`.
  std::string ReceivedUntilQuiet(std::chrono::milliseconds quiet) {
    std::string got;
    for (std::string piece; !(piece = Received(4096, quiet)).empty();) got += piece;
    return got;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

// Runs `program` in a child process that runs on the slave of `terminal`
// as a program runs on the user's terminal: its controlling terminal, its
// standard input and output. What it returns comes back.
inline std::string OnItsOwnTerminal(PseudoTerminalPair& terminal, const std::function<std::string()>& program) {
  int results[2];
  if (pipe(results) != 0) return "no pipe";
  const pid_t child = fork();
  if (child < 0) return "no child";
  if (child == 0) {
    setsid();
    ioctl(terminal.slave(), TIOCSCTTY, 0);
    dup2(terminal.slave(), STDIN_FILENO);
    dup2(terminal.slave(), STDOUT_FILENO);
    const std::string said = program();
    (void)!write(results[1], said.data(), said.size());
    _exit(0);
  }
  close(results[1]);
  std::string said;
  char buffer[1024];
  for (ssize_t got; (got = read(results[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(got));
  close(results[0]);
  waitpid(child, nullptr, 0);
  return said;
}

// The console on the slave of a pair, as on a user's terminal, 80 x 25
// unless told otherwise.
class ConsoleOnPseudoTerminal {
 public:
  explicit ConsoleOnPseudoTerminal(unsigned short rows = kRows, unsigned short columns = kColumns,
                                   const char* terminal_type = "xterm-256color")
      : pair_(rows, columns), in_(fdopen(dup(pair_.slave()), "r")), out_(fdopen(dup(pair_.slave()), "w")) {
    console_ = std::make_unique<Console>(out_, in_, terminal_type, false);
  }
  ~ConsoleOnPseudoTerminal() {
    console_.reset();
    std::fclose(in_);
    std::fclose(out_);
  }
  ConsoleOnPseudoTerminal(const ConsoleOnPseudoTerminal&) = delete;
  ConsoleOnPseudoTerminal& operator=(const ConsoleOnPseudoTerminal&) = delete;

  Console& console() { return *console_; }
  PseudoTerminalPair& pair() { return pair_; }
  // The user types; returns once the terminal holds the keys.
  bool Type(std::string_view keys) { return pair_.Send(keys); }

 private:
  PseudoTerminalPair pair_;
  std::FILE* in_;
  std::FILE* out_;
  std::unique_ptr<Console> console_;
};

}  // namespace qor::platform
