/*
 * Starts a child process, optionally joined to the test by two pipes, and sees that it is ended
 * and reaped. Ask writes a line and leaves the answer to ReadLine, which keeps surplus bytes in
 * pending_ for the next call. Stop and Kill both go through Running and Reap, and pid_ turns to -1
 * once the child is reaped, so later calls do nothing. The free functions help to run servers:
 * they pick a port, wait until it accepts, and find a program's path.
 */
#include "tests/e2e/child_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace qor::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as "wait for ever". Once the time has
// passed it gives 0, which makes poll look once and return.
int MillisecondsLeft(Clock::time_point until) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, bool talk, const std::string& log_file) {
  int in[2] = {-1, -1}, out[2] = {-1, -1};
  if (talk) signal(SIGPIPE, SIG_IGN);  // a child that died answers nothing; it does not end the test
  // Close-on-exec keeps the pipe ends out of the started program. If it held a copy of the writing
  // end of its own input, it would never see that input end.
  if (talk && (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)) throw std::runtime_error("pipe failed");
  // Everything the child needs is made before the fork: a test may run a
  // thread (a listener), and a forked child must not allocate.
  std::vector<char*> args;
  // The pointers borrow from argv, which outlives the fork. The cast is needed only because execvp
  // takes char* and not const char*.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const char* log_path = log_file.empty() ? "/dev/null" : log_file.c_str();
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // The child dies with the test, even when the test is killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died between the fork and the prctl call, and then no death signal would
    // come. A changed parent id shows that case.
    if (getppid() != parent) _exit(127);
    setpgid(0, 0);  // a Ctrl-C at the test's terminal goes to the test only
    if (talk) {
      // The copies that dup2 makes do not carry the close-on-exec flag, so these two stay open in
      // the program while the originals close.
      dup2(in[0], 0);
      dup2(out[1], 1);
    } else {
      int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      // Appending lets a server that is started again with the same log file keep its earlier
      // lines.
      int log = open(log_path, O_WRONLY | O_CREAT | O_APPEND, 0644);
      dup2(log, 1);
      dup2(log, 2);
    }
    execvp(args[0], args.data());
    // Reached only when the program could not be started. _exit skips the exit handlers and
    // buffers copied from the test process.
    _exit(127);
  }
  if (talk) {
    // The parent gives up the child's ends. While it held out[1] open, read would never report the
    // end of output after the child died.
    close(in[0]);
    close(out[1]);
    to_child_ = in[1];
    from_child_ = out[0];
  }
}

ChildProcess::~ChildProcess() {
  Stop();
  if (to_child_ >= 0) close(to_child_);
  if (from_child_ >= 0) close(from_child_);
}

std::optional<std::string> ChildProcess::Ask(const std::string& line, std::chrono::milliseconds deadline) {
  const std::string sent = line + "\n";
  if (write(to_child_, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size())) return std::nullopt;
  return ReadLine(deadline);
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds deadline) {
  const auto until = Clock::now() + deadline;
  for (;;) {
    // Kept bytes are looked at before the pipe. After reading "one\ntwo\n" the first call returns
    // "one" and the next returns "two" without polling.
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string answer = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return answer;
    }
    pollfd ready = {from_child_, POLLIN, 0};
    if (poll(&ready, 1, MillisecondsLeft(until)) <= 0) return std::nullopt;
    char buffer[4096];
    const ssize_t got = read(from_child_, buffer, sizeof buffer);
    // At the end of output, a last piece without a newline is not returned as a line.
    if (got <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

bool ChildProcess::Running() {
  if (pid_ < 0) return false;
  int status;
  // This call also reaps the child. From then on pid_ is -1, so no signal can go to a process that
  // was given the same number later.
  if (waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
  return pid_ >= 0;
}

void ChildProcess::Reap(std::chrono::milliseconds deadline) {
  const auto until = Clock::now() + deadline;
  while (Running() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void ChildProcess::Stop() {
  if (!Running()) return;
  kill(pid_, SIGTERM);
  Reap(std::chrono::seconds(5));
  Kill();
}

void ChildProcess::Kill() {
  if (!Running()) return;
  kill(pid_, SIGKILL);
  Reap(std::chrono::seconds(5));
}

// Binding with port 0 lets the kernel choose, and getsockname tells which port it chose. The
// socket is closed before the return so that a server can bind the port.
int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = -1;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(s);
  if (port < 0) throw std::runtime_error("no free port on 127.0.0.1");
  return port;
}

bool WaitForPort(int port, std::chrono::milliseconds deadline) {
  const auto until = Clock::now() + deadline;
  // The test comes last, so at least one connection is tried even with a deadline of zero.
  do {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool accepted = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    if (accepted) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (Clock::now() < until);
  return false;
}

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  // The sbin directories are added because servers are often installed there while a user's PATH
  // leaves them out.
  std::istringstream directories(std::string(path ? path : "") + ":/usr/sbin:/sbin");
  for (std::string directory; std::getline(directories, directory, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(directory) / name;
    if (!directory.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

}  // namespace qor::e2e
