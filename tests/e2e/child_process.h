#pragma once
// Servers and helpers that an end-to-end test runs beside the programs: a
// child process that dies with the test, optionally talked to one line at
// a time over its standard input and output.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qor::e2e {

class ChildProcess {
 public:
  // Starts `argv` (argv[0] found on PATH). With `talk`, the child's
  // standard input and output are pipes for Ask; otherwise its output goes
  // to `log_file` (or nowhere when empty). The child is killed when the test
  // process dies, so no server outlives its test.
  ChildProcess(const std::vector<std::string>& argv, bool talk, const std::string& log_file = "");
  // Stop(): a server is asked to end and killed when it will not.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Sends one line and waits for one line of answer; nothing when the
  // child ends or stays silent past the deadline.
  std::optional<std::string> Ask(const std::string& line,
                                 std::chrono::milliseconds deadline = std::chrono::seconds(20));
  // Waits for the next line the child writes.
  std::optional<std::string> ReadLine(std::chrono::milliseconds deadline = std::chrono::seconds(20));
  // SIGTERM, then SIGKILL after a grace of a few seconds; reaps the child.
  void Stop();
  // SIGKILL at once, as when the child's host loses power; reaps the child.
  void Kill();
  bool Running();

 private:
  void Reap(std::chrono::milliseconds deadline);
  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  std::string pending_;  // read from the child past the last line answered
};

// A TCP port on 127.0.0.1 that nothing listens on at the moment.
int FreePort();
// Waits until something accepts connections on 127.0.0.1:port.
bool WaitForPort(int port, std::chrono::milliseconds deadline);
// The program's full path when it is installed, else empty.
std::string FindProgram(const std::string& name);

}  // namespace qor::e2e
