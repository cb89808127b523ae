/*
 * Turns loosely given line values into valid settings, names the machine's ports for messages, and
 * supplies in-memory ports for tests, where Open hands out a FakePort working on the Device record
 * that FakeSerialPorts keeps.
 */
#include "platform/serial.h"

#include "base/text.h"

namespace qor::platform {

LineSettings LineSettingsFor(int baud, std::string_view parity, int data_bits, int stop_bits) {
  static constexpr int kRates[] = {110, 150, 300, 600, 2400, 4800, 9600};
  LineSettings line;
  // 1200 is not in the table because LineSettings starts with it: 2400 is taken over, 1201 leaves
  // 1200.
  for (int rate : kRates)
    if (baud == rate) line.baud = rate;
  line.data_bits = data_bits == 8 ? 8 : 7;
  line.stop_bits = stop_bits == 2 ? 2 : 1;
  const char first = parity.empty() ? ' ' : UpperCase(parity[0]);
  line.parity = first == 'O' ? Parity::kOdd : first == 'E' ? Parity::kEven : Parity::kNone;
  return line;
}

namespace {

class FakePort : public SerialPort {
 public:
  FakePort(FakeSerialPorts::Device& device, std::string name) : device_(device), name_(std::move(name)) {}
  void Write(std::string_view bytes) override { device_.sent += bytes; }
  std::optional<unsigned char> ReadByte(std::chrono::milliseconds) override {
    // The wait is ignored: once the incoming bytes are used up this returns at once.
    if (device_.read >= device_.incoming.size()) return std::nullopt;
    return static_cast<unsigned char>(device_.incoming[device_.read++]);
  }
  void PulseRequestToSend(std::chrono::milliseconds length) override {
    if (!device_.modem_lines) throw Error(name_ + " has no modem lines to open a cash drawer");
    device_.pulses.push_back(length);
  }

 private:
  // Refers into the map of FakeSerialPorts, whose entries stay put when others are added; the port
  // must not outlive it.
  FakeSerialPorts::Device& device_;
  std::string name_;
};

}  // namespace

std::unique_ptr<SerialPort> FakeSerialPorts::Open(SerialPortNumber port, const LineSettings& line) {
  Device& device = devices_[port];
  if (!device.refusal.empty()) throw Error(device.refusal);
  device.openings.push_back(line);
  return std::make_unique<FakePort>(device, Describe(port));
}

std::string DeviceSerialPorts::Describe(SerialPortNumber port) const {
  // A SerialPortNumber is 1 to 4, so the index is 0 to 3.
  return "COM" + std::to_string(port.value()) + " (" + devices_[port.value() - 1] + ")";
}

}  // namespace qor::platform
