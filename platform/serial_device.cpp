// The serial ports of this machine, through termios.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>

#include "platform/own_terminal.h"
#include "platform/regular_files.h"
#include "platform/serial.h"
#include "platform/serial_termios.h"

namespace qor::platform {

namespace {

struct Rate {
  int baud;
  speed_t speed;
};
// Read in both directions: SpeedFor looks up the constant for a baud, LineSettingsOf the baud for
// a constant.
constexpr Rate kRates[] = {{110, B110},   {150, B150},   {300, B300},   {600, B600},
                           {1200, B1200}, {2400, B2400}, {4800, B4800}, {9600, B9600}};

speed_t SpeedFor(int baud) {
  for (const Rate& rate : kRates)
    if (rate.baud == baud) return rate.speed;
  return B1200;
}

std::string SystemError(int error) { return std::strerror(error); }

// "5 seconds", "100 ms".
std::string Duration(std::chrono::milliseconds wait) {
  // 5000 ms gives "5 seconds"; 1500 is not a whole number of seconds and gives "1500 ms".
  if (wait.count() % 1000 == 0) return std::to_string(wait.count() / 1000) + " seconds";
  return std::to_string(wait.count()) + " ms";
}

// A device without modem-control lines (a pseudo-terminal) refuses the
// modem ioctls with one of these.
bool NoModemLines(int error) { return error == ENOTTY || error == EINVAL; }

// A device that keeps line settings of its own (a pseudo-terminal keeps
// 8N1 whatever it is asked) takes the rest; when that leaves nothing to
// change, as at a second opening with 7 data bits, tcsetattr reports
// EINVAL. The device is used as it is when what it holds, read back, is
// the raw line asked for, as a device without modem lines is.
bool HoldsTheRawLine(int fd, const termios& asked, int error) {
  if (error != EINVAL) return false;
  termios held{};
  if (::tcgetattr(fd, &held) != 0) return false;
  return held.c_iflag == asked.c_iflag && held.c_oflag == asked.c_oflag && held.c_lflag == asked.c_lflag &&
         held.c_cc[VMIN] == asked.c_cc[VMIN] && held.c_cc[VTIME] == asked.c_cc[VTIME];
}

// Owns the descriptor, which is non-blocking: Write and ReadByte do their waiting in poll. Copying
// is ruled out because two owners would close the same descriptor twice.
class DevicePort : public SerialPort {
 public:
  DevicePort(int fd, std::string name, std::chrono::milliseconds write_patience)
      : fd_(fd), name_(std::move(name)), write_patience_(write_patience) {}
  ~DevicePort() override { ::close(fd_); }
  DevicePort(const DevicePort&) = delete;
  DevicePort& operator=(const DevicePort&) = delete;

  // Writes first and waits only when the line takes nothing. The patience starts anew at each
  // wait, so a long job may take longer than it in total as long as the device keeps taking data.
  void Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(written));
        continue;
      }
      if (written < 0 && errno == EINTR) continue;
      if (written < 0 && errno != EAGAIN) throw Error(name_ + " cannot be written: " + SystemError(errno));
      // The complaint makes a timeout throw, so returning at all means the write can be tried
      // again.
      WaitUntilReady(POLLOUT, write_patience_, "takes no data");
    }
  }

  std::optional<unsigned char> ReadByte(std::chrono::milliseconds wait) override {
    // The empty complaint turns a timeout into a plain "no byte" instead of an Error.
    if (!WaitUntilReady(POLLIN, wait, "")) return std::nullopt;
    unsigned char byte = 0;
    ssize_t got = ::read(fd_, &byte, 1);
    if (got == 1) return byte;
    // Readiness can be gone by the time of the read; that counts as no byte, even if part of the
    // wait is left.
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return std::nullopt;
    // An empty line would have given EAGAIN, so a read of zero bytes means the other end is gone.
    if (got == 0 || errno == EIO) throw Error(name_ + " has hung up");
    throw Error(name_ + " cannot be read: " + SystemError(errno));
  }

  void PulseRequestToSend(std::chrono::milliseconds length) override {
    // TIOCMBIS and TIOCMBIC take a mask and touch only the bits in it, so data-terminal-ready
    // keeps its state during the pulse.
    int rts = TIOCM_RTS;
    if (::ioctl(fd_, TIOCMBIS, &rts) != 0) {
      if (NoModemLines(errno)) throw Error(name_ + " has no modem lines to open a cash drawer");
      throw Error(name_ + " cannot raise request-to-send: " + SystemError(errno));
    }
    // The caller is held up for the whole pulse.
    std::this_thread::sleep_for(length);
    if (::ioctl(fd_, TIOCMBIC, &rts) != 0)
      throw Error(name_ + " cannot lower request-to-send: " + SystemError(errno));
  }

 private:
  // Waits for the device to become readable or writable. False when the
  // wait passes; with a complaint, the wait passing is an Error saying so.
  bool WaitUntilReady(short event, std::chrono::milliseconds wait, const std::string& complaint) {
    pollfd watch{fd_, event, 0};
    // Fixed once, before the loop, so that signals interrupting poll cannot stretch the wait.
    auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // A negative timeout would make poll wait forever, so a deadline already passed becomes 0, a
      // last look without waiting.
      int ready = ::poll(&watch, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
      if (ready > 0) {
        if (watch.revents & POLLNVAL) throw Error(name_ + " is not open");
        // A hang-up with data still waiting lets the data be read first.
        if ((watch.revents & (POLLHUP | POLLERR)) && !(watch.revents & event)) throw Error(name_ + " has hung up");
        return true;
      }
      if (ready < 0 && errno != EINTR) throw Error(name_ + " cannot be waited for: " + SystemError(errno));
      if (ready == 0) {
        if (complaint.empty()) return false;
        throw Error(name_ + " " + complaint + " for " + Duration(wait));
      }
    }
  }

  int fd_;
  std::string name_;
  std::chrono::milliseconds write_patience_;
};

}  // namespace

