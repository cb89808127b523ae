#pragma once
// A console on an 80 x 25 xterm that writes into a file, so that the bytes
// it sends to the terminal can be counted.

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/console.h"

namespace qor::bench {

// The files of a pretend 80 x 25 terminal in a UTF-8 locale: keys from a
// pipe that nobody types on, and the output into a file whose size counts
// the bytes sent.
class CountedTerminalFiles {
 public:
  CountedTerminalFiles() {
    std::setlocale(LC_ALL, "C.UTF-8");
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    in_ = fdopen(fds[0], "r");
    key_writer_ = fds[1];
    out_ = std::tmpfile();
  }
  ~CountedTerminalFiles() {
    close(key_writer_);
    std::fclose(in_);
    std::fclose(out_);
  }
  CountedTerminalFiles(const CountedTerminalFiles&) = delete;
  CountedTerminalFiles& operator=(const CountedTerminalFiles&) = delete;

  std::FILE* in() const { return in_; }
  std::FILE* out() const { return out_; }
  long long BytesSent() const {
    std::fflush(out_);
    struct stat status {};
    fstat(fileno(out_), &status);
    return static_cast<long long>(status.st_size);
  }

 private:
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  int key_writer_ = -1;
};

class CountedConsole {
 public:
  CountedConsole() : console_(std::make_unique<platform::Console>(files_.out(), files_.in(), "xterm-256color", false)) {}
  ~CountedConsole() { console_.reset(); }
  CountedConsole(const CountedConsole&) = delete;
  CountedConsole& operator=(const CountedConsole&) = delete;

  platform::Console& console() { return *console_; }
  long long BytesSent() { return files_.BytesSent(); }

 private:
  CountedTerminalFiles files_;
  std::unique_ptr<platform::Console> console_;
};

}  // namespace qor::bench
