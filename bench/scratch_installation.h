#pragma once
// An installation (a fresh one unless told) in a directory of the
// benchmark's own, with `others` unrelated files beside it, entered as the
// working directory (drive C) for as long as it lives; drive F is a
// directory inside it.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "tools/setup/installation.h"

namespace qor {

class ScratchInstallation {
 public:
  ScratchInstallation(const std::string& name, long others, const Installation& installation = FreshInstallation())
      : root_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))),
        old_(std::filesystem::current_path()) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "f");
    std::filesystem::current_path(root_);
    platform::DiskFileSystem files('C', {});
    WriteInstallation(files, installation);
    for (long n = 0; n < others; ++n) std::ofstream(root_ / (std::to_string(n) + ".DAT"));
  }
  ~ScratchInstallation() {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(root_);
  }
  ScratchInstallation(const ScratchInstallation&) = delete;
  ScratchInstallation& operator=(const ScratchInstallation&) = delete;
  std::string DriveF() const { return (root_ / "f").string(); }

 private:
  std::filesystem::path root_, old_;
};

}  // namespace qor
