/*
 * Resolves paths, changes the working directory, reads whole files into memory and replaces files
 * by way of a temporary. A PrivateFileWriter is used in order: construct, any number of Write
 * calls, one Commit. Its fd_ carries the state: it is non-negative while the temporary is pending
 * and -1 once Commit has run, whether or not that succeeded, after which Write and Commit throw.
 */
#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/file_writes.h"
#include "platform/regular_files.h"

namespace qor::platform {

namespace {

std::string Reason() { return std::strerror(errno); }

}  // namespace

std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) throw Error("cannot find the path " + path + ": " + error.message());
  return absolute.string();
}

void EnterExistingDirectory(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) throw Error("the directory " + path + " cannot be found: " + Reason());
  if (!S_ISDIR(info.st_mode)) throw Error(path + " is not a directory");
  if (chdir(path.c_str()) != 0) throw Error("cannot enter the directory " + path + ": " + Reason());
}

std::string ReadHostFile(const std::string& path, std::uint64_t largest) {
  // The type and size checks below use this descriptor, not the path, so they apply to the very
  // file that is read.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw Error("cannot open " + path + ": " + Reason());
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    throw Error(path + " is " + KindOf(info.st_mode) + ", not a regular file");
  }
  if (static_cast<std::uint64_t>(info.st_size) > largest) {
    close(fd);
    throw TooLarge(path, static_cast<std::uint64_t>(info.st_size), largest);
  }
  std::string content;
  char buffer[65536];
  ssize_t got;
  // An interrupted read is tried again; 0 ends the loop at end of file.
  while ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) content.append(buffer, static_cast<std::size_t>(got));
  // Saved first because close may overwrite errno, which Reason reads.
  const int read_error = got < 0 ? errno : 0;
  close(fd);
  if (read_error) {
    errno = read_error;
    throw Error("cannot read " + path + ": " + Reason());
  }
  return content;
}

PrivateFileWriter::PrivateFileWriter(std::string path)
    : path_(std::move(path)), temporary_(path_ + ".part." + std::to_string(getpid())) {
  struct stat info {};
  // lstat does not follow links, so a symbolic link to a directory passes this check.
  if (lstat(path_.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) throw Error(path_ + " is a directory");
  // O_EXCL refuses a name already present, such as that of a second writer for the same path in
  // this process. The constructor then throws, so the destructor never runs and the other file is
  // not unlinked.
  fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) throw Error("cannot write " + path_ + " (as " + temporary_ + " first): " + Reason());
}

PrivateFileWriter::~PrivateFileWriter() {
  if (fd_ < 0) return;
  close(fd_);
  unlink(temporary_.c_str());
}

void PrivateFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0 || !WriteAll(fd_, bytes)) throw Error("cannot write " + path_ + ": " + Reason());
}

void PrivateFileWriter::Commit() {
  if (fd_ < 0 || !ReplaceWithTemporary(fd_, temporary_, path_, "")) {
    fd_ = -1;
    throw Error("cannot write " + path_ + ": " + Reason());
  }
  // Keeps the destructor from closing the descriptor or unlinking the temporary name again.
  fd_ = -1;
  // "a/b/c" gives "a/b/", "/c" gives "/" and a bare "c" gives ".".
  SyncDirectory(path_.find('/') == std::string::npos ? "." : path_.substr(0, path_.rfind('/') + 1));
}

}  // namespace qor::platform
