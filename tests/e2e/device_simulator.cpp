#include "tests/e2e/device_simulator.h"

#include <utility>

#include "tests/e2e/tmux_session.h"

namespace qor::e2e {

namespace {

std::vector<std::string> Command(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), BinDirectory() + "/qor-device-sim");
  return arguments;
}

}  // namespace

DeviceSimulator::DeviceSimulator(std::vector<std::string> arguments)
    : process_(Command(std::move(arguments)), true), path_(process_.ReadLine().value_or("")) {}

}  // namespace qor::e2e
