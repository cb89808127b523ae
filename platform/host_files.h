#pragma once
// Files by host path, outside an installation's drives: the archives that
// qor-backup writes and reads, and the directories it works in.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "platform/files.h"

namespace qor::platform {

// The path made absolute against the working directory, so that it names
// the same file after the program enters another directory.
std::string AbsolutePath(const std::string& path);

// Makes an existing directory the working directory; Error naming it when
// it is missing or cannot be entered. Nothing is made.
void EnterExistingDirectory(const std::string& path);

// The whole content of a regular file, opened without waiting (a FIFO or
// device in its place is refused, never read); Error naming the file, and
// FileTooLarge, with nothing read, when it holds more than `largest` bytes.
std::string ReadHostFile(const std::string& path, std::uint64_t largest);

// Writes a file as a stream, readable and writable by its owner only (it
// may hold passwords): to a temporary file beside it, flushed and renamed
// over it by Commit, so that a write that fails or never commits leaves the
// file that was there as it was (the temporary goes when the writer ends).
// Error naming the file.
class PrivateFileWriter {
 public:
  explicit PrivateFileWriter(std::string path);
  ~PrivateFileWriter();
  PrivateFileWriter(const PrivateFileWriter&) = delete;
  PrivateFileWriter& operator=(const PrivateFileWriter&) = delete;
  void Write(std::string_view bytes);
  void Commit();

 private:
  std::string path_;
  std::string temporary_;
  int fd_ = -1;
};

}  // namespace qor::platform
