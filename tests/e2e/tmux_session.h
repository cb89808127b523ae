#pragma once
// Drives a real program in a tmux session of 80 x 25, as a user at a
// terminal would: type keys, read the screen, wait for a text.

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace qor::e2e {

struct WindowSize {
  int columns = 80;
  int rows = 25;
};

class TmuxSession {
 public:
  // Starts `command` in `directory` with the extra environment; PATH is
  // given in full by the caller.
  TmuxSession(const std::string& command, const std::string& directory,
              const std::map<std::string, std::string>& environment, WindowSize size = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys in tmux send-keys form: literal text, or names such as "Enter",
  // "Escape", "Up", "Tab", "BSpace", "PPage", "NPage". Throws when tmux
  // refuses to send them.
  void Type(const std::string& text);
  void Key(const std::string& name);

  // The 25 rows as the terminal shows them.
  std::vector<std::string> Screen() const;
  std::string ScreenText() const;
  // The 25 rows with the colours as SGR escapes, the state running on from
  // row to row, and the trailing blanks that have colours of their own.
  std::vector<std::string> ScreenWithColours() const;
  // Where the cursor stands (rows and columns from 1) and whether it shows.
  struct CursorPlace {
    int row = 1;
    int column = 1;
    bool visible = true;
  };
  CursorPlace Cursor() const;
  // Waits until the screen holds the text; false when the deadline passes.
  bool WaitFor(const std::string& text, std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
  // Waits until the program has ended; its exit status, or -1 on time-out.
  int WaitForExit(std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
  // The process id of the program running in the pane.
  int PanePid() const;
  // The user drags the window to a new size.
  void Resize(WindowSize size) const;

 private:
  std::string Tmux(const std::string& arguments) const;
  void Send(const std::string& arguments) const;
  std::string name_;
  std::string socket_;
  std::string status_file_;
};

// A scratch directory removed at the end of the test.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content, bool executable = false);
// build/bin, where the programs of the installation are.
std::string BinDirectory();

// A command run to its end without a terminal: its exit status and what
// it wrote on standard output and standard error.
struct CommandResult {
  int status = -1;
  std::string output;
};
CommandResult RunCommand(const std::string& command);
// The text quoted for the shell.
std::string ShellQuoted(const std::string& text);

// A scratch installation made by the real qor-setup, and a directory of
// stand-in programs ahead of build/bin on the PATH of its sessions: a
// stand-in only notes in the start log that it was started, and ends.
class ScratchInstallation {
 public:
  explicit ScratchInstallation(bool demo = false);
  // The installation directory, and a file in it.
  const std::string& path() const { return installation_; }
  std::string File(const std::string& name) const { return installation_ + "/" + name; }

  // From now on starting `name` starts its stand-in.
  void FakeProgram(const std::string& name);
  // The stand-ins started so far, in order, each as "NAME in DIRECTORY".
  std::vector<std::string> Started() const;

  // A program of build/bin (or a stand-in) in tmux, in the installation
  // directory; the extra settings are added to the environment.
  TmuxSession Start(const std::string& program, const std::map<std::string, std::string>& settings = {},
                    WindowSize size = {}) const;

 private:
  ScratchDirectory scratch_;
  std::string installation_;
  std::string fakes_;
  std::string start_log_;
};

}  // namespace qor::e2e
