/*
 * Runs one program on a pseudo-terminal, types scripted keys at it and reports how it ended and
 * what it wrote. RunOnPty forks; the child goes through StartChild and becomes the program, while
 * the parent alternates between reading output, typing the steps that have become due and checking
 * for the child's end. Texts are looked for in the output with its escape sequences dropped, so
 * colours and cursor moves don't hide them.
 */
#include "tests/crash/pty_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace qor::crash {

namespace {

using Clock = std::chrono::steady_clock;

// What the program wrote, with its escape sequences dropped, so that a
// text it drew in one go shows as that text.
std::string Plain(const std::string& raw) {
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\x1b') {
      text += raw[i];
      continue;
    }
    if (i + 1 < raw.size() && raw[i + 1] == '[') {
      // Skips to the final byte of the sequence: in ESC [ 2 J it stops on the J, and the loop's
      // own increment steps past it.
      i += 2;
      while (i < raw.size() && !(raw[i] >= '@' && raw[i] <= '~')) ++i;
    } else if (i + 1 < raw.size() && (raw[i + 1] == '(' || raw[i + 1] == ')')) {
      i += 2;  // a character set: ESC ( B
    } else {
      ++i;
    }
  }
  return text;
}

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so the rest is offered again from where it stopped.
    ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;  // the program is gone
    done += static_cast<std::size_t>(wrote);
  }
}

// Runs in the forked child and leaves only by execv or _exit, so the parent's exit handlers and
// buffered output aren't run twice. Status 126 means the directory could not be entered, 125 the
// user not taken on, 127 the program not started.
[[noreturn]] void StartChild(const PtyRun& run) {
  if (chdir(run.directory.c_str()) != 0) _exit(126);
  setenv("TERM", "xterm", 1);
  setenv("LANG", "C.UTF-8", 1);
  unsetenv("LC_ALL");
  unsetenv("TMUX");
  // Cleared so that the caller's own environment doesn't reach the program; the run's settings
  // come later and so win.
  for (const char* setting : {"QOR_STATION", "QOR_CURRENT_DRIVE", "QOR_PRINTER", "QOR_MONO", "QOR_TEST_KILL_AT_WRITE"})
    unsetenv(setting);
  setenv("PATH", (StandInDirectory() + ":" + BinDirectory() + ":/usr/bin:/bin").c_str(), 1);
  for (const auto& [name, value] : run.settings) setenv(name.c_str(), value.c_str(), 1);
  // The group goes first: once setuid has given up root, setgid would be refused.
  if (run.user >= 0 && (setgid(static_cast<gid_t>(run.user)) != 0 || setuid(static_cast<uid_t>(run.user)) != 0))
    _exit(125);
  const std::string path = (run.programs.empty() ? BinDirectory() : run.programs) + "/" + run.program;
  std::vector<char*> argv{const_cast<char*>(run.program.c_str())};
  for (const std::string& argument : run.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());
  _exit(127);
}

}  // namespace

std::string BinDirectory() { return QOR_BIN_DIRECTORY; }

std::string StandInDirectory() {
  static const std::string directory = [] {
    char pattern[] = "/tmp/qor-crash-standins-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a directory in /tmp");
    chmod(pattern, 0755);  // for a run as another user
    for (const char* name : {"QMENU", "QPICKUP"}) {
      const std::string path = std::string(pattern) + "/" + name;
      std::ofstream(path) << "#!/bin/sh\nexit 0\n";
      chmod(path.c_str(), 0755);
    }
    return std::string(pattern);
  }();
  return directory;
}

std::string PtyOutcome::Describe() const {
  std::string text;
  // Tested before the signal, since a run that timed out was also killed and would otherwise read
  // as ended by signal 9.
  if (timed_out)
    text = waiting_for.empty() ? "did not end in time" : "never showed \"" + waiting_for + "\"";
  else if (exited)
    text = "exited with status " + std::to_string(status);
  else
    text = "ended by signal " + std::to_string(signal);
  return text + "; its last output: " + screen_tail;
}