termios TermiosFor(const LineSettings& line) {
  // Starts from all flags clear, which is what makes the line raw; the lines below add only what
  // is wanted.
  termios settings{};
  settings.c_cflag = CLOCAL | CREAD | (line.data_bits == 8 ? CS8 : CS7);
  if (line.stop_bits == 2) settings.c_cflag |= CSTOPB;
  if (line.parity != Parity::kNone) settings.c_cflag |= PARENB;
  // PARODD only selects the kind of parity; PARENB above switches it on.
  if (line.parity == Parity::kOdd) settings.c_cflag |= PARODD;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, SpeedFor(line.baud));
  cfsetospeed(&settings, SpeedFor(line.baud));
  return settings;
}

LineSettings LineSettingsOf(const termios& settings) {
  LineSettings line;
  // Stays 0 unless the table holds the rate. The default of 1200 would hide an unknown one.
  line.baud = 0;
  for (const Rate& rate : kRates)
    if (rate.speed == cfgetospeed(&settings)) line.baud = rate.baud;
  // The size is a field of several bits, so it is masked out and compared whole rather than tested
  // as a flag.
  line.data_bits = (settings.c_cflag & CSIZE) == CS8 ? 8 : 7;
  line.stop_bits = settings.c_cflag & CSTOPB ? 2 : 1;
  line.parity = !(settings.c_cflag & PARENB) ? Parity::kNone
                : settings.c_cflag & PARODD  ? Parity::kOdd
                                             : Parity::kEven;
  return line;
}

std::string Describe(const LineSettings& line) {
  // The wand's line, for example, comes out as "1200 7E2".
  const char parity = line.parity == Parity::kOdd ? 'O' : line.parity == Parity::kEven ? 'E' : 'N';
  return std::to_string(line.baud) + " " + std::to_string(line.data_bits) + parity + std::to_string(line.stop_bits);
}

std::unique_ptr<SerialPort> DeviceSerialPorts::Open(SerialPortNumber port, const LineSettings& line) {
  const std::string name = Describe(port);
  const std::string& path = devices_[port.value() - 1];
  auto refuse = [&](const std::string& why) { return Error(name + " cannot be opened: " + why); };
  if (path.empty()) throw refuse("no device is set (QOR_COM" + std::to_string(port.value()) + ")");
  // Non-blocking, so that neither a missing carrier nor a FIFO in the
  // device's place can hang the open.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw refuse(SystemError(errno));
  auto port_device = std::make_unique<DevicePort>(fd, name, write_patience_);  // closes fd on every way out
  struct stat status {};
  if (::fstat(fd, &status) != 0) throw refuse(SystemError(errno));
  if (!S_ISCHR(status.st_mode)) {
    const char* kind = S_ISREG(status.st_mode) ? "a regular file" : KindOf(status.st_mode);
    throw refuse(std::string("it is ") + kind + ", not a serial device");
  }
  if (!::isatty(fd)) throw refuse("it is not a serial device");
  if (IsThisStationsTerminal(fd)) throw refuse("it is this station's own terminal");
  // What arrived before this opening belongs to nobody. Only the input:
  // on a pseudo-terminal an output flush would discard what the last
  // opening sent and the other end has not read yet.
  ::tcflush(fd, TCIFLUSH);
  const termios settings = TermiosFor(line);
  if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
    const int error = errno;
    if (!HoldsTheRawLine(fd, settings, error)) throw refuse(SystemError(error));
  }
  int lines = TIOCM_RTS | TIOCM_DTR;
  if (::ioctl(fd, TIOCMBIC, &lines) != 0 && !NoModemLines(errno))
    throw refuse("its modem lines cannot be lowered: " + SystemError(errno));
  return port_device;
}

}  // namespace qor::platform
