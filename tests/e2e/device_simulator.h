#pragma once
// qor-device-sim of build/bin in the background, playing one serial device
// on a pseudo-terminal: the path of that terminal goes into the port's
// setting (QOR_COMn). The simulator is ended when the object goes.

#include <string>
#include <vector>

#include "tests/e2e/child_process.h"

namespace qor::e2e {

class DeviceSimulator {
 public:
  // The simulator's arguments: "wand", "0012", "1234567K" or "capture",
  // "--output", FILE. Throws std::runtime_error when it cannot be started;
  // the path is empty when it ends without naming one.
  explicit DeviceSimulator(std::vector<std::string> arguments);
  // The device path it printed as its first line.
  const std::string& path() const { return path_; }

 private:
  ChildProcess process_;
  std::string path_;
};

}  // namespace qor::e2e
