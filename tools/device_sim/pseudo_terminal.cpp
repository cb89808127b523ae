/*
 * Plays a serial device on the master of a pseudo-terminal while the program under test holds the
 * slave. Both roles learn what the program has done to the line by polling the slave's termios:
 * the wand waits for its own settings before it sends, and the capture logs each change beside the
 * bytes it receives. The master is non-blocking and its waits are short, so the loops keep coming
 * back to ask whether to stop.
 */
#include "tools/device_sim/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "base/errors.h"
#include "platform/serial_termios.h"

namespace qor::device_sim {

namespace {

// Reads errno, so call it straight after the failed system call, before another call can overwrite
// the reason.
[[noreturn]] void Fail(const std::string& what) {
  throw Error("pseudo-terminal " + what + ": " + std::strerror(errno));
}

// The settings that matter to a device: rate and line control.
bool SameLine(const termios& a, const termios& b) {
  constexpr tcflag_t kLineControl = CSIZE | CSTOPB | PARENB | PARODD;
  return cfgetospeed(&a) == cfgetospeed(&b) && (a.c_cflag & kLineControl) == (b.c_cflag & kLineControl);
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
  termios raw{};
  cfmakeraw(&raw);
  // CLOCAL makes the line ignore modem control signals, which a pseudo-terminal does not have;
  // CREAD enables receiving.
  raw.c_cflag |= CLOCAL | CREAD;
  cfsetispeed(&raw, B38400);
  cfsetospeed(&raw, B38400);
  char name[256] = {};
  if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) Fail("cannot be made");
  path_ = name;
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Read back instead of copied from raw, since the kernel may not keep every flag as asked;
  // PlayCapture would take such a difference for a change made by the program.
  initial_ = SlaveSettings();
}

PseudoTerminal::~PseudoTerminal() {
  ::close(master_);
  ::close(slave_);
}

termios PseudoTerminal::SlaveSettings() const {
  termios settings{};
  // The settings belong to the terminal and not to one descriptor, so what the program sets
  // through its own open of the slave shows here.
  if (::tcgetattr(slave_, &settings) != 0) Fail("settings cannot be read");
  return settings;
}

bool PseudoTerminal::Send(std::string_view bytes, const StopRequested& stop) {
  while (!bytes.empty()) {
    if (stop()) return false;
    ssize_t written = ::write(master_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
      Fail("cannot be written");
    } else {
      // The queue is full until the program reads. Waiting at most 50 ms for room lets the loop
      // ask stop() again even if the program never does.
      pollfd watch{master_, POLLOUT, 0};
      ::poll(&watch, 1, 50);
    }
  }
  return true;
}

std::string PseudoTerminal::Receive(std::chrono::milliseconds wait) {
  pollfd watch{master_, POLLIN, 0};
  int ready = ::poll(&watch, 1, static_cast<int>(wait.count()));
  // A timeout and an interrupted poll both give the empty string, so callers cannot tell them
  // apart.
  if (ready <= 0 || !(watch.revents & POLLIN)) return "";
  char buffer[4096];
  ssize_t got = ::read(master_, buffer, sizeof buffer);
  if (got < 0 && errno != EAGAIN && errno != EINTR) Fail("cannot be read");
  return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : "";
}

std::size_t PseudoTerminal::Unread() const {
  int waiting = 0;
  // Asked of the slave, because that is the queue the program reads from.
  if (::ioctl(slave_, TIOCINQ, &waiting) != 0) Fail("queue cannot be read");
  return static_cast<std::size_t>(waiting);
}

bool IsWandLine(const termios& settings) {
  return cfgetospeed(&settings) == B1200 && (settings.c_cflag & CSTOPB);
}

bool PlayWand(PseudoTerminal& terminal, std::string_view transmission, std::optional<std::chrono::milliseconds> delay,
              const StopRequested& stop) {
  const auto start = std::chrono::steady_clock::now();
  auto ready = [&] {
    // With a delay the line settings are not looked at; a delay of 0 sends at once.
    return delay ? std::chrono::steady_clock::now() - start >= *delay : IsWandLine(terminal.SlaveSettings());
  };
  while (!ready()) {
    if (stop()) return false;
    std::this_thread::sleep_for(kSettingsPoll);
  }
  if (!terminal.Send(transmission, stop)) return false;
  // The bytes reach the slave's queue a moment after the write; then wait
  // until the program has taken them, so that ending does not hang up
  // under an unfinished reception.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  while (terminal.Unread() > 0) {
    // Stopping here gives false although all bytes were sent, because the program has not read
    // them.
    if (stop()) return false;
    std::this_thread::sleep_for(kSettingsPoll);
  }
  return true;
}

void PlayCapture(PseudoTerminal& terminal, std::ostream& bytes, std::ostream& settings, const StopRequested& stop) {
  termios last = terminal.InitialSettings();
  while (!stop()) {
    // Settings first: the program sets the line before it writes.
    termios now = terminal.SlaveSettings();
    if (!SameLine(now, last)) {
      settings << "line: " << platform::Describe(platform::LineSettingsOf(now)) << std::endl;
      last = now;
    }
    // This wait is also the loop's pause: without traffic the settings are looked at about every 5
    // ms.
    std::string received = terminal.Receive(kSettingsPoll);
    if (!received.empty()) bytes.write(received.data(), static_cast<std::streamsize>(received.size())).flush();
  }
  // What is still on its way when stopped.
  for (std::string received; !(received = terminal.Receive(std::chrono::milliseconds(0))).empty();)
    bytes.write(received.data(), static_cast<std::streamsize>(received.size())).flush();
}

}  // namespace qor::device_sim
