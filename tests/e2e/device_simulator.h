#pragma once
// qor-device-sim of build/bin in the background, playing one serial device
// on a pseudo-terminal: the path of that terminal goes into the port's
// setting (QOR_COMn). The simulator is ended when the object goes.

#include <string>
#include <sys/types.h>
#include <vector>

namespace qor::e2e {

class DeviceSimulator {
 public:
  // The simulator's arguments: "wand", "0012", "1234567K" or "capture",
  // "--output", FILE. Throws std::runtime_error when it cannot be started.
  explicit DeviceSimulator(std::vector<std::string> arguments);
  ~DeviceSimulator();
  DeviceSimulator(const DeviceSimulator&) = delete;
  DeviceSimulator& operator=(const DeviceSimulator&) = delete;
  // The device path it printed as its first line.
  const std::string& path() const { return path_; }

 private:
  pid_t pid_ = -1;
  std::string path_;
};

}  // namespace qor::e2e
