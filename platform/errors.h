#pragma once
// The two ways a program meets trouble it reports to the user.

#include <stdexcept>
#include <string>

namespace qor::platform {

// Something failed that the current job can report and survive: a file
// that cannot be read or written, a damaged record, a port that will not
// open. The message names the file, record or device at fault.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A condition the program cannot continue from. The message has been shown
// on the screen where the program wants it; the top of the program restores
// the terminal, writes the message on standard error and exits with status 1.
// The advice, when there is one, says there what the user can do about it;
// the screen shows the message alone.
class FatalStop : public std::runtime_error {
 public:
  explicit FatalStop(const std::string& message, std::string advice = "")
      : std::runtime_error(message), advice_(std::move(advice)) {}
  const std::string& Advice() const { return advice_; }

 private:
  std::string advice_;
};

}  // namespace qor::platform
