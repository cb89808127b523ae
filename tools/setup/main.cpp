// qor-setup [--demo] DIR: a fresh installation in DIR, with a demo shop's
// data when asked. It never touches an installation that is there.

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files.h"
#include "tools/setup/demo_shop.h"

namespace {

constexpr const char* kUsage = "usage: qor-setup [--demo] DIR";

int Fail(const std::string& message) {
  std::fprintf(stderr, "qor-setup: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool demo = false;
  std::string directory;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--demo" && !demo) {
      demo = true;
    } else if (!argument.empty() && argument[0] != '-' && directory.empty()) {
      directory = argument;
    } else {
      std::fprintf(stderr, "%s\n", kUsage);
      return 2;
    }
  }
  if (directory.empty()) {
    std::fprintf(stderr, "%s\n", kUsage);
    return 2;
  }

  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) return Fail("cannot make the directory " + directory + ": " + error.message());
  std::filesystem::current_path(directory, error);
  if (error) return Fail("cannot enter the directory " + directory + ": " + error.message());

  qor::platform::DiskFileSystem files('C', {});
  try {
    qor::WriteInstallation(files, demo ? qor::DemoInstallation() : qor::FreshInstallation());
  } catch (const qor::platform::Error& failure) {
    return Fail("no installation made in " + directory + ": " + failure.what());
  }
  std::printf("%s made in %s\n", demo ? "Demo installation" : "Installation", directory.c_str());
  return 0;
}
