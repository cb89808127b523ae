/*
 * Spawns the simulator with its standard output on a pipe, reads the terminal's path from the
 * first line, and ends the process when the object is destroyed.
 */
#include "tests/e2e/device_simulator.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "tests/e2e/tmux_session.h"

extern char** environ;

namespace qor::e2e {

DeviceSimulator::DeviceSimulator(std::vector<std::string> arguments) {
  const std::string program = BinDirectory() + "/qor-device-sim";
  arguments.insert(arguments.begin(), program);
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  // The pointers refer to the strings in "arguments", so the program's name must be inserted
  // before this loop and the vector left alone until the spawn.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    throw std::runtime_error("qor-device-sim cannot be started");
  }
  std::FILE* output = ::fdopen(out[0], "r");
  char line[512] = {};
  // Blocks until the line is there, so the terminal's path is known when the constructor returns.
  // If the simulator ends without printing, path_ stays empty.
  if (std::fgets(line, sizeof line, output)) path_ = line;
  std::fclose(output);
  if (!path_.empty() && path_.back() == '\n') path_.pop_back();
}

DeviceSimulator::~DeviceSimulator() {
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

}  // namespace qor::e2e