PtyOutcome RunOnPty(const PtyRun& run) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid == 0) StartChild(run);

  PtyOutcome outcome;
  const Clock::time_point deadline = Clock::now() + run.deadline;
  std::string raw;
  // An offset into the plain text, not the raw bytes. It stays valid as output grows, because an
  // escape sequence still incomplete adds nothing to the plain text.
  std::size_t seen = 0;  // where the current step's text is looked for
  std::size_t step = 0;
  Clock::time_point save_keys{};
  std::optional<Clock::time_point> kill_at;
  int status = 0;
  bool ended = false;
  auto type_ready_steps = [&] {
    while (step < run.steps.size()) {
      const Step& next = run.steps[step];
      if (next.pause.count() > 0) {
        // Meanwhile the program's output is read, and a program that has
        // ended gets no more keys.
        const Clock::time_point until = Clock::now() + next.pause;
        while (Clock::now() < until) {
          pollfd ready{master, POLLIN, 0};
          if (poll(&ready, 1, 10) > 0) {
            char buffer[4096];
            ssize_t got = read(master, buffer, sizeof buffer);
            if (got > 0) raw.append(buffer, static_cast<std::size_t>(got));
          }
          // This reaps the child, so the end must be recorded here; a later waitpid would no
          // longer find it.
          if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            return;
          }
        }
      }
      if (!next.wait_for.empty()) {
        std::size_t found = Plain(raw).find(next.wait_for, seen);
        // The step is not advanced, so the next call, after more output, tries it again.
        if (found == std::string::npos) return;
        // Moves past the match, so a following step waiting for the same text needs it drawn anew.
        seen = found + next.wait_for.size();
      }
      WriteAll(master, next.keys);
      // A negative save_step stands for the last step: with 5 steps, index 4.
      const std::size_t save_step = run.save_step < 0 ? run.steps.size() - 1 : static_cast<std::size_t>(run.save_step);
      if (step == save_step) {
        save_keys = Clock::now();
        if (run.kill_after_save) kill_at = save_keys + *run.kill_after_save;
      }
      ++step;
      if (step < run.steps.size() && !next.keys.empty() && next.keys.back() == '\x1b') {
        usleep(40000);  // the escape delay: the Esc stands alone
      }
    }
  };
  // Called before any output is awaited, since steps without a text to wait for can be typed at
  // once.
  type_ready_steps();
  while (!ended) {
    const Clock::time_point now = Clock::now();
    if (kill_at && now >= *kill_at) {
      kill(pid, SIGKILL);
      kill_at.reset();
    }
    if (now >= deadline) {
      outcome.timed_out = true;
      if (step < run.steps.size()) outcome.waiting_for = run.steps[step].wait_for;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    int wait_ms = 20;
    // With a kill pending the loop polls without sleeping, so the kill isn't late by up to 20 ms.
    if (kill_at) wait_ms = 0;
    pollfd ready{master, POLLIN, 0};
    int polled = poll(&ready, 1, wait_ms);
    if (polled > 0) {
      char buffer[4096];
      ssize_t got = read(master, buffer, sizeof buffer);
      if (got > 0) raw.append(buffer, static_cast<std::size_t>(got));
      type_ready_steps();
    }
    if (waitpid(pid, &status, WNOHANG) == pid) ended = true;
  }
  if (ended) {
    // Measures from the save step's keys, so it means something only if that step was typed.
    outcome.after_save = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - save_keys);
    if (step < run.steps.size()) outcome.waiting_for = run.steps[step].wait_for;
  }
  // What it wrote just before it ended is still in the terminal.
  for (pollfd ready{master, POLLIN, 0}; poll(&ready, 1, 50) > 0;) {
    char buffer[4096];
    ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    raw.append(buffer, static_cast<std::size_t>(got));
  }
  close(master);
  outcome.exited = WIFEXITED(status);
  outcome.status = outcome.exited ? WEXITSTATUS(status) : -1;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  std::string plain = Plain(raw);
  outcome.screen_tail = plain.size() > 600 ? plain.substr(plain.size() - 600) : plain;
  outcome.all_output = std::move(plain);
  return outcome;
}

}  // namespace qor::crash
