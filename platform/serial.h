#pragma once
// The station's serial ports COM1 to COM4: tag printer, cash drawer,
// conveyor controllers and the bar-code wand. Port n is the device named
// by QOR_COMn. A port is opened with its line settings for one job (a test
// page of tags, one conveyor command, one wand transmission) and closed
// when the job drops it.

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"

namespace qor::platform {

// COM1 to COM4. Any number but 2, 3 or 4 selects COM1.
class SerialPortNumber {
 public:
  explicit SerialPortNumber(int number) : number_(number >= 2 && number <= 4 ? number : 1) {}
  int value() const { return number_; }
  bool operator==(const SerialPortNumber&) const = default;
  auto operator<=>(const SerialPortNumber&) const = default;

 private:
  int number_;
};

enum class Parity { kNone, kOdd, kEven };

struct LineSettings {
  int baud = 1200;  // 110, 150, 300, 600, 1200, 2400, 4800 or 9600
  int data_bits = 7;  // 7 or 8
  int stop_bits = 1;  // 1 or 2
  Parity parity = Parity::kNone;
  bool operator==(const LineSettings&) const = default;
};

// The line settings the programs ask for, with their fall-backs: a baud
// rate not in the table is 1200; data bits 8, else 7; stop bits 2, else 1;
// a parity text starting with "O" or "E" (either case) is odd or even,
// anything else none.
LineSettings LineSettingsFor(int baud, std::string_view parity, int data_bits, int stop_bits);

// The wand's fixed settings: 1200 baud, 7 data bits, even parity, 2 stop bits.
inline constexpr LineSettings kWandLine{1200, 7, 2, Parity::kEven};

// How long the request-to-send pulse that opens a cash drawer lasts.
inline constexpr std::chrono::milliseconds kCashDrawerPulse{50};

// How long a write waits for a device that takes no data (a serial line
// held by flow control, a full pseudo-terminal nobody reads) before it
// gives up.
inline constexpr std::chrono::milliseconds kSerialWritePatience{5000};

// One open port. Every failure throws Error naming the port and its device.
class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Sends the bytes as they are.
  virtual void Write(std::string_view bytes) = 0;
  // The next byte received within `wait`, or nothing when none came.
  virtual std::optional<unsigned char> ReadByte(std::chrono::milliseconds wait) = 0;
  // Raises request-to-send for `length`, then lowers it. A device without
  // modem lines (a pseudo-terminal) cannot, and throws Error saying so.
  virtual void PulseRequestToSend(std::chrono::milliseconds length) = 0;
};

class SerialPorts {
 public:
  virtual ~SerialPorts() = default;
  // Opens the port with the line settings and lowers request-to-send and
  // data-terminal-ready where the device has modem lines. Throws Error
  // naming the port and its device when it cannot be opened.
  virtual std::unique_ptr<SerialPort> Open(SerialPortNumber port, const LineSettings& line) = 0;
  // "COM2 (/dev/ttyS1)": how messages name a port.
  virtual std::string Describe(SerialPortNumber port) const = 0;
};

// The ports of this machine: port n is the device path devices[n - 1]
// (QOR_COMn), set up with termios.
class DeviceSerialPorts : public SerialPorts {
 public:
  explicit DeviceSerialPorts(std::array<std::string, 4> devices,
                             std::chrono::milliseconds write_patience = kSerialWritePatience)
      : devices_(std::move(devices)), write_patience_(write_patience) {}
  std::unique_ptr<SerialPort> Open(SerialPortNumber port, const LineSettings& line) override;
  std::string Describe(SerialPortNumber port) const override;

 private:
  std::array<std::string, 4> devices_;
  std::chrono::milliseconds write_patience_;
};

// For tests: ports in memory. Each port keeps what was sent to it, the line
// settings of every opening and the pulses; `incoming` is what the device
// sends, read byte by byte (nothing more arrives once it is used up).
class FakeSerialPorts : public SerialPorts {
 public:
  struct Device {
    std::string sent;
    std::vector<LineSettings> openings;
    std::vector<std::chrono::milliseconds> pulses;
    std::string incoming;
    std::size_t read = 0;  // bytes of `incoming` taken
    bool modem_lines = true;
    std::string refusal;  // when set, opening throws Error with this message
  };

  Device& device(int port) { return devices_[SerialPortNumber(port)]; }
  std::unique_ptr<SerialPort> Open(SerialPortNumber port, const LineSettings& line) override;
  std::string Describe(SerialPortNumber port) const override {
    return "COM" + std::to_string(port.value()) + " (fake)";
  }

 private:
  std::map<SerialPortNumber, Device> devices_;
};

}  // namespace qor::platform
