#pragma once
// Drives a real program in a tmux session of 80 x 25, as a user at a
// terminal would: type keys, read the screen, wait for a text.

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace qor::e2e {

class TmuxSession {
 public:
  // Starts `command` in `directory` with the extra environment; PATH is
  // given in full by the caller.
  TmuxSession(const std::string& command, const std::string& directory,
              const std::map<std::string, std::string>& environment);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys in tmux send-keys form: literal text, or names such as "Enter",
  // "Escape", "Up", "Tab", "BSpace", "PPage", "NPage".
  void Type(const std::string& text);
  void Key(const std::string& name);

  // The 25 rows as the terminal shows them.
  std::vector<std::string> Screen() const;
  std::string ScreenText() const;
  // Waits until the screen holds the text; false when the deadline passes.
  bool WaitFor(const std::string& text, std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
  // Waits until the program has ended; its exit status, or -1 on time-out.
  int WaitForExit(std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
  // The process id of the program running in the pane.
  int PanePid() const;

 private:
  std::string Tmux(const std::string& arguments) const;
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

}  // namespace qor::e2e
