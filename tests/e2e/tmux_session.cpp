#include "tests/e2e/tmux_session.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/files.h"
#include "records/hand_over.h"

namespace qor::e2e {

namespace {

std::string Run(const std::string& command) { return RunCommand(command).output; }

// Atomic: the guide's pictures are taken by several threads at once.
int Unique() {
  // Process 1234 gets 123401, then 123402; the ids of two processes stay apart for up to 100
  // sessions each.
  static std::atomic<int> counter = 0;
  return getpid() * 100 + ++counter;
}

// The 25 rows of a capture-pane listing, one a line.
std::vector<std::string> ScreenRows(const std::string& captured) {
  std::vector<std::string> rows;
  std::istringstream lines(captured);
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  // Callers may index rows 0 to 24 whatever tmux printed: a short listing is filled up with empty
  // rows, and a taller window is cut to its first 25.
  rows.resize(25);
  return rows;
}

}  // namespace

TmuxSession::TmuxSession(const std::string& command, const std::string& directory,
                         const std::map<std::string, std::string>& environment, WindowSize size) {
  const int id = Unique();
  name_ = "qor" + std::to_string(id);
  socket_ = (std::filesystem::temp_directory_path() / ("qor-e2e-" + std::to_string(id))).string();
  status_file_ = socket_ + ".status";
  std::string exports;
  for (const auto& [key, value] : environment) exports += "export " + key + "=" + ShellQuoted(value) + "; ";
  // The sleep keeps the pane open after the program has ended, so that its last screen can still
  // be read. When the cd fails, the program is not run and the status of the cd is written
  // instead.
  std::string script = exports + "cd " + ShellQuoted(directory) + " && " + command + "; echo $? > " +
                       ShellQuoted(status_file_) + "; sleep 600";
  // Quoted twice because two shells read it: the one that runs tmux strips the outer quotes, the
  // one that starts the pane's command strips the inner.
  Tmux("new-session -d -x " + std::to_string(size.columns) + " -y " + std::to_string(size.rows) + " -s " + name_ + " " + ShellQuoted("bash -c " + ShellQuoted(script)));
}

TmuxSession::~TmuxSession() {
  // The server has this session alone, as its socket has a unique name, so no other test's program
  // is ended.
  Tmux("kill-server");
  std::remove(status_file_.c_str());
  std::remove(socket_.c_str());
}

std::string TmuxSession::Tmux(const std::string& arguments) const {
  // The empty configuration keeps the user's own tmux settings out of the tests. An error message
  // of tmux comes back as if it were output.
  return Run("tmux -S " + ShellQuoted(socket_) + " -f /dev/null " + arguments + " 2>&1");
}

// A key that tmux refuses must fail the test here, not as a screen that
// never comes.
void TmuxSession::Send(const std::string& arguments) const {
  CommandResult sent = RunCommand("tmux -S " + ShellQuoted(socket_) + " -f /dev/null send-keys -t " + name_ + " " +
                                  arguments);
  if (sent.status != 0) throw std::runtime_error("tmux send-keys " + arguments + ": " + sent.output);
}

// "--": a text that begins with "-" is typed, not taken for an option.
void TmuxSession::Type(const std::string& text) { Send("-l -- " + ShellQuoted(text)); }

// Without -l tmux takes the text as a key name: "Enter" presses the key here, while Type would
// type five letters. The name reaches the shell unquoted.
void TmuxSession::Key(const std::string& name) { Send(name); }

std::vector<std::string> TmuxSession::Screen() const { return ScreenRows(Tmux("capture-pane -p -t " + name_)); }

std::vector<std::string> TmuxSession::ScreenWithColours() const {
  return ScreenRows(Tmux("capture-pane -e -N -p -t " + name_));
}

TmuxSession::CursorPlace TmuxSession::Cursor() const {
  std::istringstream place(Tmux("display-message -p -t " + name_ + " '#{cursor_y} #{cursor_x} #{cursor_flag}'"));
  int y = 0, x = 0, flag = 1;
  place >> y >> x >> flag;
  // tmux counts from 0: "4 12 0" becomes row 5, column 13, hidden. An answer without numbers gives
  // row 1, column 1, visible.
  return {y + 1, x + 1, flag != 0};
}

std::string TmuxSession::ScreenText() const {
  std::string text;
  // Each row ends in a newline, so a text with "\n" in it can be waited for across two rows.
  for (const std::string& row : Screen()) text += row + "\n";
  return text;
}

bool TmuxSession::WaitFor(const std::string& text, std::chrono::milliseconds deadline) const {
  auto until = std::chrono::steady_clock::now() + deadline;
  // The time is checked before each look, so a deadline of zero gives false without reading the
  // screen.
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
    // A file that is missing or still empty gives no number, and the loop tries again. Shell
    // statuses run from 0 to 255, so -1 can only mean time-out.
    if (status >> code) return code;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

int TmuxSession::PanePid() const {
  // The pane runs bash, which runs the program as its child.
  std::string shell = Tmux("display-message -p -t " + name_ + " '#{pane_pid}'");
  // Ask while the program runs: once it has ended, the shell's child is the sleep. Without a child
  // the result is 0, which kill would take for the caller's own process group.
  std::string child = Run("pgrep -P " + std::to_string(std::atoi(shell.c_str())) + " | head -n 1");
  return std::atoi(child.c_str());
}

void TmuxSession::Resize(WindowSize size) const {
  Tmux("resize-window -t " + name_ + " -x " + std::to_string(size.columns) + " -y " + std::to_string(size.rows));
}

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qor-e2e-XXXXXX").string();
  // mkdtemp writes the name it chose over the X's, so it needs a string it may change.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch directory");
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() { std::filesystem::remove_all(path_); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& content, bool executable) {
  // The stream is a temporary: it is closed at the end of this statement, before the chmod.
  std::ofstream(path, std::ios::binary) << content;
  if (executable) chmod(path.c_str(), 0755);
}

std::string BinDirectory() { return QOR_BIN_DIRECTORY; }

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  // A quote closes the quoted text, adds an escaped quote and opens it again: it's becomes
  // 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  // The parentheses make the redirection hold for the whole command, also when it is a list such
  // as "a; b".
  FILE* pipe = popen(("(" + command + ") 2>&1").c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run: " + command);
  std::array<char, 4096> buffer{};
  std::size_t got;
  while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), got);
  // Only after reading to the end: a command with much output would block on a full pipe while
  // pclose waited for it.
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The initialisers use scratch_.path(), so scratch_ must stay declared before the other members.
ScratchInstallation::ScratchInstallation(bool demo)
    : installation_(scratch_.path() + "/shop"), fakes_(scratch_.path() + "/fakes"),
      start_log_(scratch_.path() + "/started.log") {
  std::filesystem::create_directories(fakes_);
  CommandResult setup =
      RunCommand(ShellQuoted(BinDirectory() + "/qor-setup") + (demo ? " --demo " : " ") + ShellQuoted(installation_));
  if (setup.status != 0) throw std::runtime_error("qor-setup failed: " + setup.output);
}

void ScratchInstallation::FakeProgram(const std::string& name) {
  WriteFile(fakes_ + "/" + name,
            "#!/bin/sh\necho \"" + name + " in $PWD\" >> " + ShellQuoted(start_log_) + "\n", true);
}

std::vector<std::string> ScratchInstallation::Started() const {
  std::vector<std::string> started;
  std::istringstream lines(ReadFile(start_log_));
  for (std::string line; std::getline(lines, line);) started.push_back(line);
  return started;
}

void ScratchInstallation::WriteHandOver(int station, int menu, int option) const {
  platform::DiskFileSystem files('C', {{'F', installation_}});
  WriteHandOverFile(files, "F:" + HandOverFileName(StationNumber{station}), {menu, option});
}

TmuxSession ScratchInstallation::Start(const std::string& program,
                                       const std::map<std::string, std::string>& settings, WindowSize size) const {
  std::map<std::string, std::string> environment = settings;
  environment.emplace("PATH", fakes_ + ":" + BinDirectory() + ":/usr/bin:/bin");
  environment.emplace("TERM", "xterm-256color");
  return TmuxSession(ShellQuoted(program), installation_, environment, size);
}

}  // namespace qor::e2e
