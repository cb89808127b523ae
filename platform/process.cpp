#include "platform/process.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "platform/errors.h"

namespace qor::platform {

void ExecStarter::Start(const std::string& name) {
  terminal_.Restore();
  std::fflush(nullptr);
  char* argv[] = {const_cast<char*>(name.c_str()), nullptr};
  execvp(name.c_str(), argv);
  const int reason = errno;
  throw FatalStop("Cannot start " + name + ": " +
                  (reason == ENOENT ? std::string("it is not found on PATH") : std::strerror(reason)));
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
