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
class FatalStop : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace qor::platform
