/*
 * Covers the ways a program ends: replaced by another through execvp, stopped by a signal, or
 * returning 0 or 1 from a guarded body. A start that fails throws FatalStop, which RunGuarded,
 * when it surrounds the call, prints as one line on stderr together with the advice. Restore is
 * called on the terminal before the next program starts and before the error text is written.
 */
#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "base/errors.h"

namespace qor::platform {

namespace {
// The folder of the running program: the programs hand over to each other,
// so it is where the one to start lies too.
std::string OwnFolder() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("/path/to/the/programs") : self.parent_path().string();
}
}  // namespace

void ExecStarter::Start(const std::string& name) {
  terminal_.Restore();
  // A successful execvp discards this process's stdio buffers, and text still in them would be
  // lost.
  std::fflush(nullptr);
  char* argv[] = {const_cast<char*>(name.c_str()), nullptr};
  if (use_) use_->PassOn();
  execvp(name.c_str(), argv);
  // Saved at once, since the calls that follow may overwrite errno before the message is built.
  const int reason = errno;
  if (use_) use_->KeepBack();
  throw FatalStop("Cannot start " + name + ": " +
                      (reason == ENOENT ? std::string("it is not found on PATH") : std::strerror(reason)),
                  "the programs' folder must be on PATH, as in PATH=" + OwnFolder() + ":$PATH");
}

namespace {
// SIGTERM, number 15, gives status 143. _exit may be called in a signal handler, exit may not.
void ExitBySignal(int signal) { _exit(128 + signal); }
}  // namespace

void ExitOnEndSignals() {
  struct sigaction action {};
  action.sa_handler = ExitBySignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaction(signal, &action, nullptr);
}

int RunGuarded(Terminal& terminal, const std::function<void()>& body) {
  try {
    body();
    terminal.Restore();
    return 0;
  } catch (const std::exception& failure) {
    terminal.Restore();
    std::string message = failure.what();
    if (const auto* stop = dynamic_cast<const FatalStop*>(&failure); stop && !stop->Advice().empty())
      message += ": " + stop->Advice();
    std::fprintf(stderr, "%s\n", LineForTerminal(message).c_str());
    return 1;
  }
}

}  // namespace qor::platform
