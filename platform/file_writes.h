#pragma once
// Whole writes for the files platform/ writes: every byte or a failure,
// and a file replaced by a finished temporary beside it, so that a failed
// write leaves the file that was there as it was.

#include <string>
#include <string_view>

namespace qor::platform {

// Writes all of `content`, again after an interruption; false with errno
// set when it cannot.
bool WriteAll(int fd, std::string_view content);

// Writes `content` to the open temporary file, flushes and closes it, and
// renames it over `path`. On failure the temporary is removed and false is
// returned with errno set.
bool ReplaceWithTemporary(int fd, const std::string& temporary, const std::string& path, std::string_view content);

// Flushes the directory, so that a new name in it reaches the disk as well:
// otherwise a crash after a save could bring the old content back.
void SyncDirectory(const std::string& directory);

}  // namespace qor::platform
