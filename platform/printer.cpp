#include "platform/printer.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "platform/file_writes.h"
#include "platform/files.h"
#include "platform/own_terminal.h"
#include "platform/regular_files.h"

namespace qor::platform {

namespace {

constexpr mode_t kSharedFileMode = 0660;
constexpr long kHighestJobNumber = 99999;  // JOB99999.PRN is still an 8.3 name

std::string Reason(int error) { return std::strerror(error); }

// The number of a job file name "JOBnnnn.PRN" in any case, or -1.
long JobNumber(const std::string& name) {
  if (name.size() < 9 || name.size() > 12) return -1;
  const std::string folded = UpperCase(name);
  if (folded.compare(0, 3, "JOB") != 0 || folded.compare(folded.size() - 4, 4, ".PRN") != 0) return -1;
  std::string digits = folded.substr(3, folded.size() - 7);
  long number = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

long HighestJobNumber(int directory) {
  long highest = 0;
  int listed = dup(directory);
  DIR* dir = listed < 0 ? nullptr : fdopendir(listed);
  if (!dir) {
    if (listed >= 0) close(listed);
    return highest;
  }
  while (dirent* entry = readdir(dir)) highest = std::max(highest, JobNumber(entry->d_name));
  closedir(dir);
  return highest;
}

// The job folder itself, never what a link in its place points to: the
// jobs of the shop must not be written wherever a planted name leads.
int OpenJobDirectory(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) return fd;
  const int error = errno;
  struct stat info {};
  if (lstat(directory.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
    throw Error("Printer directory " + directory + " is " + (S_ISREG(info.st_mode) ? "a file" : KindOf(info.st_mode)) +
                ", not a directory; no job is written there");
  throw Error("Printer directory " + directory + " cannot be opened: " + Reason(error));
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string JobFileName(long number) {
  char name[32];  // room for any long, so that no name is ever cut
  std::snprintf(name, sizeof name, "JOB%04ld.PRN", number);
  return name;
}

// The job's file under the current drive, "PRINT/JOB0007.PRN".
std::string PrintToNewJobFile(const std::string& current_directory, std::string_view job) {
  const std::string folder = "PRINT";
  std::string directory = current_directory + "/" + folder;
  if (!MakeSharedDirectory(directory) && errno != EEXIST)
    throw Error("Printer directory " + directory + " cannot be made: " + Reason(errno));
  const Descriptor folder_fd(OpenJobDirectory(directory));
  // Another station may take a number at the same moment: O_EXCL makes
  // each file one job's own, and a taken number moves on to the next.
  for (long number = HighestJobNumber(folder_fd.get()) + 1; number <= kHighestJobNumber; ++number) {
    const std::string name = JobFileName(number);
    const std::string path = directory + "/" + name;
    int fd = openat(folder_fd.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    kSharedFileMode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) throw Error("Print file " + path + " cannot be made: " + Reason(errno));
    int error = WriteAll(fd, job) ? 0 : errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
      unlinkat(folder_fd.get(), name.c_str(), 0);  // a half job would read as a whole one
      throw Error("Print file " + path + " cannot be written: " + Reason(error));
    }
    return folder + "/" + JobFileName(number);
  }
  throw Error("Printer directory " + directory + " has no free job number left");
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

std::string Duration(std::chrono::milliseconds wait) {
  if (wait.count() % 1000 == 0) {
    long seconds = static_cast<long>(wait.count() / 1000);
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
  }
  return std::to_string(wait.count()) + " ms";
}

std::string SentSoFar(std::size_t done, std::size_t size) {
  return std::to_string(done) + " of " + std::to_string(size) + " bytes sent, the job is given up";
}

// Waits at most `patience` for fd to take more bytes; false when it did not.
bool WaitToWrite(int fd, std::chrono::milliseconds patience) {
  pollfd watched{fd, POLLOUT, 0};
  int ready;
  while ((ready = poll(&watched, 1, static_cast<int>(patience.count()))) < 0 && errno == EINTR) {
  }
  return ready > 0;
}

// A device path or FIFO is opened without blocking: a FIFO that nobody
// reads refuses at once, and a device that stops taking bytes (a printer
// offline, out of paper) is given up after the patience instead of holding
// the program.
void AppendToPath(const std::string& path, std::string_view job, std::chrono::milliseconds patience) {
  const std::string what = "Printer " + path;
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, kSharedFileMode);
  if (fd < 0 && errno == ENXIO) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode))
      throw Error(what + " cannot be written: nothing reads it");
  }
  if (fd < 0) throw Error(what + " cannot be written: " + Reason(errno));
  if (IsThisStationsTerminal(fd)) {
    close(fd);
    throw Error(what + " is this station's own terminal; no job is sent there");
  }
  int error = 0;
  std::size_t done = 0;
  {
    IgnoredBrokenPipe guard;  // a FIFO whose reader goes away
    while (done < job.size() && error == 0) {
      ssize_t put = write(fd, job.data() + done, job.size() - done);
      if (put > 0) done += static_cast<std::size_t>(put);
      else if (put < 0 && errno == EINTR) continue;
      else if (put < 0 && errno == EAGAIN) error = WaitToWrite(fd, patience) ? 0 : ETIMEDOUT;
      else error = put < 0 ? errno : EIO;
    }
  }
  if (error == ETIMEDOUT && isatty(fd)) tcflush(fd, TCOFLUSH);  // or closing waits for it to drain
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == ETIMEDOUT)
    throw Error(what + " took nothing for " + Duration(patience) + ": " + SentSoFar(done, job.size()));
  if (error != 0) throw Error(what + " cannot be written: " + Reason(error));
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

// The exit status alone does not tell whether a command read the job: a
// job smaller than the pipe buffer (64 KiB) lands in the pipe whether the
// command reads it or not, and `true` exits 0 at once. So this side keeps
// a read end of the pipe open beside the command's standard input. Writing
// then never fails with EPIPE; instead the command's exit is watched
// through a pidfd while the job goes in, and once the command has exited
// the bytes still in the pipe (FIONREAD on the kept read end) are the ones
// it never read. The job is printed only when every byte went into the
// pipe, none is left there, and the command exited with status 0.
class CommandRun {
 public:
  CommandRun(const std::string& command, const std::string& directory, std::string what,
             std::chrono::milliseconds patience)
      : what_(std::move(what)), patience_(patience) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw Error(what_ + " cannot be started: " + Reason(errno));
    read_end_ = pipe_fds[0];
    write_end_ = pipe_fds[1];
    // The command's complaints are kept for the message; its output must
    // not reach the full-screen terminal.
    complaints_ = std::tmpfile();
    child_ = fork();
    if (child_ < 0) {
      int error = errno;
      Close();
      throw Error(what_ + " cannot be started: " + Reason(error));
    }
    if (child_ == 0) RunChild(command, directory);
    setpgid(child_, child_);  // its own group, so that giving up stops all it started
    exited_ = static_cast<int>(syscall(SYS_pidfd_open, child_, 0));  // glibc 2.36 declares it without C linkage
    if (exited_ < 0) {
      int error = errno;
      Stop();
      Close();
      throw Error(what_ + " cannot be watched: " + Reason(error));
    }
    fcntl(write_end_, F_SETFL, O_NONBLOCK);
  }
  ~CommandRun() {
    if (child_ > 0) Stop();
    Close();
  }
  CommandRun(const CommandRun&) = delete;
  CommandRun& operator=(const CommandRun&) = delete;

