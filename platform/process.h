#pragma once
// Handing over to another program, and the one way a program stops.

#include <functional>
#include <string>
#include <vector>

#include "platform/installation_locks.h"
#include "platform/terminal.h"

namespace qor::platform {

class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // Replaces this program by the named one, found on PATH, with the
  // terminal restored first. Returns only in tests; when the program
  // cannot be found it throws FatalStop.
  virtual void Start(const std::string& name) = 0;
};

// What the program holds in its installation passes to the program that
// replaces it, when `use` is given.
class ExecStarter : public ProgramStarter {
 public:
  explicit ExecStarter(Terminal& terminal, InstallationUse* use = nullptr) : terminal_(terminal), use_(use) {}
  void Start(const std::string& name) override;

 private:
  Terminal& terminal_;
  InstallationUse* use_;
};

class FakeStarter : public ProgramStarter {
 public:
  void Start(const std::string& name) override { started.push_back(name); }
  std::vector<std::string> started;
};

// For a tool without a terminal to put back: a hang-up, a request to end
// or an interrupt ends it at once (or when a SaveGuard lets it through)
// with exit status 128 + the signal's number, as a shell reports it.
void ExitOnEndSignals();

// Runs a program's body. A FatalStop or any other failure that reaches
// here restores the terminal, writes the message (and a stop's advice) as
// one line on standard error, control bytes escaped (LineForTerminal), and
// gives exit status 1; otherwise the terminal is restored and the status
// is 0.
int RunGuarded(Terminal& terminal, const std::function<void()>& body);

}  // namespace qor::platform
