#include "tests/e2e/tmux_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace qor::e2e {

namespace {

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run: " + command);
  std::array<char, 4096> buffer{};
  std::size_t got;
  while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), got);
  pclose(pipe);
  return output;
}

int Unique() {
  static int counter = 0;
  return getpid() * 100 + ++counter;
}

}  // namespace

TmuxSession::TmuxSession(const std::string& command, const std::string& directory,
                         const std::map<std::string, std::string>& environment) {
  const int id = Unique();
  name_ = "qor" + std::to_string(id);
  socket_ = (std::filesystem::temp_directory_path() / ("qor-e2e-" + std::to_string(id))).string();
  status_file_ = socket_ + ".status";
  std::string exports;
  for (const auto& [key, value] : environment) exports += "export " + key + "=" + Quote(value) + "; ";
  std::string script = exports + "cd " + Quote(directory) + " && " + command + "; echo $? > " + Quote(status_file_) +
                       "; sleep 600";
  Tmux("new-session -d -x 80 -y 25 -s " + name_ + " " + Quote("bash -c " + Quote(script)));
}

TmuxSession::~TmuxSession() {
  Tmux("kill-server");
  std::remove(status_file_.c_str());
}

std::string TmuxSession::Tmux(const std::string& arguments) const {
  return Run("tmux -S " + Quote(socket_) + " -f /dev/null " + arguments + " 2>&1");
}

void TmuxSession::Type(const std::string& text) { Tmux("send-keys -t " + name_ + " -l " + Quote(text)); }

void TmuxSession::Key(const std::string& name) { Tmux("send-keys -t " + name_ + " " + name); }

std::vector<std::string> TmuxSession::Screen() const {
  std::vector<std::string> rows;
  std::istringstream lines(Tmux("capture-pane -p -t " + name_));
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  rows.resize(25);
  return rows;
}

std::string TmuxSession::ScreenText() const {
  std::string text;
  for (const std::string& row : Screen()) text += row + "\n";
  return text;
}

bool TmuxSession::WaitFor(const std::string& text, std::chrono::milliseconds deadline) const {
  auto until = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < until) {
    if (ScreenText().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

int TmuxSession::WaitForExit(std::chrono::milliseconds deadline) const {
  auto until = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < until) {
    std::ifstream status(status_file_);
    int code;
    if (status >> code) return code;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

int TmuxSession::PanePid() const {
  // The pane runs bash, which runs the program as its child.
  std::string shell = Tmux("display-message -p -t " + name_ + " '#{pane_pid}'");
  std::string child = Run("pgrep -P " + std::to_string(std::atoi(shell.c_str())) + " | head -n 1");
  return std::atoi(child.c_str());
}

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qor-e2e-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch directory");
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() { std::filesystem::remove_all(path_); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& content, bool executable) {
  std::ofstream(path, std::ios::binary) << content;
  if (executable) chmod(path.c_str(), 0755);
}

std::string BinDirectory() { return QOR_BIN_DIRECTORY; }

}  // namespace qor::e2e