  void Deliver(std::string_view job) {
    std::size_t written = Write(job);
    close(write_end_);  // the end of the job for the command
    write_end_ = -1;
    WaitForExit();
    int left = Unread();
    int status = Reap();
    std::string said = Complaint();
    std::string detail = said.empty() ? "" : ": " + said;
    if (WIFSIGNALED(status))
      throw Error(what_ + " was stopped by signal " + std::to_string(WTERMSIG(status)) + detail);
    int exit_status = WEXITSTATUS(status);
    if (exit_status == 127) throw Error(what_ + " cannot be run: command not found" + detail);
    if (exit_status != 0) throw Error(what_ + " failed with exit status " + std::to_string(exit_status) + detail);
    std::size_t read = written - static_cast<std::size_t>(left);
    if (read < job.size())
      throw Error(what_ + " did not read the whole job: it read " + std::to_string(read) + " of " +
                  std::to_string(job.size()) + " bytes and exited");
  }

 private:
  [[noreturn]] void RunChild(const std::string& command, const std::string& directory) {
    setpgid(0, 0);
    if (chdir(directory.c_str()) != 0) _exit(127);
    int null = open("/dev/null", O_RDWR);
    dup2(read_end_, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(complaints_ ? fileno(complaints_) : null, STDERR_FILENO);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }

  // Puts as much of the job into the pipe as the command takes before it
  // exits; the number of bytes put in.
  std::size_t Write(std::string_view job) {
    std::size_t done = 0;
    while (done < job.size()) {
      ssize_t put = write(write_end_, job.data() + done, job.size() - done);
      if (put > 0) {
        done += static_cast<std::size_t>(put);
        continue;
      }
      if (put < 0 && errno == EINTR) continue;
      if (put < 0 && errno != EAGAIN) throw Error(what_ + " cannot be given the job: " + Reason(errno));
      pollfd watched[] = {{write_end_, POLLOUT, 0}, {exited_, POLLIN, 0}};
      int ready = poll(watched, 2, static_cast<int>(patience_.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) throw Error(what_ + " cannot be watched: " + Reason(errno));
      if (ready == 0)
        throw Error(what_ + " took nothing for " + Duration(patience_) + ": " + SentSoFar(done, job.size()));
      if (watched[1].revents & POLLIN) break;  // exited with part of the job unread
    }
    return done;
  }

  // A command may take longer than the patience to read the rest of the
  // job from the pipe, as long as it keeps reading.
  void WaitForExit() {
    int left = Unread();
    for (;;) {
      pollfd watched{exited_, POLLIN, 0};
      int ready = poll(&watched, 1, static_cast<int>(patience_.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) throw Error(what_ + " cannot be watched: " + Reason(errno));
      if (ready > 0) return;
      int now = Unread();
      if (now == 0) throw Error(what_ + " did not finish within " + Duration(patience_) + " of taking the job");
      if (now >= left)
        throw Error(what_ + " took nothing for " + Duration(patience_) + ": " + std::to_string(now) +
                    " bytes of the job left unread, the job is given up");
      left = now;
    }
  }

  // Bytes of the job still in the pipe.
  int Unread() const {
    int left = 0;
    return ioctl(read_end_, FIONREAD, &left) == 0 ? left : 0;
  }

  void Stop() {
    kill(-child_, SIGKILL);
    kill(child_, SIGKILL);  // should it not have reached its own group yet
    Reap();
  }

  int Reap() {
    int status = 0;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
    return status;
  }

  // The first line the command wrote on standard error.
  std::string Complaint() {
    if (!complaints_) return "";
    return FirstLineOf(fileno(complaints_));
  }

  void Close() {
    for (int* fd : {&read_end_, &write_end_, &exited_}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
    if (complaints_) std::fclose(complaints_);
    complaints_ = nullptr;
  }

  std::string what_;
  std::chrono::milliseconds patience_;
  int read_end_ = -1;
  int write_end_ = -1;
  int exited_ = -1;  // pidfd of the command, readable once it has exited
  FILE* complaints_ = nullptr;
  pid_t child_ = -1;
};

void PipeToCommand(const std::string& command, const std::string& directory, std::string_view job,
                   std::chrono::milliseconds patience) {
  if (command.empty()) throw Error("Printer setting QOR_PRINTER names no command after \"|\"");
  CommandRun run(command, directory, "Printer command \"" + command + "\"", patience);
  run.Deliver(job);
}

}  // namespace

SystemPrinter::SystemPrinter(std::string destination, std::string current_directory,
                             std::chrono::milliseconds patience)
    : destination_(std::move(destination)), current_directory_(std::move(current_directory)), patience_(patience) {}

std::string DeliveryNote(const Delivery& delivery) {
  if (!delivery.job_file.empty()) return "Printed to " + delivery.job_file;
  if (delivery.to_command) return "Sent to the printer command";
  return "";
}

Delivery SystemPrinter::Deliver(std::string_view job) {
  if (destination_.empty()) return {PrintToNewJobFile(current_directory_, job)};
  if (destination_[0] == '|') {
    std::size_t start = destination_.find_first_not_of(' ', 1);
    PipeToCommand(start == std::string::npos ? "" : destination_.substr(start), current_directory_, job, patience_);
    return {"", true};
  }
  AppendToPath(destination_, job, patience_);
  return {};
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

Delivery PrintJob::Finish() { return printer_.Deliver(bytes_); }

}  // namespace qor::platform
