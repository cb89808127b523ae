#include "tests/e2e/stopped_clock.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace qor::e2e {
namespace {

constexpr std::string_view kSegmentPrefix = "faketime_shm_";
constexpr std::string_view kSemaphorePrefix = "sem.faketime_sem_";

std::optional<long> PidOf(std::string_view entry) {
  for (std::string_view prefix : {kSegmentPrefix, kSemaphorePrefix}) {
    if (entry.substr(0, prefix.size()) != prefix) continue;
    const std::string digits(entry.substr(prefix.size()));
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stol(digits);
  }
  return std::nullopt;
}

// Whether the /proc file of the process names libfaketime; nothing when it
// cannot be read (another user's process).
std::optional<bool> NamesLibfaketime(long pid, const char* file) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str().find("libfaketime") != std::string::npos;
}

// A process that runs with libfaketime still uses its segment. Its maps
// alone do not say so while it passes from one program to the next
// (exec): the new program has not loaded the library yet, but its
// environment preloads it, and it then attaches the segment by name; a
// segment removed under it is made anew empty, and the program dies of a
// bus error. A process whose files cannot be read is left alone too.
bool InUse(long pid) {
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
  for (const char* file : {"maps", "environ"}) {
    const std::optional<bool> names = NamesLibfaketime(pid, file);
    if (!names || *names) return true;
  }
  return false;
}

}  // namespace

void ClearStaleClockSegments() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
    const std::optional<long> pid = PidOf(entry.path().filename().string());
    if (pid && !InUse(*pid)) std::filesystem::remove(entry.path(), error);
  }
}

std::map<std::string, std::string> StoppedClockSettings(std::string_view library, std::string_view clock) {
  ClearStaleClockSegments();
  return {{"TZ", "UTC"},
          {"LD_PRELOAD", std::string(library)},
          {"FAKETIME", std::string(clock)},
          {"DONT_FAKE_MONOTONIC", "1"}};
}

}  // namespace qor::e2e
