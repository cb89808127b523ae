#pragma once
// Files by host path, outside an installation's drives: the archives that
// qor-backup writes and reads, and the directories it works in.

#include <string>
#include <string_view>

#include "platform/errors.h"

namespace qor::platform {

// The path made absolute against the working directory, so that it names
// the same file after the program enters another directory.
std::string AbsolutePath(const std::string& path);

// Makes an existing directory the working directory; Error naming it when
// it is missing or cannot be entered. Nothing is made.
void EnterExistingDirectory(const std::string& path);

// The whole content of a regular file, opened without waiting (a FIFO or
// device in its place is refused, never read); Error naming the file.
std::string ReadHostFile(const std::string& path);

// Writes the file whole, readable and writable by its owner only (it may
// hold passwords): to a temporary file beside it, flushed and renamed over
// it, so that a failed write leaves the file that was there as it was.
// Error naming the file.
void WritePrivateFile(const std::string& path, std::string_view content);

}  // namespace qor::platform
