#include "platform/printer.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qor::platform {

namespace {

constexpr mode_t kSharedFileMode = 0660;
constexpr mode_t kSharedDirectoryMode = 0770;
constexpr long kHighestJobNumber = 99999;  // JOB99999.PRN is still an 8.3 name

std::string Reason(int error) { return std::strerror(error); }

// Writes all of `bytes`; the errno of the failure, or 0.
int WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return put < 0 ? errno : EIO;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

// The number of a job file name "JOBnnnn.PRN" in any case, or -1.
long JobNumber(const std::string& name) {
  if (name.size() < 9 || name.size() > 12) return -1;
  auto upper = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
  std::string folded;
  for (char c : name) folded += upper(c);
  if (folded.compare(0, 3, "JOB") != 0 || folded.compare(folded.size() - 4, 4, ".PRN") != 0) return -1;
  std::string digits = folded.substr(3, folded.size() - 7);
  long number = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

long HighestJobNumber(const std::string& directory) {
  long highest = 0;
  DIR* dir = opendir(directory.c_str());
  if (!dir) return highest;
  while (dirent* entry = readdir(dir)) highest = std::max(highest, JobNumber(entry->d_name));
  closedir(dir);
  return highest;
}

std::string JobFileName(long number) {
  char name[32];  // room for any long, so that no name is ever cut
  std::snprintf(name, sizeof name, "JOB%04ld.PRN", number);
  return name;
}

void PrintToNewJobFile(const std::string& current_directory, std::string_view job) {
  std::string directory = current_directory + "/PRINT";
  if (mkdir(directory.c_str(), kSharedDirectoryMode) != 0 && errno != EEXIST)
    throw Error("Printer directory " + directory + " cannot be made: " + Reason(errno));
  // Another station may take a number at the same moment: O_EXCL makes
  // each file one job's own, and a taken number moves on to the next.
  for (long number = HighestJobNumber(directory) + 1; number <= kHighestJobNumber; ++number) {
    std::string path = directory + "/" + JobFileName(number);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kSharedFileMode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) throw Error("Print file " + path + " cannot be made: " + Reason(errno));
    int error = WriteAll(fd, job);
    if (close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
      unlink(path.c_str());  // a half job would read as a whole one
      throw Error("Print file " + path + " cannot be written: " + Reason(error));
    }
    return;
  }
  throw Error("Printer directory " + directory + " has no free job number left");
}

void AppendToPath(const std::string& path, std::string_view job) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kSharedFileMode);
  if (fd < 0) throw Error("Printer " + path + " cannot be written: " + Reason(errno));
  int error = WriteAll(fd, job);
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) throw Error("Printer " + path + " cannot be written: " + Reason(error));
}

std::string FirstLineOf(int fd) {
  std::string text;
  char buffer[512];
  lseek(fd, 0, SEEK_SET);
  ssize_t got = read(fd, buffer, sizeof buffer);
  if (got > 0) text.assign(buffer, static_cast<std::size_t>(got));
  std::size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  return text;
}

// SIGPIPE would end the program when the command stops reading early;
// the write fails with EPIPE instead while this is in force.
class IgnoredBrokenPipe {
 public:
  IgnoredBrokenPipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &old_);
  }
  ~IgnoredBrokenPipe() { sigaction(SIGPIPE, &old_, nullptr); }

 private:
  struct sigaction old_ {};
};

void PipeToCommand(const std::string& command, std::string_view job) {
  std::string what = "Printer command \"" + command + "\"";
  if (command.empty()) throw Error("Printer setting QOR_PRINTER names no command after \"|\"");
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw Error(what + " cannot be started: " + Reason(errno));
  // The command's complaints are kept for the message; its output must
  // not reach the full-screen terminal.
  FILE* complaints = std::tmpfile();
  pid_t child = fork();
  if (child < 0) {
    int error = errno;
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    if (complaints) std::fclose(complaints);
    throw Error(what + " cannot be started: " + Reason(error));
  }
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(pipe_fds[0], STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(complaints ? fileno(complaints) : null, STDERR_FILENO);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_fds[0]);
  int write_error;
  {
    IgnoredBrokenPipe guard;
    write_error = WriteAll(pipe_fds[1], job);
    close(pipe_fds[1]);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  std::string said = complaints ? FirstLineOf(fileno(complaints)) : "";
  if (complaints) std::fclose(complaints);
  std::string detail = said.empty() ? "" : ": " + said;
  if (WIFSIGNALED(status))
    throw Error(what + " was stopped by signal " + std::to_string(WTERMSIG(status)) + detail);
  int exit_status = WEXITSTATUS(status);
  if (exit_status == 127) throw Error(what + " cannot be run: command not found" + detail);
  if (exit_status != 0) throw Error(what + " failed with exit status " + std::to_string(exit_status) + detail);
  if (write_error != 0) throw Error(what + " did not take the whole job: " + Reason(write_error));
}

}  // namespace

SystemPrinter::SystemPrinter(std::string destination, std::string current_directory)
    : destination_(std::move(destination)), current_directory_(std::move(current_directory)) {}

void SystemPrinter::Deliver(std::string_view job) {
  if (destination_.empty()) return PrintToNewJobFile(current_directory_, job);
  if (destination_[0] == '|') {
    std::size_t start = destination_.find_first_not_of(' ', 1);
    return PipeToCommand(start == std::string::npos ? "" : destination_.substr(start), job);
  }
  AppendToPath(destination_, job);
}

void PrintJob::Append(std::string_view bytes, bool takes_positions) {
  for (char c : bytes) {
    if (c == '\r') column_ = 1;
    else if (takes_positions) ++column_;
  }
  bytes_.append(bytes);
}

PrintJob& PrintJob::Text(std::string_view text) {
  Append(text, true);
  return *this;
}

PrintJob& PrintJob::Column(int column) {
  if (column > column_) Append(std::string(column - column_, ' '), true);
  return *this;
}

PrintJob& PrintJob::EndLine() {
  Append("\r\n", false);
  return *this;
}

PrintJob& PrintJob::FormFeed() {
  Append("\f", false);
  return EndLine();
}

PrintJob& PrintJob::Control(std::string_view bytes) {
  Append(bytes, false);
  return *this;
}

void PrintJob::Finish() { printer_.Deliver(bytes_); }

}  // namespace qor::platform
