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

class CountedConsole {
 public:
  CountedConsole() {
    std::setlocale(LC_ALL, "C.UTF-8");
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    in_ = fdopen(fds[0], "r");
    key_writer_ = fds[1];
    out_ = std::tmpfile();
    console_ = std::make_unique<platform::Console>(out_, in_, "xterm-256color", false);
  }
  ~CountedConsole() {
    console_.reset();
    close(key_writer_);
    std::fclose(in_);
    std::fclose(out_);
  }
  CountedConsole(const CountedConsole&) = delete;
  CountedConsole& operator=(const CountedConsole&) = delete;

  platform::Console& console() { return *console_; }
  long long BytesSent() {
    std::fflush(out_);
    struct stat status {};
    fstat(fileno(out_), &status);
    return static_cast<long long>(status.st_size);
  }

 private:
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  int key_writer_ = -1;
  std::unique_ptr<platform::Console> console_;
};

}  // namespace qor::bench
